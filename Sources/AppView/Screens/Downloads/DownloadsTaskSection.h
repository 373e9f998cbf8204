#pragma once

#include "AppView/Screens/Common/TaskListSection.h"
#include "AppView/Screens/Downloads/DownloadsTaskRow.h"

// "Active Downloads" or "Recent Tasks": a header over one row per task, in the
// order given. The active header stays when nothing runs, to say so; the
// recent section goes away while it lists nothing.
class DownloadsTaskSection : public TaskListSection<DownloadsTaskRow, HFTaskDTO> {
public:
    DownloadsTaskSection(DownloadsTaskRow::Kind kind, DownloadsTaskActions actions, QWidget* parent = nullptr);
};
