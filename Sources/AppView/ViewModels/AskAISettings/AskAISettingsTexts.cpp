/*
 * Picks the wording for shortcuts by asking whether the session runs under Wayland, and keeps the
 * microphone guide's texts next to it. Nothing is cached: each call looks up its text again.
 */
#include "AppView/ViewModels/AskAISettings/AskAISettingsTexts.h"

#include "Shared/DesktopSession.h"
#include "Shared/Localized.h"

namespace AskAISettingsTexts {

QString textModeSubtitle()
{
    // The two sessions use separate text keys, so each sentence can be translated on its own. The
    // third argument describes the context and is not part of the displayed sentence.
    if (DesktopSession::isWayland())
        return localized("askai.row.enabled.sub_wayland", "Type a question from any app with a desktop shortcut.",
                         "Under Wayland, where the user binds a desktop shortcut to the Ask AI command");
    return localized("askai.row.enabled.sub", "Type a question from any app with a global shortcut.");
}

QString voiceModeSubtitle()
{
    // Takes the same decision as textModeSubtitle(); a change to how shortcuts are described
    // belongs in both.
    if (DesktopSession::isWayland())
        return localized("talkai.row.enabled.sub_wayland", "Talk with a voice model from any app with a desktop shortcut.",
                         "Under Wayland, where the user binds a desktop shortcut to the Talk AI command");
    return localized("talkai.row.enabled.sub", "Talk with a voice model from any app with a global shortcut.");
}

QString microphoneAction() { return localized("talkai.microphone.connect", "Connect…"); }

QString microphoneGuideTitle()
{
    return localized("talkai.guide.title_connect", "Connect a Microphone",
                     "Title of the microphone guide: there is no permission to allow, only a device to connect");
}

QStringList microphoneGuideSteps()
{
    // The list has three entries in either session, in the order the user follows them. Only the
    // last depends on the session, because it is the one that tells how to start talking: a
    // shortcut the user bound under Wayland, the hotkey elsewhere.
    return {localized("talkai.guide.step1", "Connect a microphone or headset, then click Continue.",
                      "First step of the microphone guide"),
            localized("talkai.guide.step2",
                      "If Vorn still finds none, open Sound Settings and check that an input device is present and "
                      "not muted.",
                      "Second step of the microphone guide"),
            DesktopSession::isWayland()
                ? localized("talkai.guide.step3_wayland",
                            "Choose a voice model below, then press the desktop shortcut you bound to the Talk AI "
                            "command and start talking.",
                            "Third step of the microphone guide under Wayland, where no global shortcut works")
                : localized("talkai.guide.step3", "Choose a voice model below, then press the hotkey and start talking.",
                            "Third step of the microphone guide")};
}

}
