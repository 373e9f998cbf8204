#pragma once

#include <xcb/xcb.h>

// Adds `mask` to the events this connection selects on `window`, keeping
// those already selected there (Qt's own, on the same connection).
void x11SelectMoreEvents(xcb_connection_t* connection, xcb_window_t window, uint32_t mask);
