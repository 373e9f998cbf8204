/*
 * Declares the leaf interface for a single heatmap cell, identified by its row and hour. It has no
 * children and ignores attempts to set its text, while name, position and state are computed from
 * the day rows.
 */
#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class StatusUsageHeatmapDays;

// One cell of the heatmap for assistive technology: a read-only cell whose
// name is the cell's tooltip text.
class StatusUsageHeatmapCellAccessible : public QAccessibleInterface {
public:
    StatusUsageHeatmapCellAccessible(StatusUsageHeatmapDays* rows, QAccessibleInterface* parent, int row, int hour);

    bool isValid() const override;
    // A cell is painted, not a widget, so it has no object and must be registered with QAccessible
    // by hand.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return owner; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;

private:
    // Becomes null when the widget is destroyed, which isValid reports and the other queries
    // check.
    QPointer<StatusUsageHeatmapDays> rows;
    // Not owned; the parent deletes its cells in its destructor.
    QAccessibleInterface* owner;
    int row;
    int hour;
};
