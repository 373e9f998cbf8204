/*
 * Answers for one cell by asking the day rows for its rectangle and label at the time of the
 * query, so nothing is cached and a resize needs no update here.
 */
#include "AppView/Screens/Status/StatusUsageHeatmapCellAccessible.h"

#include "AppView/Screens/Status/StatusUsageHeatmapDays.h"

StatusUsageHeatmapCellAccessible::StatusUsageHeatmapCellAccessible(StatusUsageHeatmapDays* rows,
                                                                   QAccessibleInterface* parent, int row, int hour)
    : rows(rows), owner(parent), row(row), hour(hour)
{
}

bool StatusUsageHeatmapCellAccessible::isValid() const { return !rows.isNull(); }

QString StatusUsageHeatmapCellAccessible::text(QAccessible::Text kind) const
{
    if (!rows || (kind != QAccessible::Name && kind != QAccessible::Description))
        return {};
    // Goes through the cell's centre because labelAt takes a point, which gives the same words as
    // the tooltip.
    return rows->labelAt(rows->cellRect(row, hour).center().toPoint());
}

QRect StatusUsageHeatmapCellAccessible::rect() const
{
    if (!rows)
        return {};
    const QRect local = rows->cellRect(row, hour).toAlignedRect();
    return {rows->mapToGlobal(local.topLeft()), local.size()};
}

QAccessible::State StatusUsageHeatmapCellAccessible::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    // Concerns the whole widget: a cell merely scrolled out of view is not reported as invisible.
    state.invisible = !rows || !rows->isVisible();
    return state;
}
