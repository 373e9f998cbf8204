#include "AppView/Screens/AskAISettings/MicrophoneGuideSheet.h"

#include "Shared/DesktopSession.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QPointer>
#include <QVBoxLayout>

MicrophoneGuideSheet::MicrophoneGuideSheet(Access access, QWidget* parent)
    : AskAIGuideSheet(DesktopSession::isWayland()
                          ? localized("talkai.guide.title_connect", "Connect a Microphone",
                                      "Title of the microphone guide under Wayland, where there is nothing to allow")
                          : localized("talkai.guide.title", "Allow Microphone Access",
                                      "Title of the Ask AI voice microphone permission guide"),
                      {localized("talkai.guide.step1", "Connect a microphone or headset, then click Continue.",
                                 "First step of the microphone permission guide"),
                       localized("talkai.guide.step2",
                                 "If Vorn still finds none, open Sound Settings and check that an input device is "
                                 "present and not muted.",
                                 "Second step of the microphone permission guide"),
                       localized("talkai.guide.step3",
                                 "Choose a voice model below, then press the hotkey and start talking.",
                                 "Third step of the microphone permission guide")},
                      parent)
    , access(std::move(access))
{
    setObjectName(QStringLiteral("microphone-guide-sheet"));
    noSettings = new ThemeText(localized("talkai.guide.no_settings",
                                         "No sound settings tool was found. Check the microphone in your desktop's "
                                         "settings.",
                                         "Shown when the desktop has no sound settings tool to open"),
                               themeFont(12), themeColor(&VORNTheme::amberDot));
    noSettings->hide();
    column()->insertWidget(column()->count() - 1, noSettings);
    settings = addButton(localized("talkai.guide.open_settings", "Open Sound Settings",
                                   "Button that opens the desktop's sound settings"),
                         VORNButtonStyle::Kind::normal, [this] {
                             if (!this->access.openSettings || !this->access.openSettings())
                                 noSettings->show();
                         });
    addSpace();
    later = addButton(localized("talkai.guide.later", "Not Now", "Button that closes the microphone permission guide"),
                      VORNButtonStyle::Kind::normal, [this] { reject(); });
    proceed = addButton(localized("talkai.guide.continue", "Continue", "Button that asks for microphone access"),
                        VORNButtonStyle::Kind::primary,
                        [this] { askThenClose(this->access, QPointer<MicrophoneGuideSheet>(this)); });
    refresh();
}

void MicrophoneGuideSheet::refresh()
{
    proceed->setEnabled(access.read() != AskAIMicrophoneState::denied);
}

QCoro::Task<> MicrophoneGuideSheet::askThenClose(Access access, QPointer<MicrophoneGuideSheet> sheet)
{
    // Not tied to the sheet: the answer still reaches the settings screen when it has closed.
    if (access.request) {
        auto ask = access.request();
        co_await ask;
    }
    const AskAIMicrophoneState now = access.status();
    access.write(now);
    if (!sheet)
        co_return;
    if (access.read() == AskAIMicrophoneState::authorized)
        sheet->accept();
    else
        sheet->refresh();
}
