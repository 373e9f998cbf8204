/*
 * Finds the informative label by the object name Qt gives it and raises its minimum width to fit
 * its longest line, within a limit.
 */
#include "Theme/Components/MessageBoxWidth.h"

#include <QLabel>
#include <QMessageBox>

#include <algorithm>

void fitInformativeWidth(QMessageBox& box)
{
    auto* message = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!message)
        return;
    constexpr int widestLine = 380;
    int longest = 0;
    for (const QString& line : message->text().split(QLatin1Char('\n')))
        longest = std::max(longest, message->fontMetrics().horizontalAdvance(line));
    // A longest line of 200 gives 202; one of 500 gives 380 and wraps.
    message->setMinimumWidth(std::min(widestLine, longest + 2));
}
