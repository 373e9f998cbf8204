#pragma once

// Reading what the window manager made of our windows, on the test's own X
// connection: atoms, 32-bit properties and where a window sits on the root.
#include "AskAI/X11Keyboard.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace X11Properties {

inline xcb_atom_t atom(const char* name)
{
    xcb_connection_t* x = X11Keyboard::connection();
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

inline std::vector<uint32_t> property32(uint32_t window, const char* name)
{
    xcb_connection_t* x = X11Keyboard::connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// The window with the frame the window manager put around it (its
// _NET_FRAME_EXTENTS), in root coordinates; empty while it has no frame.
inline QRect framedGeometry(uint32_t window)
{
    const std::vector<uint32_t> extents = property32(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    xcb_connection_t* x = X11Keyboard::connection();
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, window, X11Keyboard::rootWindow(), 0, 0), nullptr);
    QRect framed;
    if (extents.size() == 4 && size && origin)
        framed = QRect(origin->dst_x - int(extents[0]), origin->dst_y - int(extents[2]),
                       size->width + int(extents[0] + extents[1]), size->height + int(extents[2] + extents[3]));
    std::free(size);
    std::free(origin);
    return framed;
}

// A text property (_NET_WM_NAME), as UTF-8.
inline QString text(uint32_t window, const char* name)
{
    xcb_connection_t* x = X11Keyboard::connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    QString value;
    if (reply && reply->format == 8)
        value = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// The windows the window manager lists (its task-bar entries) that belong to
// the process `pid`.
inline std::vector<uint32_t> clientsOf(qint64 pid)
{
    std::vector<uint32_t> clients;
    for (const uint32_t client : property32(X11Keyboard::rootWindow(), "_NET_CLIENT_LIST")) {
        const std::vector<uint32_t> owner = property32(client, "_NET_WM_PID");
        if (!owner.empty() && owner.front() == pid)
            clients.push_back(client);
    }
    return clients;
}

inline QStringList clientTitles(qint64 pid)
{
    QStringList titles;
    for (const uint32_t client : clientsOf(pid))
        titles << text(client, "_NET_WM_NAME");
    return titles;
}

// What the title bar's close button sends.
inline void sendDeleteWindow(uint32_t window)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_connection_t* x = X11Keyboard::connection();
    xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(x);
}

// The first listed window of the process `pid` titled `title`; 0 if none.
inline uint32_t clientTitled(qint64 pid, const QString& title)
{
    for (const uint32_t client : clientsOf(pid))
        if (text(client, "_NET_WM_NAME") == title)
            return client;
    return 0;
}

}
