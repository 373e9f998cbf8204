#pragma once

#include "Net/DTO/AccuracyQueueStatus.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The server's accuracy queue: the run under way with its progress and a
// Cancel button, then the waiting runs in the server's order, each with a
// button that removes it. Hidden while nothing runs and nothing waits. It draws
// each status it is given and sends nothing itself. While the pointer is over
// it, a new status waits until the pointer leaves: rows never move or vanish
// under a click aimed at one of them, nor pull what lies below up under it.
class AccuracyBenchQueue : public QWidget {
    Q_OBJECT
public:
    AccuracyBenchQueue(std::function<void()> onCancel, std::function<void(qint64 index)> onRemove,
                       QWidget* parent = nullptr);

    // `serverDown`: the status is the last one read before the server stopped
    // answering; the running row then says that the server is not running.
    void setStatus(const std::optional<AccuracyQueueStatus>& status, bool serverDown = false);
    bool holdsStatus() const { return held.has_value(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void release();
    struct Shown {
        std::optional<AccuracyQueueStatus> status;
        bool serverDown = false;
    };
    void draw(const Shown& shown);
    QWidget* runningRow(const AccuracyQueueStatus& status, bool serverDown) const;
    QWidget* queuedRow(qint64 index, const AccuracyQueueItem& item) const;

    std::function<void()> onCancel;
    std::function<void(qint64)> onRemove;
    QVBoxLayout* column;
    bool pointerInside = false;
    std::optional<Shown> held;  // the latest status while the pointer is inside
};
