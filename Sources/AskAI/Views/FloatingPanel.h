#pragma once

#include "AskAI/AskAIPanelGeometry.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QtGlobal>

#include <functional>

class QPainter;
class QPropertyAnimation;
class QRectF;
class QWidget;

// What the two floating windows of Ask AI share on this desktop: a frameless
// tool window above the others on every workspace, given the keyboard without
// raising the rest of the application, translucent and rounded where a
// compositor blends it and opaque with square corners where none does (what
// an unblended window leaves clear shows black), following the compositor as
// it starts and stops, with opacity fades only while one draws them and the
// platform has window opacity (Qt's Wayland platform has none).
class FloatingPanel final {
public:
    static constexpr Qt::WindowFlags windowFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

    // The screens and the pointer in the saved y-up form, as placement reads them.
    struct Desktop {
        QList<AskAIPanelGeometry::Screen> screens;
        QPointF pointer;
        qsizetype mainIndex = -1;
        double primaryHeight = 0;  // what converts to and from Qt's y-down form
    };
    static Desktop desktop();
    static double primaryHeight();
    // The hairline inside the rounded edge that both panels draw over their glass.
    static void paintEdge(QPainter& painter, const QRectF& rect, qreal cornerRadius);

    // `window` is the top-level widget made with `windowFlags`; it outlives
    // this helper. `drawOpaque` gets whether the content must now be drawn
    // opaque and square, whenever a compositor starts or stops; before that
    // the content follows `compositing()`.
    FloatingPanel(QWidget& window, int fadeMilliseconds, std::function<void(bool)> drawOpaque);

    bool compositing() const { return compositor; }
    bool animatesFades() const { return animates; }
    void setAnimatesFades(bool fades) { animates = fades; }

    // Maps the window on every workspace (if it is not mapped yet), raises it
    // and gives it the keyboard with the time of the last shortcut press.
    void present();
    // Sets the window's opacity where the platform has one; elsewhere the
    // window stays as it is.
    void setOpacity(double opacity);
    // Animates the opacity to `to`; without fades it is set at once. The
    // completion runs from the event loop, after the opacity has arrived.
    void fade(double to, std::function<void()> completion);
    // A running fade stops where it is, without its completion.
    void stopFade();
    bool isFading() const;

private:
    void setCompositing(bool running);

    QWidget& window;
    std::function<void(bool)> opaque;
    int duration;
    bool compositor;
    bool animates;
    QPointer<QPropertyAnimation> animation;
};
