#pragma once

#include "Net/DTO/HFTaskDTO.h"

#include <QWidget>

#include <functional>

class ProgressBar;
class QHBoxLayout;
class StatusPill;
class ThemeText;
class VORNButton;

// What a task row hands back to the screen: task ids, or the repository id
// for the model card.
struct DownloadsTaskActions {
    std::function<void(const QString&)> cancel;
    std::function<void(const QString&)> retry;
    std::function<void(const QString&)> remove;
    std::function<void(const QString&)> showCard;
};

// One download task. Active: title, speed, progress, time left and a cancel
// button over the progress bar and the status line with the task's error.
// Recent: the status chip, the title, Retry (failed and cancelled tasks), the
// model card and remove buttons, with the reason of a failure under them.
// Updated in place by setTask, so a poll keeps the row's hover and focus.
class DownloadsTaskRow : public QWidget {
    Q_OBJECT

public:
    enum class Kind { active, recent };

    DownloadsTaskRow(Kind kind, const HFTaskDTO& task, DownloadsTaskActions actions, QWidget* parent = nullptr);
    void setTask(const HFTaskDTO& task);
    const HFTaskDTO& task() const { return shown; }
    // The line with the reason of a failure (hidden without one).
    ThemeText* errorText() const { return error; }

private:
    void buildActive();
    void buildRecent();
    void showTask();

    Kind kind;
    HFTaskDTO shown;
    DownloadsTaskActions actions;
    ThemeText* title = nullptr;
    StatusPill* chip = nullptr;
    ThemeText* speed = nullptr;
    ThemeText* progressText = nullptr;
    ThemeText* eta = nullptr;
    ProgressBar* bar = nullptr;
    ThemeText* error = nullptr;
    VORNButton* retryButton = nullptr;
};
