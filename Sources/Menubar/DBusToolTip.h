#pragma once

#include "Menubar/DBusImage.h"

#include <QString>

// A tray item's tooltip on the session bus, (sa(iiay)ss): icon name, icon
// pictures, title and description.
struct DBusToolTip {
    QString iconName;
    QList<DBusImage> images;
    QString title;
    QString description;
};

QDBusArgument& operator<<(QDBusArgument& argument, const DBusToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusToolTip& tip);

Q_DECLARE_METATYPE(DBusToolTip)
