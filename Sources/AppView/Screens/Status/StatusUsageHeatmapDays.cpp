/*
 * Paints one row per day, with the date and then one shaded cell per hour, and answers which cell
 * lies under a point. cellRect is the single source of the cell geometry: painting, hit testing,
 * tooltips and the accessible cells all use it. Counts, shades and label texts come from
 * StatusUsageHistoryVM.
 */
#include "AppView/Screens/Status/StatusUsageHeatmapDays.h"

#include "AppView/Screens/Status/StatusUsageHeatmapAccessible.h"
#include "AppView/ViewModels/Status/StatusUsageHistoryVM.h"
#include "Shared/Localized.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ElidedText.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int hours = StatusUsageHistoryVM::hoursPerDay;
constexpr int rowPitch = StatusUsageHeatmapDays::cellHeight + StatusUsageHeatmapDays::spacing;

}

StatusUsageHeatmapDays::StatusUsageHeatmapDays(const QList<UsageDayDTO>& days, double peak, QWidget* parent)
    : QWidget(parent), days(days), peak(peak)
{
    // Before anything announces this widget, so its interface is ours from the first query.
    StatusUsageHeatmapAccessible::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setAccessibleName(localized("status.usage.heatmap.title", "Token Usage by Day and Hour",
                                "Title of the usage heatmap"));
}

// Rows run against the list: with 7 days, row 0 is days[6] and row 6 is days[0]. The row must lie
// within the list, as there is no check here.
const UsageDayDTO& StatusUsageHeatmapDays::dayAt(int row) const { return days[days.size() - 1 - row]; }

QSize StatusUsageHeatmapDays::sizeHint() const
{
    const int rows = static_cast<int>(days.size());
    // The last row has no gap below it, hence one spacing less; with no days the height is 0
    // instead of negative.
    return {dateWidth + hours * (spacing + 8), rows > 0 ? rows * rowPitch - spacing : 0};
}

QSize StatusUsageHeatmapDays::minimumSizeHint() const { return {dateWidth + hours * (spacing + 4), sizeHint().height()}; }

QRectF StatusUsageHeatmapDays::cellRect(int row, int hour) const
{
    // The hours share the width left after the date column and the gaps. With a date column of 78,
    // a spacing of 2, 24 hours and a width of 606, a cell is (606 - 80 - 46) / 24 = 20 wide and
    // hour 3 starts at 80 + 3 * 22 = 146.
    const qreal left = dateWidth + spacing;
    const qreal cellWidth = (width() - left - (hours - 1) * spacing) / qreal(hours);
    return {left + hour * (cellWidth + spacing), qreal(row * rowPitch), cellWidth, qreal(cellHeight)};
}

std::optional<std::pair<int, int>> StatusUsageHeatmapDays::cellAt(const QPoint& point) const
{
    // Integer division rounds towards zero, so a y of -1 would also give row 0; the sign is
    // therefore tested separately.
    const int row = point.y() / rowPitch;
    if (point.y() < 0 || row >= days.size())
        return std::nullopt;
    for (int hour = 0; hour < hours; ++hour) {
        // Tests the real rectangles, so a point in a gap or over the date finds no cell.
        if (cellRect(row, hour).contains(point))
            return std::make_pair(row, hour);
    }
    return std::nullopt;
}

QString StatusUsageHeatmapDays::labelAt(const QPoint& point) const
{
    const auto cell = cellAt(point);
    if (!cell)
        return {};
    const UsageDayDTO& day = dayAt(cell->first);
    return StatusUsageHistoryVM::cellLabel(day.date, cell->second, StatusUsageHistoryVM::countAt(day, cell->second));
}

double StatusUsageHeatmapDays::opacityOf(int row, int hour) const
{
    const qint64 count = StatusUsageHistoryVM::countAt(dayAt(row), hour);
    // The 0.1 for an empty hour repeats the value in paintEvent; change both together.
    return count > 0 ? StatusUsageHistoryVM::shade(count, peak) : 0.1;
}

bool StatusUsageHeatmapDays::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto cell = cellAt(help->pos()))
            QToolTip::showText(help->globalPos(), labelAt(help->pos()), this,
                               cellRect(cell->first, cell->second).toAlignedRect());
        else
            QToolTip::hideText();
        // Handled in both cases, so the base class does not process the tooltip request as well.
        return true;
    }
    return QWidget::event(event);
}

void StatusUsageHeatmapDays::paintEvent(QPaintEvent* event)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont dateFont = themeFont(10, QFont::Normal, true);
    painter.setFont(dateFont);
    // Only rows touching the exposed area are painted, which matters while scrolling. Both ends
    // are clamped to the list, and with no days last is -1, so the loop does not run.
    const int first = std::max(0, event->rect().top() / rowPitch);
    const int last = std::min(static_cast<int>(days.size()) - 1, event->rect().bottom() / rowPitch);
    for (int row = first; row <= last; ++row) {
        const UsageDayDTO& day = dayAt(row);
        painter.setPen(theme.text);
        painter.drawText(QRectF(0, row * rowPitch, dateWidth, cellHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         ElidedText::elided(day.date, QFontMetrics(dateFont), Qt::ElideRight, dateWidth));
        for (int hour = 0; hour < hours; ++hour) {
            const qint64 count = StatusUsageHistoryVM::countAt(day, hour);
            const QColor fill = count > 0 ? withOpacity(theme.greenDot, StatusUsageHistoryVM::shade(count, peak))
                                          : withOpacity(theme.textSecondary, 0.1);
            painter.fillPath(continuousRoundedRect(cellRect(row, hour), 2), fill);
        }
    }
}
