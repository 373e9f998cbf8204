/*
 * A row holds its own copy of the entry, so the reference from entry() stays good while the row
 * lives, whatever happens to the result list.
 */
#pragma once

#include "AppView/SettingsSearchEntry.h"
#include "AppView/SidebarItem.h"

// One search result: the setting's label over its breadcrumb.
class SettingsSearchResultRow : public SidebarItem {
    Q_OBJECT
public:
    explicit SettingsSearchResultRow(const SettingsSearchEntry& entry, QWidget* parent = nullptr);

    const SettingsSearchEntry& entry() const { return shown; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter) override;

private:
    SettingsSearchEntry shown;
    QString label;
    QString breadcrumb;
};
