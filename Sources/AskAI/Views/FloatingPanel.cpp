/*
 * Controls how one top-level window appears on the desktop: it maps the window and hands it the
 * keyboard, fades its opacity and follows the X11 compositor as it comes and goes. One flag holds
 * whether translucency is blended, another whether fades are animated, and a compositor change
 * recomputes both. A fade's completion runs from the event loop whether the fade was animated or
 * set at once. The static functions convert Qt's y-down screens and pointer to the y-up form and
 * paint the edge.
 */
#include "AskAI/Views/FloatingPanel.h"

#include "AskAI/GlobalHotKey.h"
#include "AskAI/CompositorWatch.h"
#include "AskAI/X11PanelWindow.h"
#include "Theme/ContinuousShape.h"
#include "Theme/VORNThemeBinder.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// A prefix test, as Qt also has Wayland platform plugins with longer names such as "wayland-egl".
bool platformHasWindowOpacity()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}

FloatingPanel::FloatingPanel(QWidget& owner, int fadeMilliseconds, std::function<void(bool)> drawOpaque)
    : window(owner)
    , opaque(std::move(drawOpaque))
    , duration(fadeMilliseconds)
    // Only X desktops are asked; other platforms draw translucency themselves.
    , compositor(QGuiApplication::platformName() != QLatin1String("xcb") || CompositorWatch::instance().isRunning())
    , animates(compositor && platformHasWindowOpacity())
{
    // Always a window with an alpha channel, so a compositor that starts later
    // blends it; without one the content covers every pixel itself.
    window.setAttribute(Qt::WA_TranslucentBackground);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QObject::connect(&CompositorWatch::instance(), &CompositorWatch::runningChanged, &window,
                         [this](bool running) { setCompositing(running); });
}

void FloatingPanel::setCompositing(bool running)
{
    compositor = running;
    // Recomputed from scratch, so a value given to setAnimatesFades() lasts only until the
    // compositor next starts or stops.
    animates = running && platformHasWindowOpacity();
    if (!running)
        setOpacity(1.0);
    // Runs after both flags are set, so a callback that reads compositing() gets the new state.
    if (opaque)
        opaque(!running);
    window.update();
}

void FloatingPanel::present()
{
    // winId() forces the native window into being while it is still unmapped, so
    // joinAllWorkspaces() has a real id to work on before show().
    if (!window.isVisible()) {
        window.winId();
        X11PanelWindow::joinAllWorkspaces(quint32(window.winId()));
    }
    window.show();
    window.raise();
    window.activateWindow();
    X11PanelWindow::takeFocus(quint32(window.winId()), GlobalHotKey::lastPressTime());
}

void FloatingPanel::setOpacity(double opacity)
{
    if (platformHasWindowOpacity())
        window.setWindowOpacity(opacity);
}

void FloatingPanel::fade(double to, std::function<void()> completion)
{
    // Ends the earlier fade first, so that two animations never drive the same property.
    stopFade();
    if (!animates) {
        setOpacity(to);
        // The zero timer lets fade() return before the completion runs. With the window as
        // context, the call is dropped if the window is destroyed first.
        if (completion)
            QTimer::singleShot(0, &window, std::move(completion));
        return;
    }
    animation = new QPropertyAnimation(&window, "windowOpacity", &window);
    animation->setDuration(duration);
    // No start value is set, so Qt begins at the current opacity and a fade reversed halfway does
    // not jump.
    animation->setEndValue(to);
    if (completion)
        QObject::connect(animation, &QPropertyAnimation::finished, &window, std::move(completion), Qt::QueuedConnection);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FloatingPanel::stopFade()
{
    if (animation)
        animation->stop();
}

// The animation deletes itself once stopped and the QPointer then reads null, hence the test
// before asking for its state.
bool FloatingPanel::isFading() const { return animation && animation->state() == QAbstractAnimation::Running; }

double FloatingPanel::primaryHeight()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

FloatingPanel::Desktop FloatingPanel::desktop()
{
    Desktop found;
    found.primaryHeight = primaryHeight();
    const QList<QScreen*> all = QGuiApplication::screens();
    for (const QScreen* screen : all)
        found.screens.append({AskAIPanelGeometry::fromQt(screen->geometry(), found.primaryHeight),
                              AskAIPanelGeometry::fromQt(screen->availableGeometry(), found.primaryHeight)});
    found.mainIndex = all.indexOf(QGuiApplication::primaryScreen());
    const QPoint pointer = QCursor::pos();
    // Flips y about the primary screen's height: at 1080, a pointer 200 below the top becomes 880
    // above the bottom.
    found.pointer = QPointF(pointer.x(), found.primaryHeight - pointer.y());
    return found;
}

void FloatingPanel::paintEdge(QPainter& painter, const QRectF& rect, qreal cornerRadius)
{
    // In both appearances, the separator at 60 %, half a point wide.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor line = vornTheme().separator;
    line.setAlphaF(line.alphaF() * 0.6f);
    painter.setPen(QPen(line, 0.5));
    painter.setBrush(Qt::NoBrush);
    // The inset of half the pen's width keeps the whole line inside `rect`. The radius shrinks by
    // the same 0.25 and stops at 0 for square corners.
    painter.drawPath(continuousRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), std::max<qreal>(0, cornerRadius - 0.25)));
    painter.restore();
}
