#include "Widgets/WindowPlacement.h"

#include "Shared/DesktopSession.h"

#include <QEvent>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

constexpr int kTickMs = 50;
constexpr int kTicks = 40;  // two seconds for the window manager to frame the window
// A busy window manager may still apply the size and place asked before the
// fit: the frame is watched a second longer and fitted again until it is inside.
constexpr int kSettleTicks = 20;
// A Wayland compositor's decoration is never known to Qt, and the window
// cannot place itself: room is left for a title bar both above and below the
// content, since a compositor may centre the content alone (sway centres it
// and puts its 25-pixel title bar above). The same goes for an X11 window
// through Xwayland when the compositor is also the X window manager.
constexpr int kWaylandDecorationHeight = 60;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QPoint centred(const QRect& area, const QSize& outer)
{
    return {area.left() + std::max(0, (area.width() - outer.width()) / 2),
            area.top() + std::max(0, (area.height() - outer.height()) / 2)};
}

}

void WindowPlacement::follow(QWidget* window, Start start)
{
    new WindowPlacement(window, start);
}

WindowPlacement::WindowPlacement(QWidget* window, Start start)
    : QObject(window)
    , m_window(window)
    , m_centreNext(start == Start::centred)
    , m_ownMinimumHeight(window->minimumHeight())
    , m_fixedHeight(window->minimumHeight() == window->maximumHeight())
    , m_appliedMinimumHeight(window->minimumHeight())
{
    m_ticks.setInterval(kTickMs);
    connect(&m_ticks, &QTimer::timeout, this, &WindowPlacement::check);
    window->installEventFilter(this);
    if (window->isVisible())
        startFollowing();
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Show)
        startFollowing();
    else if (event->type() == QEvent::Resize && grewWithItsContent(*static_cast<QResizeEvent*>(event)))
        startFollowing();  // a sheet that turns into a taller state may now reach past the screen
    return false;
}

bool WindowPlacement::grewWithItsContent(const QResizeEvent& event) const
{
    // Only a window at its least height grew because its content asks for
    // more; a window the user made taller is left where the user put it.
    return m_window->isVisible() && !m_ticks.isActive() && event.oldSize().isValid()
        && event.size().height() > event.oldSize().height() && m_window->height() <= m_window->minimumHeight();
}

void WindowPlacement::startFollowing()
{
    if (m_window->isMinimized())
        return;
    m_ticksLeft = kTicks;
    m_settleTicksLeft = kSettleTicks;
    m_fitted = false;
    watchScreen();
    // A Wayland compositor places a window once, when it first maps: the size
    // must fit before then (the show event comes before the window is mapped).
    if (frameIsUnknown()) {
        fit();
        m_fitted = true;
    } else if (m_centreNext && m_window->screen()) {
        // The window manager maps it where asked; the frame, once known,
        // centres it exactly.
        m_window->move(centred(m_window->screen()->availableGeometry(), m_window->size()));
    }
    m_ticks.start();
}

bool WindowPlacement::frameIsUnknown() const
{
    return onWayland() || (DesktopSession::isXwayland() && m_window->frameGeometry() == m_window->geometry());
}

void WindowPlacement::check()
{
    const bool framed = frameIsUnknown() || m_window->frameGeometry() != m_window->geometry();
    if (!framed && --m_ticksLeft > 0)
        return;
    if (framed && m_fitted && isInside()) {
        m_ticks.stop();
        return;
    }
    fit();
    m_fitted = true;
    if (!framed || --m_settleTicksLeft <= 0)
        m_ticks.stop();
}

bool WindowPlacement::isInside() const
{
    return !m_window->screen() || m_window->screen()->availableGeometry().contains(frame());
}

QRect WindowPlacement::frame() const
{
    if (frameIsUnknown())
        return m_window->geometry().adjusted(0, 0, 0, kWaylandDecorationHeight);
    return m_window->frameGeometry();
}

void WindowPlacement::adoptOwnLimits()
{
    if (m_window->minimumHeight() == m_appliedMinimumHeight)
        return;
    m_ownMinimumHeight = m_window->minimumHeight();
    m_fixedHeight = m_window->minimumHeight() == m_window->maximumHeight();
}

void WindowPlacement::fit()
{
    if (!m_window->isVisible() || m_window->isMinimized() || !m_window->screen())
        return;
    const QRect available = m_window->screen()->availableGeometry();
    const QRect frame = this->frame();
    const QSize extra = frame.size() - m_window->geometry().size();
    adoptOwnLimits();
    const int minimumHeight = std::min(m_ownMinimumHeight, available.height() - extra.height());
    m_window->setMinimumHeight(minimumHeight);
    // A window of fixed height stays fixed: made resizable, it would gain
    // the window manager's resize handle and with it a taller frame.
    if (m_fixedHeight)
        m_window->setMaximumHeight(minimumHeight);
    m_appliedMinimumHeight = minimumHeight;
    watchScreen();
    const QSize fitting(std::min(m_window->width(), std::max(available.width() - extra.width(), m_window->minimumWidth())),
                        std::min(m_window->height(), std::max(available.height() - extra.height(), m_window->minimumHeight())));
    if (fitting != m_window->size()) {
        // The size to come back to when the screen grows, unless it is
        // already one a fit gave.
        if (m_window->size() != m_fittedSize)
            m_ownSize = m_window->size();
        m_fittedSize = fitting;
        m_window->resize(fitting);
    }
    const QSize outer = fitting + extra;
    const QPoint inside = std::exchange(m_centreNext, false)
        ? centred(available, outer)
        : QPoint(std::clamp(frame.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())),
                 std::clamp(frame.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
    if (inside != frame.topLeft())
        m_window->move(inside);  // a window's position is its frame's
}

void WindowPlacement::watchScreen()
{
    QScreen* screen = m_window->screen();
    if (screen == m_screen)
        return;
    disconnect(m_screenWatch);
    m_screen = screen;
    if (screen)
        m_screenWatch = connect(screen, &QScreen::availableGeometryChanged, this, &WindowPlacement::availableAreaChanged);
}

void WindowPlacement::availableAreaChanged()
{
    if (!m_window->isVisible() || m_window->isMinimized())
        return;
    if (m_ownSize.isValid() && m_window->size() == m_fittedSize)
        restoreOwnSize();
    fit();
}

void WindowPlacement::restoreOwnSize()
{
    adoptOwnLimits();
    m_window->setMinimumHeight(m_ownMinimumHeight);
    if (m_fixedHeight)
        m_window->setMaximumHeight(m_ownMinimumHeight);
    m_appliedMinimumHeight = m_ownMinimumHeight;
    m_window->resize(m_ownSize);
    m_ownSize = QSize();
    m_fittedSize = QSize();
}
