#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Symbols by the names the interface uses ("chevron.right", "checkmark", ...),
// drawn from the bundled icon set in one colour. The table from names to icon
// files is symbols.tsv, compiled into the resources with the icons.
class SymbolIcon {
public:
    // The icon file behind a symbol name, empty for an unknown name.
    static QString fileFor(const QString& symbol);
    // The symbol at `points` size (square), recoloured to `color`, for a device
    // pixel ratio; a null pixmap for an unknown name.
    static QPixmap pixmap(const QString& symbol, qreal points, const QColor& color, qreal devicePixelRatio);
    // Draws the symbol centred in `box` (its shorter side is the symbol's size),
    // rendered for the pixel ratio of the device painted on, so it stays sharp
    // on HiDPI screens and in HiDPI grabs; a size within a point of a whole
    // multiple of the icon's own grid takes that multiple. The pixmap is cached.
    static void paint(QPainter& painter, const QString& symbol, const QRectF& box, const QColor& color);
};
