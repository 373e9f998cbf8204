#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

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
};
