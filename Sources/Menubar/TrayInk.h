#pragma once

#include "Menubar/TrayShade.h"

#include <QColor>
#include <QImage>

// The ink of every picture the tray puts on a panel. Where the tray tells its
// colours (an XEmbed tray that publishes them) the pictures are drawn plainly
// in white on a dark panel and in black on a light one (on()). Elsewhere
// nothing tells the panel's shade: hosts take plain pixels (no template or
// symbolic colouring over the StatusNotifier bus) and panels are light or
// dark whatever the application's own appearance (a dark top bar over a light
// desktop is common), so the pictures are drawn in a light ink and given a
// thin dark edge: light strokes read on a dark panel, their edges on a light one.
class TrayInk {
public:
    static QColor color(qreal opacity = 1);
    // The ink for a panel of a known shade: white on a dark one, black on a light one.
    static QColor on(TrayShade shade, qreal opacity = 1);
    // The ink of a solid area that must read as solid on any panel (a bar's
    // level, the lettering at one pixel per point): a mid grey that stands
    // out by more than 3:1 from dark panels from black to #2B2B2B and from
    // light ones from #E6E6E6 to white, where the light ink's edge alone
    // would outline a light level on a light panel and the eye reads the
    // track instead.
    static QColor solid();
    // A faint guide (a bar's empty track): seen on either panel, but under
    // 3:1 on both, so it never reads as a level.
    static QColor guide();
    // `picture` (drawn in color()) with a dark edge about one point wide around every stroke.
    static QImage edged(const QImage& picture);
    // Lettering: edged() where a stroke is two or more pixels wide, a dark
    // shadow of the same shape where it is about one.
    static QImage lettered(const QImage& picture);
};
