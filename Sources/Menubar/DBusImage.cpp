/*
 * Converts icons and images to and from raw 32-bit pixels in network byte order, and marshals them
 * over D-Bus as a structure of width, height and bytes. The two stream operators must keep the
 * same field order.
 */
#include "Menubar/DBusImage.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>

QList<DBusImage> DBusImage::fromIcon(const QIcon& icon)
{
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QList<DBusImage> images;
    // A ratio of 1.0 keeps the pixmap at the listed size in real pixels on scaled screens.
    for (const QSize& size : sizes)
        images.append(fromImage(icon.pixmap(size, 1.0).toImage()));
    return images;
}

DBusImage DBusImage::fromImage(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    DBusImage out {image.width(), image.height(), QByteArray(image.width() * image.height() * 4, Qt::Uninitialized)};
    auto* target = reinterpret_cast<quint32*>(out.pixels.data());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        // Big-endian order puts alpha first whatever the machine: 0xFF112233 becomes the bytes FF
        // 11 22 33.
        for (int x = 0; x < image.width(); ++x)
            *target++ = qToBigEndian(line[x]);
    }
    return out;
}

QImage DBusImage::toImage() const
{
    QImage image(width, height, QImage::Format_ARGB32);
    // Too few bytes for the stated size give a null image instead of a read past the end. The
    // product is computed in qsizetype, as width * height * 4 could overflow an int.
    if (pixels.size() < qsizetype(width) * height * 4)
        return {};
    const auto* source = reinterpret_cast<const quint32*>(pixels.constData());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qFromBigEndian(*source++);
    }
    return image;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusImage& image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusImage& image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.pixels;
    argument.endStructure();
    return argument;
}
