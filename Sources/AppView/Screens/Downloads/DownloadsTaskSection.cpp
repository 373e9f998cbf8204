/*
 * Supplies a generic task list with what differs between running and finished downloads: the
 * heading, the wording of the subtitle, the row to build and what to hide when empty. The
 * constructor hands all of it to the base class and keeps nothing itself.
 */
#include "AppView/Screens/Downloads/DownloadsTaskSection.h"

#include "Shared/Localized.h"

namespace {

using Kind = DownloadsTaskRow::Kind;

QString titleOf(Kind kind)
{
    return kind == Kind::active
               ? localized("downloads.active.title", "Active Downloads", "Heading of the running downloads")
               : localized("downloads.recent.title", "Recent Tasks", "Heading of the finished downloads");
}

QString subtitleOf(Kind kind, qsizetype count)
{
    if (kind == Kind::recent)
        return localized("downloads.recent.subtitle", "Recent: %1", "Subtitle of the finished downloads: their number")
            .arg(count);
    // Zero gets its own sentence because the active header stays in view with no tasks under it.
    return count == 0 ? localized("downloads.active.subtitle.empty", "No active tasks",
                                  "Subtitle of the running downloads when there are none")
                      : localized("downloads.active.subtitle.running", "%1 running",
                                  "Subtitle of the running downloads: their number")
                            .arg(count);
}

}

DownloadsTaskSection::DownloadsTaskSection(Kind kind, DownloadsTaskActions actions, QWidget* parent)
    : TaskListSection(
          titleOf(kind), [kind](const QList<HFTaskDTO>& tasks) { return subtitleOf(kind, tasks.size()); },
          [kind, actions = std::move(actions)](const HFTaskDTO& task) {
              // The lambda keeps its own actions and copies them into each row, so it can be
              // called again for later tasks.
              return new DownloadsTaskRow(kind, task, actions);
          },
          kind == Kind::active ? WhenEmpty::hideRows : WhenEmpty::hideSection, parent)
{
}
