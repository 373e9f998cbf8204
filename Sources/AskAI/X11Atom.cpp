/*
 * Looks up or creates an atom by name, waiting one round trip to the X server.
 */
#include "AskAI/X11Atom.h"

#include <cstdlib>
#include <cstring>

xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name, bool onlyIfExists)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, onlyIfExists ? 1 : 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    // A failed request gives a null reply, which free() accepts.
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
