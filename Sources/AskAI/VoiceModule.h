#pragma once

#include <QString>

class VoiceStack;

// The module that holds the voice stack and its sound libraries, loaded the
// first time voice is used (a conversation started, the microphone's state
// read for the settings) and kept until the application ends.
namespace VoiceModule {

struct Loaded {
    VoiceStack* stack = nullptr;
    QString error;  // for the user, when there is no stack
};

// The module in `directory`, loaded now (a module loaded before is shared).
Loaded load(const QString& directory);

// The stack, loading the module on the first call; nothing when the module is
// missing or does not load, and then `error()` says why in words for the user.
VoiceStack* stack();
QString error();

// Where the module is looked for: the application folder's PlugIns, beside the
// folder of the executables. A program run from elsewhere (a test) names it.
QString directory();
void setDirectory(const QString& directory);

}
