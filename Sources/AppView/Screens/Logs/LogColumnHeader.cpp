/*
 * Draws column titles using the padding, widths and spacing constants of LogRowDelegate, so a
 * change to those moves the titles too. sizeHint and paintEvent share one font, which keeps the
 * fixed height in step with the text drawn.
 */
#include "AppView/Screens/Logs/LogColumnHeader.h"

#include "AppView/Screens/Logs/LogRowDelegate.h"
#include "Shared/Localized.h"
#include "Theme/ElidedText.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

namespace {

QFont headerFont()
{
    return themeFont(12, QFont::DemiBold);
}

}

LogColumnHeader::LogColumnHeader(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LogColumnHeader::sizeHint() const
{
    // 6 points above and below the line, and the divider.
    return {0, QFontMetrics(headerFont()).height() + 12 + 1};
}

void LogColumnHeader::paintEvent(QPaintEvent*)
{
    using D = LogRowDelegate;
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setFont(headerFont());
    painter.setPen(logPaneInk(theme.textTertiary, {}, theme));
    // The bottom pixel is left out for the divider: at height 30 the titles are centred in 29.
    const QRectF line(D::padding, 0, width() - 2 * D::padding, height() - 1);
    const struct {
        QString title;
        qreal width;
    } cells[] = {
        {localized("logs.col.time", "Time", "Column of the log table"), D::timeWidth},
        {localized("logs.col.level", "Level", "Column of the log table"), D::levelWidth},
        {localized("logs.col.module", "Module", "Column of the log table"), D::moduleWidth},
        {localized("logs.col.message", "Message", "Column of the log table"), line.width()},
    };
    qreal x = line.left();
    for (const auto& cell : cells) {
        // The message cell claims the whole line width on purpose, so this minimum cuts it to
        // whatever remains. In a narrow pane the same cut shortens the last title that fits, and
        // the loop ends once nothing is left.
        const qreal width = std::min(cell.width, line.right() - x);
        if (width <= 0)
            break;
        painter.drawText(QRectF(x, line.top(), width, line.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         ElidedText::elided(cell.title, painter.fontMetrics(), Qt::ElideRight, int(width)));
        // Moves on by the full column width, not the clipped one, to stay on the column grid.
        x += cell.width + D::spacing;
    }
    painter.setPen(theme.groupBorder);
    // Half a pixel up from the bottom edge is the middle of the last pixel row, 29.5 at height 30.
    painter.drawLine(QLineF(0, height() - 0.5, width(), height() - 0.5));
}
