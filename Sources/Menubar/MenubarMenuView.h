#pragma once

#include "Menubar/MenuEntry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;

// Shows menu rows in a QMenu and keeps one QAction (and one submenu) per row
// id for as long as the row exists, updating text, icon and state in place:
// a tray host that receives the menu over D-Bus redraws a rebuilt one badly.
class MenubarMenuView : public QObject {
    Q_OBJECT
public:
    // `menu` is not owned; `triggered` receives the id of a chosen row.
    MenubarMenuView(QMenu* menu, std::function<void(const QString& id)> triggered, QObject* parent = nullptr);

    void show(const QList<MenuEntry>& entries);
    QAction* action(const QString& id) const { return m_actions.value(id); }
    QMenu* submenu(const QString& id) const;

private:
    void fill(QMenu* menu, const QList<MenuEntry>& entries, QSet<QString>& seen);
    QAction* actionFor(const MenuEntry& entry, QMenu* parent);
    void update(QAction* action, const MenuEntry& entry);

    QPointer<QMenu> m_menu;
    std::function<void(const QString&)> m_triggered;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_submenus;
};
