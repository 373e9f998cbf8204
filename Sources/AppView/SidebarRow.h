#pragma once

#include "AppView/AppSection.h"
#include "AppView/SidebarItem.h"
#include "Theme/VORNTheme.h"

// One section in the sidebar: its symbol and title.
class SidebarRow : public SidebarItem {
    Q_OBJECT
public:
    explicit SidebarRow(AppSection section, QWidget* parent = nullptr);

    AppSection section() const { return shown; }
    QSize sizeHint() const override;
    // The colour of the selected row's title and symbol.
    static QColor selectedInk(const VORNTheme& theme);

protected:
    void paintContent(QPainter& painter) override;

private:
    AppSection shown;
};
