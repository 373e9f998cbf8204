/*
 * Draws log rows from left to right in fixed columns and decides where the memory figures of a row
 * go. chipPlace() makes that choice from the row's cached needs and the width at hand; sizeHint()
 * uses it for the height and paint() for the drawing, so both must see the same width. The cache
 * runs parallel to the model's rows and is kept in step by the model's signals. The width helpers
 * and the paint helpers share their paddings and gaps, so a change to one side has to be made on
 * the other too.
 */
#include "AppView/Screens/Logs/LogRowDelegate.h"

#include "AppView/Screens/Logs/LogRowModel.h"
#include "AppView/Screens/Logs/TextWidths.h"
#include "AppView/Utils/LogRecords/LogParser.h"
#include "Shared/Localized.h"
#include "Theme/ElidedText.h"
#include "Theme/SystemColors.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

using Named = SystemColors::Named;

// The message width that must remain before chips may stand beside it; measure() counts it in,
// whatever the real message's length.
constexpr qreal messageIdealWidth = 120;

// Without a tint the badge gets the neutral control background and tertiary text.
struct Badge {
    QString text;
    std::optional<QColor> tint;
};

// A count of one gets no badge. A row with 3 times and a record of 5 lines gives ×3, then ≡5; a
// single one-line record gives an empty list.
QList<Badge> countBadges(const LogRow& row, const VORNTheme& theme)
{
    QList<Badge> badges;
    if (row.times.size() >= 2)
        badges.append({QStringLiteral("×%1").arg(row.times.size()), SystemColors::named(Named::orange, theme.isDark)});
    if (row.record.lineCount >= 2)
        badges.append({QStringLiteral("≡%1").arg(row.record.lineCount), std::nullopt});
    return badges;
}

// The 8 is 4 points of padding on either side of the text.
qreal badgeWidth(const Badge& badge, const TextWidths& widths)
{
    return widths.of(badge.text) + 8;
}

// Paints the badge with its left edge at `x`; answers its width.
qreal paintBadge(QPainter& painter, const Badge& badge, qreal x, const QRect& row, const QColor& rowFill,
                 const QFont& font, const TextWidths& widths, const VORNTheme& theme)
{
    const qreal width = badgeWidth(badge, widths);
    const qreal height = widths.height();
    // QRect::center() rounds down: a 28-point line at 0 gives 13, and the added half makes 13.5,
    // the middle of the 27 points above the separator.
    const QRectF box(x, row.center().y() + 0.5 - height / 2, width, height);
    painter.setPen(Qt::NoPen);
    const QColor fill = badge.tint ? withOpacity(*badge.tint, 0.16) : theme.controlBg;
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 5, 5);
    painter.setFont(font);
    // The fill may be translucent, so the text colour is worked out against the row's fill and the
    // badge's fill together.
    painter.setPen(logPaneInk(badge.tint.value_or(theme.textTertiary), {rowFill, fill}, theme));
    painter.drawText(box, Qt::AlignCenter, badge.text);
    return width;
}

// Counts a gap after each badge, the last one too, just as paint() advances: badges of 24 and 20
// take 24 + 8 + 20 + 8 = 60.
qreal badgesWidth(const QList<Badge>& badges, const TextWidths& widths)
{
    qreal width = 0;
    for (const Badge& badge : badges)
        width += badgeWidth(badge, widths) + LogRowDelegate::spacing;
    return width;
}

struct Chip {
    QString name;
    QString figure;
};

// Chips keep the order in which the parser lists the figures.
QList<Chip> memoryChips(const LogMemoryFigures& figures)
{
    QList<Chip> chips;
    for (const auto& [field, value] : figures)
        chips.append({LogMemoryFields::label(field),
                      localized("logs.memory.gb", "%1 GB", "A memory figure in gigabytes").arg(value)});
    return chips;
}

// The widths of a chip's name and of its figure.
struct ChipMetrics {
    // References only: the measured widths must outlive this bundle, as the delegate's fonts do.
    const TextWidths& name;
    const TextWidths& figure;
};

// Padding of 4 on both sides and a gap of 3 between name and figure: a name of 30 and a figure of
// 40 make 81.
qreal chipWidth(const Chip& chip, ChipMetrics metrics)
{
    return metrics.name.of(chip.name) + 3 + metrics.figure.of(chip.figure) + 8;
}

