/*
 * Paints the hour labels above the day rows, asking the rows for each cell's position instead of
 * computing columns of its own. An event filter on the rows repaints the labels when the rows
 * change size. The header keeps a plain pointer to the rows, which must live as long as it paints
 * or is asked for its size.
 */
#include "AppView/Screens/Status/StatusUsageHourHeader.h"

#include "AppView/Screens/Status/StatusUsageHeatmapDays.h"
#include "AppView/ViewModels/Status/StatusUsageHistoryVM.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QEvent>
#include <QPainter>

namespace {

QFont headerFont() { return themeFont(9, QFont::Normal, true); }

}

StatusUsageHourHeader::StatusUsageHourHeader(StatusUsageHeatmapDays* rows, QWidget* parent)
    : QWidget(parent), rows(rows)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The rows can change width while the header keeps its own; without the filter the labels
    // would then stay over the old columns.
    rows->installEventFilter(this);
}

QStringList StatusUsageHourHeader::texts()
{
    QStringList texts;
    for (int hour = 0; hour < StatusUsageHistoryVM::hoursPerDay; ++hour)
        texts << (hour % 3 == 0 ? StatusUsageHistoryVM::hourLabel(hour) : QString());
    return texts;
}

QSize StatusUsageHourHeader::sizeHint() const { return {rows->sizeHint().width(), QFontMetrics(headerFont()).height()}; }

// A minimum width of 0 lets the layout narrow the header as far as the rows go.
QSize StatusUsageHourHeader::minimumSizeHint() const { return {0, sizeHint().height()}; }

bool StatusUsageHourHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == rows && event->type() == QEvent::Resize)
        update();
    return QWidget::eventFilter(watched, event);
}

void StatusUsageHourHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(headerFont());
    painter.setPen(vornTheme().textSecondary);
    const QStringList labels = texts();
    // Centred on its column, a label may overhang a narrow cell.
    for (int hour = 0; hour < labels.size(); ++hour) {
        if (labels[hour].isEmpty())
            continue;
        const QRectF cell = rows->cellRect(0, hour);
        // Only the cell's horizontal centre counts, so row 0 serves for all rows. With a centre at
        // x = 50 the label box runs from 38 to 62.
        const QRectF box(cell.center().x() - 12, 0, 24, height());
        painter.drawText(box, Qt::AlignCenter, labels[hour]);
    }
}
