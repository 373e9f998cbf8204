#pragma once

#include <xcb/xcb.h>

// The atom named `name` on `connection`, XCB_ATOM_NONE when none comes back;
// with `onlyIfExists` a name that no client has used yet is not created.
xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name, bool onlyIfExists = false);
