/*
 * Picks the localized sentence for a shortcut that could not be registered or a conversation that
 * broke off. A server's own message or code is passed on as it came, untranslated.
 */
#include "AskAI/TalkAITexts.h"

#include "AskAI/GlobalHotKey.h"
#include "AskAI/HotKeyCombo.h"
#include "Shared/Localized.h"

namespace TalkAITexts {

QString hotKeyError(int status, const HotKeyCombo& combo)
{
    // These two statuses have an explanation of their own; every other status is reported as a
    // shortcut already in use.
    if (status == GlobalHotKey::statusUnsupported || status == GlobalHotKey::statusNoKey)
        return GlobalHotKey::statusText(status);
    // The shortcut is filled in after the lookup, so a translation may place it anywhere but must
    // keep the %@ mark.
    return localized("talkai.hotkey.error.in_use",
                     "%@ is already used by the system, Ask AI, or another app. Choose a different shortcut.",
                     "Why the Talk AI shortcut could not be registered; the argument is the shortcut")
        .replace(QStringLiteral("%@"), combo.displayString());
}

QString disconnected()
{
    return localized("talkai.error.disconnected", "Lost the connection to the server. Make sure it is running.",
                     "The voice conversation ended because the server connection was lost");
}

QString noMicrophone()
{
    return localized("talkai.error.microphone",
                     "No microphone was found. Connect one, or check the input device in the sound settings.",
                     "The voice conversation cannot use the microphone");
}

QString serverError(const RealtimeVoiceEvent::Error& error)
{
    if (!error.message.isEmpty())
        return error.message;
    if (!error.code.isEmpty())
        return error.code;
    // Reached only when both fields are empty, so the card is not left blank.
    return localized("talkai.error.server_ended", "The voice server ended the conversation without giving a reason.",
                     "A voice server error that carried neither a code nor a message");
}

}
