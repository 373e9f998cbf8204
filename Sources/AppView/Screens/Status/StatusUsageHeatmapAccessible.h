#pragma once

#include <QAccessibleWidget>
#include <QMap>

class StatusUsageHeatmapDays;

// What assistive technology reads of the heatmap's day rows: one cell child per
// day and hour, named like its tooltip ("2026-12-19 07:00 · 1,330 tokens").
class StatusUsageHeatmapAccessible : public QAccessibleWidget {
public:
    explicit StatusUsageHeatmapAccessible(StatusUsageHeatmapDays* rows);
    ~StatusUsageHeatmapAccessible() override;

    // Makes the day rows use this interface; safe to call more than once.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    StatusUsageHeatmapDays* days() const;

    mutable QMap<int, QAccessible::Id> cells;
};
