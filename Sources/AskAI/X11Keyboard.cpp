/*
 * Reaches the X server through Qt's own connection and translates between key codes and keysyms
 * with one table built on first use. Without an X connection the connection, root window and key
 * lookups give null, 0 or nothing, so callers test the result.
 */
#include "AskAI/X11Keyboard.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace {

struct SymbolsDeleter {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

// Read once per process: the tables follow the layout the session had at the first shortcut.
xcb_key_symbols_t* symbols()
{
    // Initialised once: a null from a first call without a connection stays for the whole process.
    static const std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter> table(
        X11Keyboard::connection() ? xcb_key_symbols_alloc(X11Keyboard::connection()) : nullptr);
    return table.get();
}

}

xcb_connection_t* X11Keyboard::connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool X11Keyboard::isWaylandSession()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

quint32 X11Keyboard::rootWindow()
{
    xcb_connection_t* x = connection();
    return x ? xcb_setup_roots_iterator(xcb_get_setup(x)).data->root : 0;
}

int X11Keyboard::screenNumber()
{
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // The null name makes xcb read DISPLAY: ":0.1" yields screen 1, ":0" yields 0.
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    return screen;
}

std::optional<quint32> X11Keyboard::keysymOf(quint32 keycode)
{
    xcb_key_symbols_t* table = symbols();
    // Column 0 is the unshifted symbol; a keysym of 0 means the key has none.
    const xcb_keysym_t keysym = table ? xcb_key_symbols_get_keysym(table, xcb_keycode_t(keycode), 0) : 0;
    return keysym ? std::optional<quint32>(keysym) : std::nullopt;
}

std::optional<quint32> X11Keyboard::keycodeOf(quint32 keysym)
{
    xcb_key_symbols_t* table = symbols();
    xcb_keycode_t* codes = table ? xcb_key_symbols_get_keycode(table, keysym) : nullptr;
    if (!codes)
        return std::nullopt;
    // The list is allocated by xcb and ends with 0, so a zero first entry means that it is empty.
    const xcb_keycode_t first = codes[0];
    std::free(codes);
    return first ? std::optional<quint32>(first) : std::nullopt;
}
