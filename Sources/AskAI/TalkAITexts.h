#pragma once

#include "AskAI/RealtimeVoiceEvent.h"

#include <QString>

struct HotKeyCombo;

// What the voice card says when a conversation cannot go on.
namespace TalkAITexts {

// Why the Talk AI shortcut could not be registered (`status` from GlobalHotKey).
QString hotKeyError(int status, const HotKeyCombo& combo);
QString disconnected();
// Access counts as refused while the sound server lists no input device.
QString noMicrophone();
// The server's own words, else its code; a card with neither would explain nothing.
QString serverError(const RealtimeVoiceEvent::Error& error);

}
