#pragma once

// Reading what the window manager made of our windows, on the test's own X
// connection: atoms, 32-bit properties and where a window sits on the root.
#include "AskAI/X11Keyboard.h"

#include <QRect>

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

}
