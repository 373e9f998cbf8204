/*
 * Sends window requests over the application's X connection and reads properties that a window
 * manager publishes. The functions that change something flush at the end, because xcb only queues
 * requests until then; the readers wait for a reply, which X11Reply frees on every return path.
 * Focus and stacking changes go as client messages to the root window, so the window manager
 * decides whether to carry them out.
 */
#include "AskAI/X11PanelWindow.h"

#include "AskAI/X11Atom.h"
#include "AskAI/X11Keyboard.h"
#include "AskAI/X11Reply.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace X11PanelWindow {

namespace {

// A request about `window` to the window manager, sent as the user's (source 2, not the application's own wish).
void askWindowManager(xcb_connection_t* connection, xcb_window_t window, const char* request, quint32 first,
                      quint32 second)
{
    // Zeroed first, so the two data words not set below go out as 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x11Atom(connection, request);
    message.data.data32[0] = 2;
    message.data.data32[1] = first;
    message.data.data32[2] = second;
    // A window manager selects these substructure events on the root, so the message reaches it
    // there and not the window named inside.
    xcb_send_event(connection, 0, X11Keyboard::rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Looks for the property that a standards-following window manager keeps on the root. A window id
// takes 4 bytes, so a shorter value counts as no window manager.
bool windowManagerRunning(xcb_connection_t* connection)
{
    const xcb_window_t root = X11Keyboard::rootWindow();
    const xcb_atom_t check = x11Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

}

void joinAllWorkspaces(quint32 window)
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection || !window)
        return;
    const quint32 allDesktops = 0xFFFFFFFF;
    // Written straight to the property, which a window manager reads when the window maps; for a
    // mapped window it expects a client message instead.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, x11Atom(connection, "_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(connection);
}

bool isOnAllWorkspaces(quint32 window)
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection || !window)
        return false;
    // The length 1 counts 32-bit units. A window without the property still gets a reply, of
    // length 0, hence the size test before the value is read.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, x11Atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1);
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    return reply && xcb_get_property_value_length(reply.get()) >= 4 &&
           *static_cast<const quint32*>(xcb_get_property_value(reply.get())) == 0xFFFFFFFF;
}

void takeFocus(quint32 window, quint32 time)
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection || !window)
        return;
    if (!windowManagerRunning(connection)) {
        // The X server refuses the focus to a window that is not viewable, so the window must be
        // mapped by now.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, time ? time : XCB_CURRENT_TIME);
        xcb_flush(connection);
        return;
    }
    // Asked as the shortcut's own request: its time is newer than the focused window's last input.
    askWindowManager(connection, window, "_NET_ACTIVE_WINDOW", time ? time : XCB_CURRENT_TIME, XCB_WINDOW_NONE);
}

QList<quint32> stackingOrder()
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection)
        return {};
    // At most 4096 window ids, which is 16384 bytes, are fetched.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, X11Keyboard::rootWindow(), x11Atom(connection, "_NET_CLIENT_LIST_STACKING"),
                         XCB_ATOM_WINDOW, 0, 4096);
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    // A missing property has format 0, so it ends here as an empty list.
    if (!reply || reply->format != 32)
        return {};
    const auto* windows = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes are 3 windows.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return QList<quint32>(windows, windows + count);
}

void restack(quint32 window, quint32 sibling, bool above)
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection || !window || !sibling)
        return;
    // The sibling travels in the first free data word and the stacking mode in the second.
    askWindowManager(connection, window, "_NET_RESTACK_WINDOW", sibling,
                     above ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW);
}

}
