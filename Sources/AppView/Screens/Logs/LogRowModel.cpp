#include "AppView/Screens/Logs/LogRowModel.h"

#include "AppView/ViewModels/Logs/LogsScreenVM.h"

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

bool LogRowModel::isSelected(int row) const
{
    const std::optional<qint64> selected = vm.selectedRowID();
    return selected && rowAt(row).id() == *selected;
}

int LogRowModel::rowOf(qint64 id) const
{
    const QList<LogRow>& rows = vm.rows();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).id() == id)
            return row;
    }
    return -1;
}
