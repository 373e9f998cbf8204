#pragma once

#include "AppView/AppSection.h"

#include <QHash>
#include <QScrollArea>

#include <functional>

class SidebarRow;

// The sections in their five groups. Shows the selection it is given and
// reports a chosen section through `choose`; it keeps no selection of its own.
class SettingsSidebar : public QScrollArea {
    Q_OBJECT
public:
    SettingsSidebar(std::function<void(AppSection)> choose, QWidget* parent = nullptr);

    void setSelection(AppSection section);
    SidebarRow* row(AppSection section) const { return rows.value(section); }

    // The groups: header key, English header and rows, in sidebar order.
    struct Group {
        const char* headerKey;
        const char* englishHeader;
        QList<AppSection> sections;
    };
    static const QList<Group>& groups();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(AppSection)> choose;
    QHash<AppSection, SidebarRow*> rows;
    AppSection selected = AppSection::status;
};
