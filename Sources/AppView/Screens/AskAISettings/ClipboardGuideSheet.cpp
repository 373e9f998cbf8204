/*
 * Shows two fixed steps about clipboard access with a Test button that performs one read and a
 * Done button that closes the sheet. The read is a callback, so the caller can supply its own.
 */
#include "AppView/Screens/AskAISettings/ClipboardGuideSheet.h"

#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"

#include <QClipboard>
#include <QGuiApplication>

ClipboardGuideSheet::ClipboardGuideSheet(std::function<void()> readClipboard, QWidget* parent)
    : AskAIGuideSheet(localized("askai.clipboard.guide.title", "Allow Clipboard Access",
                                "Title of the clipboard permission guide"),
                      {localized("askai.clipboard.guide.step1",
                                 "This desktop asks no permission: a prompt with {clipboard} reads the clipboard when "
                                 "you send a question.",
                                 "First step of the clipboard permission guide"),
                       localized("askai.clipboard.guide.step2",
                                 "Click Test to read it once now, then Done.",
                                 "Second step of the clipboard permission guide")},
                      parent)
{
    setObjectName(QStringLiteral("clipboard-guide-sheet"));
    // An empty callback is replaced by a plain Qt read whose text is dropped. This has to happen
    // before the callback is moved into the Test button, which would otherwise get an empty one.
    if (!readClipboard)
        readClipboard = [] { (void)QGuiApplication::clipboard()->text(); };
    addSpace();
    test = addButton(localized("askai.clipboard.guide.test", "Test", "Button that reads the clipboard once"),
                     VORNButtonStyle::Kind::normal, std::move(readClipboard));
    // Done accepts the sheet whether or not Test was pressed.
    done = addButton(localized("askai.clipboard.guide.done", "Done", "Button that closes the clipboard permission guide"),
                     VORNButtonStyle::Kind::primary, [this] { accept(); });
}
