#pragma once

#include "AppView/Utils/LogRecords/LogRow.h"

#include <QAbstractListModel>

class LogsScreenVM;

// The view model's table rows as a list model for the log table. A poll that
// slides the log's tail removes the rows that left at the top and replaces
// only the rows after the ones kept, so the view lays out and draws what
// changed; a new level or file resets it.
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
    // Whether the row's first line is a memory-guard message with figures.
    // Every layout asks it of every row, so each row works it out once.
    bool hasMemoryFigures(int row) const;

private:
    void follow();
    void take(const QList<LogRow>& next, qsizetype kept);

    LogsScreenVM& vm;
    // The rows shown are `count` rows of `shown` from `first`: rows leave at
    // the top without copying the others.
    QList<LogRow> shown;
    qsizetype first = 0;
    qsizetype count = 0;
    mutable QList<qint8> figures;  // hasMemoryFigures of each item of `shown`; -1 not known yet
};
