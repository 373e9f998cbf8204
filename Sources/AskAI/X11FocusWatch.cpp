#include "AskAI/X11FocusWatch.h"

#include "AskAI/X11Atom.h"
#include "AskAI/X11EventMask.h"
#include "AskAI/X11Keyboard.h"
#include "AskAI/X11Reply.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

xcb_atom_t activeWindowAtom(xcb_connection_t* connection)
{
    return x11Atom(connection, "_NET_ACTIVE_WINDOW");
}

// Focus moving into a child of the window, or events sent only because the
// pointer is over it, say nothing about the window's keyboard.
bool concernsTheWindow(uint8_t detail)
{
    return detail != XCB_NOTIFY_DETAIL_POINTER && detail != XCB_NOTIFY_DETAIL_INFERIOR;
}

// One of this application's windows (only those that exist on the X server
// are asked: a window's id would otherwise create it).
bool isOwnWindow(quint32 window)
{
    const QList<QWindow*> windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [window](QWindow* own) { return own->handle() && quint32(own->winId()) == window; });
}

}

X11FocusWatch::X11FocusWatch(QObject* parent) : QObject(parent) {}

X11FocusWatch::~X11FocusWatch()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11FocusWatch::watch(quint32 window)
{
    m_window = window;
    m_grabbed = false;
    m_awaitingActive = false;
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection || m_installed || !window)
        return;
    m_activeAtom = activeWindowAtom(connection);
    // Root property changes reach this connection, beside what Qt selected there.
    x11SelectMoreEvents(connection, X11Keyboard::rootWindow(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_installed = true;
}

quint32 X11FocusWatch::activeWindow()
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection)
        return 0;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, X11Keyboard::rootWindow(),
                                                              activeWindowAtom(connection), XCB_ATOM_WINDOW, 0, 1);
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

bool X11FocusWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_FOCUS_IN: {
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (focus->event == m_window && concernsTheWindow(focus->detail)) {
            m_grabbed = false;
            m_awaitingActive = false;
        }
        break;
    }
    case XCB_FOCUS_OUT: {
        const auto* focus = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        if (focus->event != m_window || !concernsTheWindow(focus->detail))
            break;
        // A grab holds the keyboard for a while (a window manager's move);
        // the focus comes back with its end.
        if (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_WHILE_GRABBED) {
            m_grabbed = true;
            break;
        }
        m_grabbed = false;
        lostFocus();
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (m_awaitingActive && property->window == X11Keyboard::rootWindow() && property->atom == m_activeAtom)
            activeWindowChanged();
        break;
    }
    default: break;
    }
    return false;
}

void X11FocusWatch::lostFocus()
{
    // The window manager may name the next window a moment after the focus
    // moved; a window of our own keeps the watch on until another
    // application's window (or none) is made active.
    m_awaitingActive = true;
    activeWindowChanged();
}

void X11FocusWatch::activeWindowChanged()
{
    const quint32 active = activeWindow();
    if (active == m_window || (active && isOwnWindow(active)))
        return;
    m_awaitingActive = false;
    emit keyboardLeft();
}
