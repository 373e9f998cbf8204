#pragma once

#include "Net/DTO/AccuracyQueueStatus.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class ListGroup;
class QVBoxLayout;
class RowBase;
class SectionHeader;

// The server's accuracy queue: the run under way with its progress and a
// Cancel button, then the waiting runs in the server's order, each with a
// button that removes it. Hidden while nothing runs and nothing waits. It draws
// each status it is given and sends nothing itself.
//
// While the pointer rests on it, the rows keep their place and size: an entry
// still listed keeps its row (its button acting on the entry's present
// position), an entry that left leaves its place empty, and a new entry takes
// the first empty place that keeps the order, or a row below the others. So nothing slides under a click, and no
// button ever acts on an entry other than the one it shows. Once the pointer
// leaves, the section is drawn afresh from the latest status.
class AccuracyBenchQueue : public QWidget {
    Q_OBJECT
public:
    AccuracyBenchQueue(std::function<void()> onCancel, std::function<void(qint64 index)> onRemove,
                       QWidget* parent = nullptr);

    // `serverDown`: the status is the last one read before the server stopped
    // answering; the running row then says that the server is not running.
    void setStatus(const std::optional<AccuracyQueueStatus>& status, bool serverDown = false);
    // True while the pointer rests on the rows and they keep their geometry.
    bool holdsRows() const { return pinned; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One drawn row. `item` is absent for the running row; `index` is the
    // entry's position in the latest status, -1 once it is no longer listed.
    struct Row {
        RowBase* frame = nullptr;
        QVBoxLayout* content = nullptr;
        std::optional<AccuracyQueueItem> item;
        QString runningModel;
        qint64 index = -1;
    };

    bool running() const;
    QList<AccuracyQueueItem> queue() const;
    QString subtitle() const;
    void unpin();
    void redraw();
    void follow();
    void followRunningRow(Row& row, bool& runningKept);
    void followQueuedRow(Row& row, QList<bool>& listed, qint64& next);
    void retire(Row& row);
    void addRunningRow();
    void addQueuedRow(qint64 index);
    Row& rowFor(qint64 rank);
    Row& addRow();
    void markLastRow();
    void removeShownBy(const RowBase* frame) const;
    QWidget* runningRow() const;
    QWidget* queuedRow(const AccuracyQueueItem& item, const RowBase* frame) const;

    std::function<void()> onCancel;
    std::function<void(qint64)> onRemove;
    QVBoxLayout* column;
    SectionHeader* header = nullptr;
    ListGroup* group = nullptr;
    QList<Row> rows;
    std::optional<AccuracyQueueStatus> status;
    bool serverDown = false;
    bool pinned = false;
};
