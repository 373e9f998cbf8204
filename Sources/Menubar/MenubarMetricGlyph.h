#pragma once

#include "Menubar/TrayShade.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// The pictures that stand in the tray for the metric items and the system
// item. Tray hosts draw square icons and shrink wider ones, so each glyph is
// laid into a square of `side` logical pixels: the rate glyph as its tag over
// a "P" and a "T" row with the rates' numbers, the bar glyph as one bar per
// figure with the figure's initial under it. Panels that draw their icons at
// `smallSide` get a layout of their own, as a shrunk one blurs its one-pixel
// letters: the two rates alone, one over the other, in whole pixels, and the
// bars alone, full height. In the tray's ink (TrayInk:
// white or black where the tray tells its shade, else light with a dark edge,
// readable on any panel; at one pixel per point the whole-pixel characters
// are its mid grey instead), never recoloured by the host; written in the
// tray's own lettering, so no font is ever loaded for them. Each keeps an
// empty device-pixel column at either side, so items set edge to edge do not
// run together. Pure functions.
class MenubarMetricGlyph {
public:
    struct Segment {
        QString tag;
        std::optional<double> fraction;
    };

    static constexpr int side = 22;
    static constexpr int smallSide = 16;
    static constexpr int barLevels = 36;

    static QImage image(const QString& tag, const QString& promptValue, const QString& generationValue,
                        qreal devicePixelRatio = 1, TrayShade shade = TrayShade::unknown, int square = side);
    static QImage barsImage(const QList<Segment>& segments, qreal devicePixelRatio = 1,
                            TrayShade shade = TrayShade::unknown, int square = side);
    // The glyph for a tray icon: drawn for `smallSide` and for `side`, at one
    // pixel per point and, on a screen of more, at its pixel ratio (rounded up).
    static QIcon icon(const std::function<QImage(int square, qreal devicePixelRatio)>& draw);
    // The pixel ratio icon() draws at: the screen's, rounded up.
    static qreal iconPixelRatio();

    // The rate text of the tray: "43tk/s", "12.3ktk/s", "–".
    static QString formatTps(std::optional<double> value);
    // A fraction as one of 37 bar heights (0 to 36), -1 for an unknown fraction.
    static int quantizedBarLevel(std::optional<double> fraction);
    // Changes exactly when the bar glyph would look different: "CPU:18|GPU:-1",
    // followed by "|dark" or "|light" where the shade is known.
    static QString barsSignature(const QList<Segment>& segments, TrayShade shade = TrayShade::unknown);
    // "|dark", "|light", or nothing for an unknown shade: the part of a signature that names the ink.
    static QString shadeSignature(TrayShade shade);
};
