#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The few characters the tray pictures write (digits, ".", "k", "–" and the
// capitals of their tags), as strokes of our own on a 10-unit cap height,
// drawn with a round pen. The pictures are redrawn as rates change all day,
// and writing them in a system font would load the font database, its
// rasteriser and shaper with their caches into an otherwise text-free tray;
// this draws from paths built once. Digits share one advance, so numbers
// keep still as they change. Other characters leave a blank. Pure functions.
class TrayLettering {
public:
    struct Style {
        qreal capHeight = 5;  // logical pixels, from the baseline to the top of a capital
        qreal weight = 0.2;   // the pen's width as a share of the cap height
        qreal tracking = 0;   // extra space after each character, in logical pixels
    };

    // Whether every character of `text` has strokes here.
    static bool covers(const QString& text);
    // The width `text` takes, from its first ink to its last.
    static qreal width(const QString& text, const Style& style);
    // The largest cap height up to `limit` at which `text` fits `width`.
    static qreal fittedCapHeight(const QString& text, Style style, qreal width, qreal limit);
    // `text` in `box`: left, right or centred across, its capitals centred down.
    static void draw(QPainter& painter, const QString& text, const QRectF& box, Qt::Alignment alignment,
                     const Style& style, const QColor& color);
};
