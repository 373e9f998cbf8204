/*
 * Claims _NET_WM_CM_S0 for an unmapped 1x1 window on an X connection of its own; closing that
 * connection destroys the window, and the server then drops the ownership.
 */
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>

// Another X client that owns the screen's compositing-manager selection while it lives.
class StandInCompositor {
public:
    StandInCompositor()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t owner = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        static const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        xcb_set_selection_owner(m_connection, owner, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        // xcb buffers requests, and nothing later on this connection waits for a reply, so without
        // the flush the claim could stay unsent.
        xcb_flush(m_connection);
    }
    ~StandInCompositor() { xcb_disconnect(m_connection); }

private:
    xcb_connection_t* m_connection;
};
