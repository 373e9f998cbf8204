#pragma once

#include "Menubar/DBusMenuEvent.h"
#include "Menubar/DBusMenuItemKeys.h"
#include "Menubar/DBusMenuItemProperties.h"
#include "Menubar/DBusMenuLayoutItem.h"

#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <utility>

class QAction;
class QMenu;

// A QMenu on the session bus as com.canonical.dbusmenu, for tray hosts that
// draw the menu themselves. Rows keep their ids for as long as their actions
// live, and no id ever names another row, in this menu or a later one;
// changes reach the host as property updates, and a new layout only when
// rows come or go. Labels are literal: "_" goes out as "__" and no "&"
// becomes a mnemonic. Shortcut hints are not exported, as no host delivers
// their keys to the menu. Main thread only.
class DBusMenuExporter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    // `menu` is not owned. An exporter that takes another's place goes on from its revision.
    explicit DBusMenuExporter(QMenu* menu, uint firstRevision = 1, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    static void registerTypes();
    // A freedesktop icon name set on an action under this property goes out
    // as the row's "icon-name" in place of its picture: hosts draw such names
    // in their own menu's text colour, dark or light.
    // Hosts that do not ink them (LXQt's panel, a Qt host, draws a symbolic
    // icon in its theme's own dark grey, unread on a dark menu) get the
    // action's picture instead, drawn in the menu's text colour.
    static constexpr const char* iconNameProperty = "vornIconName";
    // Whether the desktop's tray host draws named symbolic icons in its menu's text colour.
    static bool hostInksSymbolicNames();
    // A QAction text ("&&" a literal ampersand) as a dbusmenu label ("__" a literal underscore).
    static QString literalLabel(const QString& actionText);

    uint revision() const { return m_revision; }
    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, DBusMenuLayoutItem& layout);
    QList<DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<DBusMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const QList<DBusMenuItemProperties>& updatedProps,
                                const QList<DBusMenuItemKeys>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int idFor(QAction* action);
    QAction* actionFor(int id) const;
    QMenu* menuFor(int id) const;
    void track(QMenu* menu);
    DBusMenuLayoutItem layoutFor(int id, QMenu* menu, int depth, const QStringList& names);
    QVariantMap propertiesOf(QAction* action);
    QByteArray iconData(QAction* action);
    bool handleEvent(int id, const QString& eventId);
    void open(QMenu* menu);
    void scheduleFlush();
    void flush();

    QPointer<QMenu> m_menu;
    QHash<QAction*, int> m_ids;
    QHash<int, QPointer<QAction>> m_actions;
    QSet<QMenu*> m_tracked;
    QSet<int> m_open;              // submenus the host said it opened
    QHash<int, QVariantMap> m_sent; // the properties the host was last given, by row
    QHash<std::pair<qint64, bool>, QByteArray> m_iconBytes;  // by icon and whether its row is enabled
    QSet<int> m_changed;
    std::optional<int> m_layoutChangedUnder;
    uint m_revision = 1;
    QTimer m_flush;
};
