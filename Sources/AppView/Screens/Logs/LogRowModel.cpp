/*
 * Mirrors the view model's rows and turns each change of the log into the smallest removals and
 * insertions. It keeps its own copy of the list, because views need the old rows until the
 * matching begin and end calls have run. Row numbers count from `first`, so reads of `shown` and
 * `figures` have to add it.
 */
#include "AppView/Screens/Logs/LogRowModel.h"

#include "AppView/Utils/LogRecords/LogParser.h"
#include "AppView/ViewModels/Logs/LogsScreenVM.h"

#include <algorithm>

LogRowModel::LogRowModel(LogsScreenVM& vm, QObject* parent)
    : QAbstractListModel(parent)
    , vm(vm)
    , shown(vm.rows())
    , count(vm.rows().size())
    , figures(count, -1)
{
    connect(&vm, &LogsScreenVM::logChanged, this, &LogRowModel::follow);
}

// Order matters, as each step's row numbers assume the one before. With 10 rows, 3 dropped, 6 kept
// and 8 new: rows 0 to 2 go, then row 6, then rows 6 and 7 come in.
void LogRowModel::follow()
{
    const QList<LogRow>& next = vm.rows();
    const LogSlide& slide = vm.rowsSlide();
    // A slide that speaks of more rows than are shown can't be applied to this list, so it resets
    // too.
    if (slide.rebuilt || slide.droppedAtTop + slide.kept > count) {
        beginResetModel();
        take(next, 0);
        endResetModel();
        return;
    }
    if (slide.droppedAtTop > 0) {
        beginRemoveRows({}, 0, int(slide.droppedAtTop - 1));
        first += slide.droppedAtTop;
        count -= slide.droppedAtTop;
        endRemoveRows();
    }
    if (count > slide.kept) {
        beginRemoveRows({}, int(slide.kept), int(count - 1));
        count = slide.kept;
        endRemoveRows();
    }
    // The rows kept are the same in both lists: the new list takes over.
    if (next.size() > count) {
        beginInsertRows({}, int(count), int(next.size() - 1));
        take(next, count);
        endInsertRows();
    } else {
        // Even with nothing to insert, the new list is taken over, which also sets `first` back to
        // 0.
        take(next, count);
    }
}

// What is known of the `kept` rows shown first stays known.
void LogRowModel::take(const QList<LogRow>& next, qsizetype kept)
{
    QList<qint8> known(next.size(), -1);
    // Must run before `first` is reset, since it still points into the old list.
    std::copy_n(figures.cbegin() + first, kept, known.begin());
    figures = std::move(known);
    shown = next;
    first = 0;
    count = next.size();
}

bool LogRowModel::hasMemoryFigures(int row) const
{
    // Cached by position in `shown`, so it needs a valid row.
    qint8& known = figures[first + row];
    if (known < 0)
        known = LogParser::memoryGuard(rowAt(row).record.firstLine()).has_value();
    return known;
}

int LogRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(count);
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
    return shown.at(first + row);
}

bool LogRowModel::isSelected(int row) const
{
    const std::optional<qint64> selected = vm.selectedRowID();
    return selected && rowAt(row).id() == *selected;
}

// Ids ascend down the list (they are line numbers in the file).
int LogRowModel::rowOf(qint64 id) const
{
    // Searches from `first` on, so rows already dropped at the top aren't found.
    const auto begin = shown.begin() + first;
    const auto end = begin + count;
    const auto found = std::lower_bound(begin, end, id, [](const LogRow& row, qint64 wanted) { return row.id() < wanted; });
    return found != end && found->id() == id ? int(found - begin) : -1;
}
