#pragma once

#include "AppView/Screens/DownloadsTaskRow.h"

#include <QMap>
#include <QWidget>

class FreeRow;
class ListGroup;
class SectionHeader;

// "Active Downloads" or "Recent Tasks": a header over one row per task, in the
// order given. Rows are kept by task id and updated in place, so an unchanged
// list redraws nothing and a changed one keeps the rows that stay.
class DownloadsTaskSection : public QWidget {
    Q_OBJECT

public:
    DownloadsTaskSection(DownloadsTaskRow::Kind kind, DownloadsTaskActions actions, QWidget* parent = nullptr);
    void setTasks(const QList<HFTaskDTO>& tasks);
    // The row of a task, or none when it is not listed.
    DownloadsTaskRow* rowFor(const QString& taskId) const;
    SectionHeader* header() const { return head; }

private:
    struct Row {
        FreeRow* frame;
        DownloadsTaskRow* content;
    };
    void updateHeader(qsizetype count);

    DownloadsTaskRow::Kind kind;
    DownloadsTaskActions actions;
    SectionHeader* head;
    ListGroup* group;
    QStringList order;
    QMap<QString, Row> rows;
};
