/*
 * Widens a window's event mask by reading it, adding bits and writing it back.
 */
#include "AskAI/X11EventMask.h"

#include <cstdlib>

void x11SelectMoreEvents(xcb_connection_t* connection, xcb_window_t window, uint32_t mask)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    // The request replaces the whole mask, so the old bits are sent again.
    const uint32_t selected = (attributes ? attributes->your_event_mask : 0) | mask;
    std::free(attributes);
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &selected);
    xcb_flush(connection);
}
