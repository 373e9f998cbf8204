#pragma once

#include "TrayBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// A tray host that draws an item's menu as GNOME Shell's indicator extension
// does: it reads the layout when it opens the menu and again on each
// LayoutUpdated, applies it by row id, keeps what it drew for an id it knows
// and sets only the properties sent (a property update's removed keys are
// the only ones it clears). Everything asynchronous, so the item may live in
// this very process.
class IdKeepingMenuHost : public QObject {
    Q_OBJECT
public:
    IdKeepingMenuHost(const QString& busAddress, const QString& service);
    ~IdKeepingMenuHost() override;

    // Opens the menu as a click does: AboutToShow, then the layout.
    void open();
    // How many layouts were applied so far.
    int layoutsApplied() const { return m_applied; }
    // The rows as drawn now: the last layout's tree with each row's drawn properties.
    DBusMenuRow drawn() const;
    // A fresh GetLayout of the whole menu, once its answer came.
    std::optional<DBusMenuRow> freshLayout();
    // The rows with their properties, one line each, for comparing two menus.
    static QStringList describe(const DBusMenuRow& row, int depth = 0);

private slots:
    void layoutUpdated(uint revision, int parent);
    void propertiesUpdated(const QDBusMessage& message);

private:
    QDBusMessage call(const QString& method) const;
    void fetch();
    void apply(const DBusMenuRow& row);
    DBusMenuRow drawnFrom(const DBusMenuRow& row) const;

    QString m_connectionName;
    QDBusConnection m_bus;
    QString m_service;
    QHash<int, QVariantMap> m_properties;  // what is drawn for each known id
    DBusMenuRow m_tree;
    int m_applied = 0;
};
