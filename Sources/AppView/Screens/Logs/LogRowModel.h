#pragma once

#include "AppView/Utils/LogRecords/LogRow.h"

#include <QAbstractListModel>

class LogsScreenVM;

// The view model's table rows as a list model for the log table; reset on
// every refresh so the view draws only the rows on screen.
class LogRowModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit LogRowModel(LogsScreenVM& vm, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const LogRow& rowAt(int row) const;
    // Whether the row is the view model's selected one.
    bool isSelected(int row) const;
    // The row showing `id`, or -1.
    int rowOf(qint64 id) const;

private:
    LogsScreenVM& vm;
};
