#pragma once

#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/ThemeText.h"

#include <QMap>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

// A list of jobs under a header with a count: one row per task in the order
// given, kept by task id so a refresh updates rows in place and an unchanged
// list redraws nothing. An empty list hides the whole section, or only its
// rows when the header stays to say there are none.
template<typename RowView, typename Task>
class TaskListSection : public QWidget {
public:
    using Subtitle = std::function<QString(const QList<Task>&)>;
    using MakeRow = std::function<RowView*(const Task&)>;
    enum class WhenEmpty { hideSection, hideRows };

    TaskListSection(const QString& title, Subtitle subtitle, MakeRow makeRow,
                    WhenEmpty whenEmpty = WhenEmpty::hideSection, QWidget* parent = nullptr)
        : QWidget(parent)
        , subtitle(std::move(subtitle))
        , makeRow(std::move(makeRow))
        , whenEmpty(whenEmpty)
        , head(new SectionHeader(title, QStringLiteral(" ")))
        , group(new ListGroup)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(head);
        column->addWidget(group);
        setTasks({});
    }

    // True when rows came, went or moved (the focus chain may need ordering again).
    bool setTasks(const QList<Task>& tasks)
    {
        QStringList ids;
        for (const Task& task : tasks)
            ids << task.taskId;
        const bool rearranged = ids != order;
        if (rearranged)
            arrange(tasks, ids);
        for (const Task& task : tasks)
            rows[task.taskId].content->setTask(task);
        head->subtitleText()->setText(subtitle(tasks));
        if (whenEmpty == WhenEmpty::hideRows)
            group->setVisible(!tasks.isEmpty());
        else
            setVisible(!tasks.isEmpty());
        return rearranged;
    }

    // The row of a task, or none when it is not listed.
    RowView* rowFor(const QString& taskId) const
    {
        const auto found = rows.constFind(taskId);
        return found == rows.constEnd() ? nullptr : found->content;
    }
    SectionHeader* header() const { return head; }

private:
    struct Entry {
        FreeRow* frame;
        RowView* content;
    };

    // Rows that stay are moved, not rebuilt; rows of tasks gone are dropped
    // once the event that removed them (perhaps their own button's) is done.
    void arrange(const QList<Task>& tasks, const QStringList& ids)
    {
        QLayout* layout = group->surface()->layout();
        while (QLayoutItem* item = layout->takeAt(0))
            delete item;
        for (auto it = rows.begin(); it != rows.end();) {
            if (ids.contains(it.key())) {
                ++it;
                continue;
            }
            it->frame->hide();
            it->frame->deleteLater();
            it = rows.erase(it);
        }
        for (const Task& task : tasks) {
            if (!rows.contains(task.taskId)) {
                RowView* content = makeRow(task);
                rows.insert(task.taskId, Entry{new FreeRow(false, 10, content), content});
            }
            layout->addWidget(rows[task.taskId].frame);
        }
        for (qsizetype i = 0; i < ids.size(); ++i)
            rows[ids[i]].frame->setLast(i == ids.size() - 1);
        order = ids;
    }

    Subtitle subtitle;
    MakeRow makeRow;
    WhenEmpty whenEmpty;
    SectionHeader* head;
    ListGroup* group;
    QStringList order;
    QMap<QString, Entry> rows;
};
