/*
 * Presents the view model's rows as a flat list without keeping a copy. Each logChanged becomes a
 * full model reset, so attached views drop their selection and current index every time.
 */
#include "AppView/Screens/LogRowModel.h"

#include "AppView/ViewModels/LogsScreenVM.h"

LogRowModel::LogRowModel(LogsScreenVM& vm, QObject* parent)
    : QAbstractListModel(parent)
    , vm(vm)
{
    connect(&vm, &LogsScreenVM::logChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int LogRowModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows in a flat list have no children.
    return parent.isValid() ? 0 : int(vm.rows().size());
}

QVariant LogRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LogRow& row = rowAt(index.row());
    if (role == Qt::DisplayRole)
        return row.record.firstLine().toString();
    if (role == Qt::UserRole)
        return row.id();
    return {};
}

const LogRow& LogRowModel::rowAt(int row) const
{
    return vm.rows().at(row);
}
