/*
 * Builds the row that tells a Wayland user which command to bind. make() turns its argument into a
 * full command line through command() and stacks it under the explanation.
 */
#include "AppView/Screens/AskAISettings/AskAIDesktopShortcutRow.h"

#include "AppView/Screens/Common/IntegrationsCommandBlock.h"
#include "AppView/Utils/IntegrationsText.h"
#include "AskAI/X11Keyboard.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace AskAIDesktopShortcutRow {

QString command(const QString& argument)
{
    // Only the path is quoted; the argument is appended as it stands, so it must already be fit
    // for a shell. For /opt/my app/run and --ask the result is '/opt/my app/run' --ask.
    return IntegrationsText::shellQuoted(QCoreApplication::applicationFilePath()) + QLatin1Char(' ') + argument;
}

FreeRow* make(const QString& argument, const QString& explanation)
{
    // Outside Wayland the result is null, so a caller must check it before adding the row.
    if (!X11Keyboard::isWaylandSession())
        return nullptr;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("askai-desktop-shortcut"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new ThemeText(explanation, themeFont(12), themeColor(&VORNTheme::textSecondary)));
    column->addWidget(new IntegrationsCommandBlock(
        command(argument), {},
        localized("askai.desktop_shortcut.caption", "Shortcut command",
                  "Caption of the command to bind in the desktop's keyboard settings")));
    return new FreeRow(false, 10, content);
}

}
