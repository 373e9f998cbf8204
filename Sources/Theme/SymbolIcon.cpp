#include "Theme/SymbolIcon.h"

#include "Shared/Log.h"

#include <QFile>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

QHash<QString, QString> loadTable()
{
    QHash<QString, QString> table;
    QFile file(QStringLiteral(":/symbols/symbols.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcUi) << "Vorn: the symbol table is missing from the resources";
        return table;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t', Qt::SkipEmptyParts);
        if (fields.size() == 2)
            table.insert(fields[0], fields[1]);
    }
    return table;
}

const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> symbols = loadTable();
    return symbols;
}

// The pixel grid an icon is drawn on (the side of its view box).
qreal designGrid(const QString& file)
{
    static QHash<QString, qreal> grids;
    if (const auto found = grids.constFind(file); found != grids.constEnd())
        return *found;
    const qreal grid = QSvgRenderer(file).viewBoxF().width();
    grids.insert(file, grid);
    return grid;
}

// Device pixels for a symbol asked at `pixels`: a whole multiple of the icon's
// grid when one lies within a point of it, so its lines stay on the pixel grid
// instead of being scaled by a fraction.
qreal onDesignGrid(const QString& file, qreal pixels, qreal ratio)
{
    const qreal grid = designGrid(file);
    if (grid <= 0)
        return pixels;
    const qreal multiple = std::max<qreal>(1, std::round(pixels / grid)) * grid;
    return std::abs(multiple - pixels) <= ratio ? multiple : pixels;
}

}

QString SymbolIcon::fileFor(const QString& symbol)
{
    const QString icon = table().value(symbol);
    return icon.isEmpty() ? QString() : QStringLiteral(":/symbols/icons/%1.svg").arg(icon);
}

QPixmap SymbolIcon::pixmap(const QString& symbol, qreal points, const QColor& color, qreal devicePixelRatio)
{
    // In the application's pixmap cache: bounded, and emptied when a closed window's pictures go.
    const QString key = QStringLiteral("vorn.symbol|%1|%2|%3|%4").arg(symbol).arg(points).arg(color.name(QColor::HexArgb)).arg(devicePixelRatio);
    if (QPixmap found; QPixmapCache::find(key, &found))
        return found;
    const QString file = fileFor(symbol);
    if (file.isEmpty()) {
        qCWarning(lcUi) << "Vorn: no icon for the symbol" << symbol;
        return {};
    }
    QSvgRenderer renderer(file);
    const int side = std::max(1, static_cast<int>(std::ceil(points * devicePixelRatio - 1e-6)));
    QPixmap result(side, side);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        // Symbolic icons are one shape; keep its coverage and take our colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

void SymbolIcon::paint(QPainter& painter, const QString& symbol, const QRectF& box, const QColor& color)
{
    // The engine's device is where the pixels land (the backing store, or the
    // pixmap of a grab), also when painting on the widget is redirected there.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    const qreal ratio = target ? target->devicePixelRatioF() : 1.0;
    // Whole device pixels, placed on the pixel grid: a symbol scaled by a
    // fraction of a pixel, or straddling two, would be drawn soft.
    const qreal asked = std::max<qreal>(1, std::round(std::min(box.width(), box.height()) * ratio));
    const QString file = fileFor(symbol);
    const qreal pixels = file.isEmpty() ? asked : onDesignGrid(file, asked, ratio);
    const QPixmap icon = pixmap(symbol, pixels / ratio, color, ratio);
    if (icon.isNull())
        return;
    const qreal side = pixels / ratio;
    const QPointF topLeft(std::round((box.center().x() - side / 2) * ratio) / ratio,
                          std::round((box.center().y() - side / 2) * ratio) / ratio);
    painter.drawPixmap(QRectF(topLeft, QSizeF(side, side)), icon, QRectF(icon.rect()));
}
