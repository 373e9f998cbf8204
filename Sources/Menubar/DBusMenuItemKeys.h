#pragma once

#include <QDBusArgument>
#include <QMetaType>
#include <QStringList>

// The names of the properties an exported menu row no longer has, (ias).
struct DBusMenuItemKeys {
    int id = 0;
    QStringList names;
};

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& item);

Q_DECLARE_METATYPE(DBusMenuItemKeys)
