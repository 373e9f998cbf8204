#pragma once

#include "Net/DTO/ZQTaskDTO.h"

#include <QWidget>

#include <functional>

class ThemeText;
class VORNButton;

// What a quantization row can ask for, each with the task it shows.
struct QuantizationQueueActions {
    std::function<void(const QString& taskId)> cancel;
    std::function<void(const QString& taskId)> remove;
    std::function<void(const ZQTaskDTO& task)> upload;
};

// One quantization job: name, status, elapsed time, Upload for a completed
// job and Cancel or Remove; while it runs its bar, phase and percentage; its
// error in red.
class QuantizationQueueRow : public QWidget {
    Q_OBJECT

public:
    QuantizationQueueRow(const ZQTaskDTO& task, QuantizationQueueActions actions, QWidget* parent = nullptr);
    // Also advances the elapsed time of a running job.
    void setTask(const ZQTaskDTO& task);

    const ZQTaskDTO& task() const { return shown; }
    VORNButton* uploadButton() const { return upload; }
    VORNButton* closeButton() const { return close; }
    QString elapsed() const;

private:
    void build();
    void closePressed();

    ZQTaskDTO shown;
    QuantizationQueueActions actions;
    QWidget* body = nullptr;
    ThemeText* elapsedLine = nullptr;
    VORNButton* upload = nullptr;
    VORNButton* close = nullptr;
};
