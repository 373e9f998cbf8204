#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QIcon>
#include <QList>
#include <QMetaType>

// One picture of a tray item as it crosses the session bus, (iiay): its size
// in pixels and its ARGB32 pixels in network byte order.
struct DBusImage {
    int width = 0;
    int height = 0;
    QByteArray pixels;

    // Every size the icon holds, largest last, converted once.
    static QList<DBusImage> fromIcon(const QIcon& icon);
    static DBusImage fromImage(const QImage& image);
    QImage toImage() const;

    bool operator==(const DBusImage&) const = default;
};

QDBusArgument& operator<<(QDBusArgument& argument, const DBusImage& image);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusImage& image);

Q_DECLARE_METATYPE(DBusImage)
