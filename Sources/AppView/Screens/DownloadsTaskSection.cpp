/*
 * Shows a header over a list of download rows and brings it in line with each new list of tasks.
 * setTasks rearranges the rows only when the ids or their order differ, then passes the fresh data
 * to each listed row and ends in updateHeader, which sets the subtitle and the visibility. The map
 * of rows by task id and the list of ids last shown have to change together, as the next
 * comparison relies on both.
 */
#include "AppView/Screens/DownloadsTaskSection.h"

#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/ThemeText.h"

#include <QVBoxLayout>

namespace {

QString titleOf(DownloadsTaskRow::Kind kind)
{
    return kind == DownloadsTaskRow::Kind::active
               ? localized("downloads.active.title", "Active Downloads", "Heading of the running downloads")
               : localized("downloads.recent.title", "Recent Tasks", "Heading of the finished downloads");
}

}

DownloadsTaskSection::DownloadsTaskSection(DownloadsTaskRow::Kind kind, DownloadsTaskActions actions,
                                           QWidget* parent)
    : QWidget(parent)
    , kind(kind)
    , actions(std::move(actions))
    , head(new SectionHeader(titleOf(kind), QStringLiteral(" ")))
    , group(new ListGroup)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(head);
    column->addWidget(group);
    // The ids match the empty order, so this only reaches updateHeader: it replaces the blank
    // subtitle and hides what an empty list should not show.
    setTasks({});
}

DownloadsTaskRow* DownloadsTaskSection::rowFor(const QString& taskId) const
{
    const auto found = rows.constFind(taskId);
    return found == rows.constEnd() ? nullptr : found->content;
}

void DownloadsTaskSection::updateHeader(qsizetype count)
{
    ThemeText* subtitle = head->subtitleText();
    if (kind == DownloadsTaskRow::Kind::active) {
        subtitle->setText(count == 0 ? localized("downloads.active.subtitle.empty", "No active tasks",
                                                 "Subtitle of the running downloads when there are none")
                                     : localized("downloads.active.subtitle.running", "%1 running",
                                                 "Subtitle of the running downloads: their number")
                                           .arg(count));
        // Only the group is hidden here, so the header can still say that nothing runs; a recent
        // section hides as a whole.
        group->setVisible(count > 0);
        return;
    }
    subtitle->setText(
        localized("downloads.recent.subtitle", "Recent: %1", "Subtitle of the finished downloads: their number")
            .arg(count));
    setVisible(count > 0);
}

void DownloadsTaskSection::setTasks(const QList<HFTaskDTO>& tasks)
{
    QStringList ids;
    for (const HFTaskDTO& task : tasks)
        ids << task.taskId;
    auto* layout = static_cast<QVBoxLayout*>(group->surface()->layout());
    if (ids != order) {
        // Rows that stay are moved, not rebuilt; rows of tasks gone are dropped.
        while (QLayoutItem* item = layout->takeAt(0))
            delete item;
        for (auto it = rows.begin(); it != rows.end();) {
            if (ids.contains(it.key())) {
                ++it;
                continue;
            }
            delete it->frame;
            it = rows.erase(it);
        }
        // Going from [a, b] to [b, c], a has been deleted above, b is added first with its old
        // widget, and c is built and added after it.
        for (const HFTaskDTO& task : tasks) {
            if (!rows.contains(task.taskId)) {
                auto* content = new DownloadsTaskRow(kind, task, actions);
                rows.insert(task.taskId, Row{new FreeRow(false, 10, content), content});
            }
            layout->addWidget(rows[task.taskId].frame);
        }
        // A row that stays may have gained or lost the last place, so the flag is set on every
        // row.
        for (qsizetype i = 0; i < ids.size(); ++i)
            rows[ids[i]].frame->setLast(i == ids.size() - 1);
        order = ids;
    }
    // Runs for an unchanged order too, which is how new progress reaches rows that are already
    // there.
    for (const HFTaskDTO& task : tasks)
        rows[task.taskId].content->setTask(task);
    updateHeader(tasks.size());
}
