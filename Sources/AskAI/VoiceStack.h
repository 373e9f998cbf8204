#pragma once

#include <QtPlugin>

#include <functional>
#include <memory>

class QObject;
class VoiceAudioBackend;

// What voice needs of the desktop's sound: the session's devices, the input
// devices there are now, and their changes. It comes from a module of its own
// with the sound libraries, so an application that never speaks never maps
// them (see VoiceModule).
class VoiceStack {
public:
    virtual ~VoiceStack() = default;

    // The default microphone and output of the sound server for a voice session.
    virtual std::unique_ptr<VoiceAudioBackend> makeAudioBackend() = 0;
    // Whether any audio input device is listed now.
    virtual bool hasInputs() = 0;
    // Whether the sound layer has a default input device now.
    virtual bool hasDefaultInput() = 0;
    // Follows the sound server's devices: `changed` runs on the caller's thread
    // after microphones or outputs came or went. The watch ends with `owner`.
    virtual void watchDevices(QObject* owner, std::function<void()> changed) = 0;
};

// The build's version is part of the name: a module of another build (a
// package upgraded under a running application) is refused, never called
// with another layout of these types.
#define VornVoiceStack_iid "app.vorn.VoiceStack/" VORN_VOICE_STACK_BUILD
Q_DECLARE_INTERFACE(VoiceStack, VornVoiceStack_iid)