qreal chipsWidth(const QList<Chip>& chips, ChipMetrics metrics)
{
    qreal width = 0;
    for (const Chip& chip : chips)
        width += chipWidth(chip, metrics);
    // Gaps lie between chips only, so three chips of 60 take 188. The lower bound keeps an empty
    // list at 0 instead of -4.
    return width + 4 * std::max<qsizetype>(0, chips.size() - 1);
}

struct ChipFonts {
    const QFont& name;
    const QFont& figure;
};

// Starts at `x` and doesn't clip or wrap; the caller has to make sure through chipPlace() that the
// chips fit.
void paintChips(QPainter& painter, const QList<Chip>& chips, qreal x, const QRect& row, const QColor& rowFill,
                ChipFonts fonts, ChipMetrics metrics, const VORNTheme& theme)
{
    const qreal height = metrics.figure.height();
    for (const Chip& chip : chips) {
        const qreal width = chipWidth(chip, metrics);
        const QRectF box(x, row.center().y() + 0.5 - height / 2, width, height);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.controlBg);
        painter.drawRoundedRect(box, 5, 5);
        painter.setFont(fonts.name);
        painter.setPen(logPaneInk(theme.textTertiary, {rowFill, theme.controlBg}, theme));
        const qreal nameWidth = metrics.name.of(chip.name);
        painter.drawText(QRectF(x + 4, box.top(), nameWidth, height), Qt::AlignVCenter | Qt::AlignLeft, chip.name);
        painter.setFont(fonts.figure);
        painter.setPen(logPaneInk(theme.text, {rowFill, theme.controlBg}, theme));
        // The 11 is both paddings and the inner gap, 4 + 3 + 4, which leaves exactly the figure's
        // width: 81 - 30 - 11 = 40.
        painter.drawText(QRectF(x + 4 + nameWidth + 3, box.top(), width - nameWidth - 11, height),
                         Qt::AlignVCenter | Qt::AlignLeft, chip.figure);
        x += width + 4;
    }
}

// Text too long for the box is shortened before drawing, at the end or in the middle as `elide`
// says.
void paintText(QPainter& painter, const QFont& font, const QFontMetricsF& metrics, const QColor& color,
               const QRectF& box, const QString& text, Qt::TextElideMode elide)
{
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = ElidedText::elided(text, metrics, elide, box.width());
    painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}

QColor logLevelTint(const std::optional<LogLevel>& level, const VORNTheme& theme)
{
    if (!level)
        return theme.textTertiary;
    switch (*level) {
    case LogLevel::trace:
        return theme.textTertiary;
    case LogLevel::debug:
        return SystemColors::named(Named::teal, theme.isDark);
    case LogLevel::info:
        return SystemColors::named(Named::blue, theme.isDark);
    case LogLevel::warning:
        return SystemColors::named(Named::orange, theme.isDark);
    case LogLevel::error:
        return SystemColors::named(Named::red, theme.isDark);
    case LogLevel::critical:
        return SystemColors::named(Named::purple, theme.isDark);
    }
    // Reached only by a value outside the enumerators.
    return theme.textTertiary;
}

// The pane's code background goes in as the bottom layer, so callers pass just what they painted
// on top of it.
QColor logPaneInk(const QColor& text, const QList<QColor>& layers, const VORNTheme& theme)
{
    return theme.readableOn(text, QList<QColor> {theme.codeBg} + layers);
}

// The metrics are built from the font members, so the fonts must stay declared before them:
// members are initialised in declaration order.
LogRowDelegate::Fonts::Fonts()
    : mono(themeFont(12, QFont::Normal, true))
    , level(themeFont(12, QFont::DemiBold, true))
    , message(themeFont(13))
    , badge(themeFont(12, QFont::DemiBold))
    , chipName(themeFont(12))
    , monoMetrics(mono)
    , levelMetrics(level)
    , messageMetrics(message)
    , badgeWidths(badge)
    , chipNameWidths(chipName)
{
}

