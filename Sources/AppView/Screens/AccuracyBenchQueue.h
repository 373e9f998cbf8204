#pragma once

#include "Net/DTO/AccuracyQueueStatus.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The server's accuracy queue: the run under way with its progress and a
// Cancel button, then the waiting runs in the server's order, each with a
// button that removes it. Hidden while nothing runs and nothing waits. It draws
// each status it is given and sends nothing itself.
class AccuracyBenchQueue : public QWidget {
    Q_OBJECT
public:
    AccuracyBenchQueue(std::function<void()> onCancel, std::function<void(qint64 index)> onRemove,
                       QWidget* parent = nullptr);

    void setStatus(const std::optional<AccuracyQueueStatus>& status);

private:
    QWidget* runningRow(const AccuracyQueueStatus& status) const;
    QWidget* queuedRow(qint64 index, const AccuracyQueueItem& item) const;

    std::function<void()> onCancel;
    std::function<void(qint64)> onRemove;
    QVBoxLayout* column;
};
