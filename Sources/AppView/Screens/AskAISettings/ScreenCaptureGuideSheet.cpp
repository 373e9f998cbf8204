/*
 * Shows fixed instructions for getting screen capture to work, with a single Done button. Nothing
 * is checked or stored, so the sheet needs no callbacks from its caller.
 */
#include "AppView/Screens/AskAISettings/ScreenCaptureGuideSheet.h"

#include "Shared/DesktopSession.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"

// The title and steps are chosen in the base class call because the base lays them out from its
// constructor arguments. Only the title depends on the session: under Wayland it tells the user to
// switch to X11, elsewhere it speaks of permission.
ScreenCaptureGuideSheet::ScreenCaptureGuideSheet(QWidget* parent)
    : AskAIGuideSheet(DesktopSession::isWayland()
                          ? localized("askai.screen.guide.title_x11", "Use an X11 Session",
                                      "Title of the screen capture guide under Wayland, where there is nothing to allow")
                          : localized("askai.screen.guide.title", "Allow Screen Recording",
                                      "Title of the screen recording permission guide"),
                      {localized("askai.screen.guide.step1",
                                 "Vorn can see your screen in an X11 session. This session runs Wayland, where Vorn "
                                 "cannot take a picture of other windows.",
                                 "First step of the screen recording permission guide"),
                       localized("askai.screen.guide.step2",
                                 "Log out, choose an X11 (Xorg) session on the login screen and log in again. "
                                 "Screen Capture then works without anything to allow.",
                                 "Second step of the screen recording permission guide")},
                      parent)
{
    setObjectName(QStringLiteral("screen-capture-guide-sheet"));
    addSpace();
    // Closes through accept(), as the primary button does in the clipboard guide.
    done = addButton(localized("askai.screen.guide.done", "Done", "Button that closes the screen recording guide"),
                     VORNButtonStyle::Kind::primary, [this] { accept(); });
}
