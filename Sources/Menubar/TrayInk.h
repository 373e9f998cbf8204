#pragma once

#include <QColor>
#include <QImage>

// The ink of every picture the tray puts on a panel. Tray hosts take plain
// pixels (no template or symbolic colouring over the StatusNotifier bus) and
// panels are light or dark whatever the application's own appearance (a dark
// top bar over a light desktop is common), so the pictures are drawn in a
// light ink and given a thin dark edge: light strokes read on a dark panel,
// their edges on a light one.
class TrayInk {
public:
    static QColor color(qreal opacity = 1);
    // `picture` (drawn in color()) with a dark edge about one point wide around every stroke.
    static QImage edged(const QImage& picture);
    // Lettering: edged() where a stroke is two or more pixels wide, a dark
    // shadow of the same shape where it is about one.
    static QImage lettered(const QImage& picture);
};
