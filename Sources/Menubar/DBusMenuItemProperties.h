#pragma once

#include <QDBusArgument>
#include <QMetaType>
#include <QVariantMap>

// The properties of one exported menu row, (ia{sv}).
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);

Q_DECLARE_METATYPE(DBusMenuItemProperties)
