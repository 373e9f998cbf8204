#pragma once

#include "AppView/ViewModels/SettingsRowState.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class Row;
class RowBase;

// The rows of one settings section by name, each with the control its lock
// applies to, so the section can show a fresh list of row states in place:
// rows come and go, "last row" separators follow, a locked control is
// disabled with its reason as tooltip and under the label.
class SettingsRowSet {
public:
    void add(const QString& id, RowBase* row, QWidget* control = nullptr);
    // A labelled row made from `state`, with `trailing` at its end; `control`
    // is what its lock disables (the trailing view when none is named).
    Row* addRow(const SettingsRowState& state, QWidget* trailing, QWidget* control = nullptr);
    RowBase* row(const QString& id) const;
    QWidget* control(const QString& id) const;
    void apply(const QList<SettingsRowState>& states);

private:
    struct Entry {
        QPointer<RowBase> row;
        QPointer<QWidget> control;
    };
    QHash<QString, Entry> entries;
};
