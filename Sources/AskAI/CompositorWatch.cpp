#include "AskAI/CompositorWatch.h"

#include "AskAI/X11Atom.h"
#include "AskAI/X11Keyboard.h"
#include "AskAI/X11Reply.h"

#include <QByteArray>
#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// XFixes' first event code on this connection, or -1 without the extension.
int xfixesFirstEvent(xcb_connection_t* connection)
{
    static const char name[] = "XFIXES";
    X11Reply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr));
    return reply && reply->present ? reply->first_event : -1;
}

// The head of XFixes' selection-notify event, as the protocol lays it out.
struct SelectionNotify {
    uint8_t responseType;
    uint8_t subtype;
    uint16_t sequence;
    uint32_t window;
    uint32_t owner;
    uint32_t selection;
};

}

CompositorWatch& CompositorWatch::instance()
{
    static CompositorWatch* watch = new CompositorWatch;  // lives as long as the process
    return *watch;
}

CompositorWatch::CompositorWatch()
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection)
        return;
    m_selection = x11Atom(connection, ("_NET_WM_CM_S" + QByteArray::number(X11Keyboard::screenNumber())).constData());
    m_selectionNotify = xfixesFirstEvent(connection);
    m_running = ownerExists();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CompositorWatch::~CompositorWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositorWatch::ownerExists() const
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection)
        return true;
    X11Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

bool CompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_selectionNotify < 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const SelectionNotify*>(message);
    if ((event->responseType & 0x7f) != m_selectionNotify || event->selection != m_selection)
        return false;
    // Asked again rather than read from the event: a closed owner's event names no owner either way.
    const bool running = ownerExists();
    if (running != m_running) {
        m_running = running;
        emit runningChanged(running);
    }
    return false;
}
