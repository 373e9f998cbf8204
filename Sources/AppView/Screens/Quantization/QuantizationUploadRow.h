#pragma once

#include "Net/DTO/HFUploadTaskDTO.h"

#include <QWidget>

#include <functional>

class VORNButton;

// What an upload row can ask for, with the task's id.
struct QuantizationUploadActions {
    std::function<void(const QString& taskId)> cancel;
    std::function<void(const QString& taskId)> remove;
};

// One hub upload: name, status, Open for a published repository and Cancel
// or Remove; while it runs its bar, repository and percentage; its error in red.
class QuantizationUploadRow : public QWidget {
    Q_OBJECT

public:
    QuantizationUploadRow(const HFUploadTaskDTO& task, QuantizationUploadActions actions, QWidget* parent = nullptr);
    void setTask(const HFUploadTaskDTO& task);

    const HFUploadTaskDTO& task() const { return shown; }
    VORNButton* openButton() const { return open; }
    VORNButton* closeButton() const { return close; }

private:
    void build();
    void closePressed();

    HFUploadTaskDTO shown;
    QuantizationUploadActions actions;
    QWidget* body = nullptr;
    VORNButton* open = nullptr;
    VORNButton* close = nullptr;
};
