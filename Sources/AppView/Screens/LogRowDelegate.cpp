/*
 * Draws a log row straight from the LogRow that the model holds, not through item data roles. A
 * cursor x moves right by fixed column widths while the repeat count is taken off the right end,
 * and the message gets what lies between. Because the row is looked up by index.row(), the view's
 * row numbers must be those of the model passed in.
 */
#include "AppView/Screens/LogRowDelegate.h"

#include "AppView/Screens/LogRowModel.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

namespace {

constexpr int timeWidth = 158;
constexpr int levelWidth = 74;
constexpr int moduleWidth = 150;

}

QColor logLevelTint(const std::optional<LogLevel>& level, const VORNTheme& theme)
{
    if (!level)
        return theme.textTertiary;
    switch (*level) {
    case LogLevel::trace:
    case LogLevel::debug:
        return theme.textSecondary;
    case LogLevel::info:
        return theme.blueDot;
    case LogLevel::warning:
        return theme.amberDot;
    case LogLevel::error:
    case LogLevel::critical:
        return theme.redDot;
    }
    return theme.textSecondary;
}

LogRowDelegate::LogRowDelegate(const LogRowModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , model(model)
{
}

QSize LogRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width is asked for, since paint fits the texts to the rectangle it is given.
    return {0, rowHeight};
}

void LogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const VORNTheme& theme = vornTheme();
    const LogRow& row = model.rowAt(index.row());
    const QRect area = option.rect;
    // The view uses the same painter for other rows, so pen, brush, font and render hint are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Selection wins over hover when a row has both states.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(area, theme.selBg);
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(area, theme.hoverBg);
    painter->setPen(theme.rowSep);
    painter->drawLine(area.bottomLeft(), area.bottomRight());

    const QFont mono = themeFont(11, QFont::Normal, true);
    const QFont badgeFont = themeFont(9.5, QFont::DemiBold);
    int x = area.left() + 10;
    painter->setFont(mono);
    painter->setPen(theme.textSecondary);
    painter->drawText(QRect(x, area.top(), timeWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      row.record.time().toString());
    x += timeWidth;

    // Without a level no badge is drawn, yet x still moves on by the level column, so module and
    // message stay aligned with other rows.
    if (row.record.level) {
        const QColor tint = logLevelTint(row.record.level, theme);
        const QString name = LogLevels::rawValue(*row.record.level);
        painter->setFont(badgeFont);
        // Measured after the badge font is set, as fontMetrics follows the painter's current font;
        // the 12 leaves 6 on each side of the name.
        const int width = painter->fontMetrics().horizontalAdvance(name) + 12;
        const QRectF badge(x, area.center().y() - 8.5, width, 17);
        painter->setPen(Qt::NoPen);
        painter->setBrush(withOpacity(tint, 0.16));
        painter->drawRoundedRect(badge, 5, 5);
        painter->setPen(tint);
        painter->drawText(badge, Qt::AlignCenter, name);
    }
    x += levelWidth;

    painter->setFont(mono);
    painter->setPen(theme.textSecondary);
    // Ten less than the column, which keeps an elided module name apart from the message.
    const QRect moduleRect(x, area.top(), moduleWidth - 10, area.height());
    painter->drawText(moduleRect, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(row.record.module().toString(), Qt::ElideRight, moduleRect.width()));
    x += moduleWidth;

    // For a row from 0 to 799 this starts at 789. A pill 30 wide then covers 759 to 789 and moves
    // the limit to 751; the message, starting at 10 + 158 + 74 + 150 = 392, gets 359.
    int right = area.right() - 10;
    if (row.times.size() > 1) {
        const QString count = QStringLiteral("×%1").arg(row.times.size());
        painter->setFont(badgeFont);
        const int width = painter->fontMetrics().horizontalAdvance(count) + 12;
        const QRectF pill(right - width, area.center().y() - 8.5, width, 17);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.controlBg);
        painter->drawRoundedRect(pill, 8.5, 8.5);
        painter->setPen(theme.textSecondary);
        painter->drawText(pill, Qt::AlignCenter, count);
        right -= width + 8;
    }

    painter->setFont(mono);
    painter->setPen(row.record.level ? theme.text : theme.textSecondary);
    // In a very narrow row x can pass the right limit; the width then stays at zero instead of
    // going negative.
    const QRect messageRect(x, area.top(), std::max(0, right - x), area.height());
    painter->drawText(messageRect, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(row.record.firstLine().toString(), Qt::ElideRight,
                                                        messageRect.width()));
    painter->restore();
}