LogRowDelegate::LogRowDelegate(const LogRowModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , model(model)
    , fonts()
    , needs(model.rowCount())
{
    // The measures follow the model's rows: a row that stays keeps its measure.
    connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // `first` and `last` are both inclusive, so 3 to 5 is three rows. New entries start empty
        // and are measured when first asked for.
        needs.insert(first, last - first + 1, std::nullopt);
    });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        needs.remove(first, last - first + 1);
    });
    connect(&model, &QAbstractItemModel::modelReset, this, &LogRowDelegate::forgetMeasures);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &LogRowDelegate::forgetMeasures);
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, [this] {
        // The cached needs were summed from the old fonts' widths, so they go when the fonts do.
        fonts = Fonts();
        forgetMeasures();
    });
}

// Makes a fresh list as long as the model, which also brings the entries back in line with the
// rows after a reset.
void LogRowDelegate::forgetMeasures()
{
    needs = QList<std::optional<ChipNeeds>>(model.rowCount());
}

// Length is the only check made. Offset 11 skips the ten characters of the date and the space
// after it.
QString LogRowDelegate::clockText(QStringView time)
{
    if (time.size() != 23)
        return QStringLiteral("-");
    return time.mid(11).toString().replace(QLatin1Char(','), QLatin1Char('.'));
}

LogRowDelegate::ChipNeeds LogRowDelegate::measure(const LogRow& row) const
{
    ++measured;
    const auto figures = LogParser::memoryGuard(row.record.firstLine());
    // The fixed columns with their gaps: 12 + 92 + 72 + 150 + 3 × 8 = 350, the x at which paint()
    // starts the message.
    const qreal start = padding + timeWidth + levelWidth + moduleWidth + 3 * spacing;
    const qreal chips = figures ? chipsWidth(memoryChips(*figures), {fonts.chipNameWidths, fonts.badgeWidths}) : 0;
    const qreal badges = badgesWidth(countBadges(row, vornTheme()), fonts.badgeWidths);
    // With chips of 200 and no badges, beside needs 350 + 120 + 8 + 200 + 12 = 690 and below needs
    // 350 + 200 + 12 = 562.
    return {start + messageIdealWidth + spacing + badges + chips + padding, start + chips + padding};
}

// Needs of 690 and 562 give beside at a width of 700, below at 600 and none at 500. Rows without
// figures leave before any measuring.
LogRowDelegate::ChipPlace LogRowDelegate::chipPlace(int row, int width) const
{
    if (!model.hasMemoryFigures(row))
        return ChipPlace::none;
    // A row that has no entry is still measured, but its result isn't kept.
    std::optional<ChipNeeds> known = row < needs.size() ? needs.at(row) : std::nullopt;
    if (!known) {
        known = measure(model.rowAt(row));
        if (row < needs.size())
            needs[row] = known;
    }
    if (known->beside <= width)
        return ChipPlace::beside;
    return known->below <= width ? ChipPlace::below : ChipPlace::none;
}

// The width comes from the viewport of the parent, which must be the item view; with another
// parent it is 0, no chips fit and each row gets the plain height. A row with chips below is 28 +
// 18 = 46 high.
QSize LogRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(parent());
    const int width = view ? view->viewport()->width() : 0;
    return {0, chipPlace(index.row(), width) == ChipPlace::below ? rowHeight + chipLineHeight : rowHeight};
}

void LogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const VORNTheme& theme = vornTheme();
    const LogRow& row = model.rowAt(index.row());
    const QRect area = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor rowFill = model.isSelected(index.row()) ? theme.selBg : QColor(Qt::transparent);
    painter->fillRect(area, rowFill);
    painter->setPen(theme.groupBorder);
    painter->drawLine(QLineF(area.left(), area.bottom() + 0.5, area.right() + 1, area.bottom() + 0.5));

    // The first line holds the cells; a row whose chips go under its message is taller.
    const QRect line(area.left(), area.top(), area.width(), rowHeight);
    qreal x = area.left() + padding;
    // Captures `x` by reference, so each call gives the box at the current position. One point
    // less in height leaves out the separator.
    const auto column = [&](qreal width) { return QRectF(x, line.top(), width, line.height() - 1); };
    paintText(*painter, fonts.mono, fonts.monoMetrics, logPaneInk(theme.textTertiary, {rowFill}, theme),
              column(timeWidth), clockText(row.record.time()), Qt::ElideRight);
    x += timeWidth + spacing;

    const QColor tint = logLevelTint(row.record.level, theme);
    const QString levelName = row.record.level ? LogLevels::rawValue(*row.record.level) : QStringLiteral("-");
    const QFontMetricsF& levelMetrics = fonts.levelMetrics;
    // The badge hugs its text with 5 points on either side, but stays within its column.
    const QRectF levelBox(x, line.center().y() + 0.5 - (levelMetrics.height() + 2) / 2,
                          std::min<qreal>(levelWidth, levelMetrics.horizontalAdvance(levelName) + 10),
                          levelMetrics.height() + 2);
    painter->setPen(Qt::NoPen);
    const QColor levelFill = withOpacity(tint, 0.14);
    painter->setBrush(levelFill);
    painter->drawRoundedRect(levelBox, 4, 4);
    painter->setFont(fonts.level);
    painter->setPen(logPaneInk(tint, {rowFill, levelFill}, theme));
    painter->drawText(levelBox, Qt::AlignCenter, levelName);
    // Advances by the column, not by the badge's width, so the modules line up whatever the level.
    x += levelWidth + spacing;

    paintText(*painter, fonts.mono, fonts.monoMetrics, logPaneInk(theme.textSecondary, {rowFill}, theme),
              column(moduleWidth), row.record.module().toString(), Qt::ElideMiddle);
    x += moduleWidth + spacing;

    // The trailing part: the message, its badges and the memory-guard chips,
    // at the right end when the message still gets its ideal width beside
    // them, else on a line of their own under the message.
    const qreal right = area.right() + 1 - padding;
    const QList<Badge> badges = countBadges(row, theme);
    const qreal badgeSpace = badgesWidth(badges, fonts.badgeWidths);
    const ChipPlace place = chipPlace(index.row(), area.width());
    QList<Chip> chips;
    // Dereferenced without a check: chipPlace() answers other than none only for rows whose first
    // line has already parsed as a memory-guard message.
    if (place != ChipPlace::none)
        chips = memoryChips(*LogParser::memoryGuard(row.record.firstLine()));
    const ChipMetrics chipMetrics {fonts.chipNameWidths, fonts.badgeWidths};
    const ChipFonts chipFonts {fonts.chipName, fonts.badge};
    const qreal chipSpace = chipsWidth(chips, chipMetrics);
    const bool showChips = place == ChipPlace::beside;
    const QString message = row.record.firstLine().toString();
    // With chips beside, the message takes all the space left and pushes badges and chips to the
    // right end: in a row 800 wide with chips of 200 and no badges, 788 - 350 - 208 = 230.
    // Otherwise it shrinks to its text, so the badges follow right after it. In a narrow row it
    // stops at 0.
    qreal messageWidth = std::max<qreal>(0, right - x - badgeSpace - (showChips ? chipSpace + spacing : 0));
    if (!showChips)
        messageWidth = std::min(messageWidth, fonts.messageMetrics.horizontalAdvance(message));
    paintText(*painter, fonts.message, fonts.messageMetrics, theme.text, column(messageWidth), message,
              Qt::ElideRight);
    const qreal messageLeft = x;
    x += messageWidth + spacing;
    for (const Badge& badge : badges)
        x += paintBadge(*painter, badge, x, line, rowFill, fonts.badge, fonts.badgeWidths, theme) + spacing;
    // Below, the line moves down by (28 + 18) / 2 - 2 = 21, which puts the chips' middle at 34.5
    // of the row's 46 points.
    if (showChips)
        paintChips(*painter, chips, x, line, rowFill, chipFonts, chipMetrics, theme);
    else if (place == ChipPlace::below)
        // Centred on the second line, drawn up a little towards the message it belongs to.
        paintChips(*painter, chips, messageLeft, line.translated(0, (rowHeight + chipLineHeight) / 2 - 2), rowFill,
                   chipFonts, chipMetrics, theme);
    painter->restore();
}

// Only the time column has a tooltip, the full stamp with the date the cell leaves out. Elsewhere
// in the row an open tooltip is hidden and the event counts as handled.
bool LogRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const int timeLeft = option.rect.left() + padding;
    if (event->pos().x() < timeLeft || event->pos().x() >= timeLeft + timeWidth) {
        QToolTip::hideText();
        return true;
    }
    const LogRecord& record = model.rowAt(index.row()).record;
    // A record without a level is taken for the tail of one that began before the fetched window,
    // so the tip explains that instead.
    const QString tip = record.level ? record.time().toString()
                                     : localized("logs.row.fragment.help", "The window starts inside this record",
                                                 "Tooltip of a record cut by the fetched window");
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}
