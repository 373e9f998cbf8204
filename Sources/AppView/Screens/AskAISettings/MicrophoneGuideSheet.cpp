/*
 * Shows the microphone steps and offers three ways on: open the sound settings, leave, or check
 * again. The caller supplies all access to the system and the stored state as callbacks. Continue
 * runs askThenClose(), which asks, stores the current state, and then either closes the sheet or
 * refreshes its button.
 */
#include "AppView/Screens/AskAISettings/MicrophoneGuideSheet.h"

#include "AppView/ViewModels/AskAISettings/AskAISettingsTexts.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ReadableColor.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QPointer>
#include <QVBoxLayout>

MicrophoneGuideSheet::MicrophoneGuideSheet(Access access, QWidget* parent)
    : AskAIGuideSheet(AskAISettingsTexts::microphoneGuideTitle(), AskAISettingsTexts::microphoneGuideSteps(),
                      parent)
    , access(std::move(access))
{
    setObjectName(QStringLiteral("microphone-guide-sheet"));
    noSettings = new ThemeText(localized("talkai.guide.no_settings",
                                         "No sound settings tool was found. Check the microphone in your desktop's "
                                         "settings.",
                                         "Shown when the desktop has no sound settings tool to open"),
                               themeFont(12), readableColor(&VORNTheme::amberDot));
    noSettings->hide();
    // Goes in just before the column's last item: with four items it takes index 3 and the last
    // one moves to 4.
    column()->insertWidget(column()->count() - 1, noSettings);
    settings = addButton(localized("talkai.guide.open_settings", "Open Sound Settings",
                                   "Button that opens the desktop's sound settings"),
                         VORNButtonStyle::Kind::normal, [this] {
                             // A missing callback counts as a failed one. Once shown, the line
                             // stays.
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
    // Only a denied state blocks Continue; the other states leave it usable.
    proceed->setEnabled(access.read() != AskAIMicrophoneState::denied);
}

// Static, with both arguments taken by value, so the coroutine owns its callbacks while it is
// suspended and learns through the QPointer whether the sheet still exists.
QCoro::Task<> MicrophoneGuideSheet::askThenClose(Access access, QPointer<MicrophoneGuideSheet> sheet)
{
    // Not tied to the sheet: the answer still reaches the settings screen when it has closed.
    if (access.request) {
        auto ask = access.request();
        co_await ask;
    }
    // The answer of the request itself is not used; the state is read afresh, so this also works
    // without a request callback.
    const AskAIMicrophoneState now = access.status();
    access.write(now);
    if (!sheet)
        co_return;
    if (access.read() == AskAIMicrophoneState::authorized)
        sheet->accept();
    else
        sheet->refresh();
}
