/*
 * Presents the day rows to assistive technology as a table whose cells are made on demand. A
 * cell's child index is row * hours + hour, and child, indexOfChild and childAt all rely on that
 * numbering. Cells are registered with QAccessible and kept by id, so repeated queries get the
 * same interface.
 */
#include "AppView/Screens/Status/StatusUsageHeatmapAccessible.h"

#include "AppView/Screens/Status/StatusUsageHeatmapCellAccessible.h"
#include "AppView/Screens/Status/StatusUsageHeatmapDays.h"
#include "AppView/ViewModels/Status/StatusUsageHistoryVM.h"

namespace {

constexpr int hours = StatusUsageHistoryVM::hoursPerDay;

QAccessibleInterface* heatmapFactory(const QString& className, QObject* object)
{
    // Matches the class name as text, so renaming the widget class means changing this string too.
    // Null leaves other classes to the other factories.
    if (className == QLatin1String("StatusUsageHeatmapDays") && object && object->isWidgetType())
        return new StatusUsageHeatmapAccessible(static_cast<StatusUsageHeatmapDays*>(object));
    return nullptr;
}

}

StatusUsageHeatmapAccessible::StatusUsageHeatmapAccessible(StatusUsageHeatmapDays* rows)
    : QAccessibleWidget(rows, QAccessible::Table)
{
}

StatusUsageHeatmapAccessible::~StatusUsageHeatmapAccessible()
{
    // The cells have no QObject whose end would remove them, so the ids registered in child are
    // released here.
    for (QAccessible::Id id : std::as_const(cells))
        QAccessible::deleteAccessibleInterface(id);
}

void StatusUsageHeatmapAccessible::install()
{
    // The static's initialiser runs on the first call only, which keeps the factory from being
    // installed again for each heatmap.
    static const bool installed = [] {
        QAccessible::installFactory(heatmapFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

StatusUsageHeatmapDays* StatusUsageHeatmapAccessible::days() const
{
    return static_cast<StatusUsageHeatmapDays*>(widget());
}

int StatusUsageHeatmapAccessible::childCount() const { return days()->dayCount() * hours; }

QAccessibleInterface* StatusUsageHeatmapAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    auto found = cells.constFind(index);
    if (found == cells.constEnd()) {
        // With 24 hours a day, index 31 gives row 31 / 24 = 1 and hour 31 % 24 = 7.
        auto* cell = new StatusUsageHeatmapCellAccessible(days(), const_cast<StatusUsageHeatmapAccessible*>(this),
                                                          index / hours, index % hours);
        found = cells.insert(index, QAccessible::registerAccessibleInterface(cell));
    }
    return QAccessible::accessibleInterface(*found);
}

int StatusUsageHeatmapAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    }
    // Reached also for a cell that child has not created yet, as only cached cells are searched.
    return -1;
}

QAccessibleInterface* StatusUsageHeatmapAccessible::childAt(int x, int y) const
{
    // The point comes in screen coordinates; the gaps between cells and the date column give null.
    const auto cell = days()->cellAt(days()->mapFromGlobal(QPoint(x, y)));
    return cell ? child(cell->first * hours + cell->second) : nullptr;
}
