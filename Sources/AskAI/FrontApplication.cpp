/*
 * Asks the X server which window is active, then finds a name for it in two ways: the window's
 * process id looked up under /proc, and the window's class if that gives nothing. The raw property
 * bytes go through small decoders that turn missing or short data into zero or an empty result, so
 * a gap in one source leads on to the next. Nothing is cached; a call reads the properties again.
 */
#include "AskAI/FrontApplication.h"

#include "AskAI/X11Atom.h"
#include "AskAI/X11Keyboard.h"
#include "AskAI/X11Reply.h"

#include <QByteArray>
#include <QFile>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The raw value of a window property, empty when it is missing.
QByteArray property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    if (name == XCB_ATOM_NONE)
        return {};
    // The length is counted in 32-bit units, so 256 allows up to 1024 bytes; a longer value
    // arrives cut off.
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, name, type, 0, 256);
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

quint32 firstCardinal(const QByteArray& value)
{
    // Too few bytes leave 0, which name() takes as no window and processName() as no process. The
    // copy needs no alignment of the source bytes.
    quint32 number = 0;
    if (value.size() >= int(sizeof(number)))
        std::memcpy(&number, value.constData(), sizeof(number));
    return number;
}

std::optional<QString> processName(quint32 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (pid == 0 || !comm.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The kernel ends comm with a newline, which must go before the test for an empty name.
    const QString name = QString::fromUtf8(comm.readAll()).trimmed();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

// WM_CLASS holds the instance and the class, each ending in a zero byte.
std::optional<QString> windowClass(const QByteArray& value)
{
    // "code\0Code\0" splits into "code", "Code" and an empty tail, so "Code" is taken; with no
    // class part the instance is used. value() gives an empty array past the end, so an empty
    // property is no error.
    const QList<QByteArray> parts = value.split('\0');
    const QString name = QString::fromUtf8(parts.value(1).isEmpty() ? parts.value(0) : parts.value(1));
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

}

namespace FrontApplication {

std::optional<QString> name()
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection || X11Keyboard::isWaylandSession())
        return std::nullopt;
    const QByteArray active =
        property(connection, X11Keyboard::rootWindow(), x11Atom(connection, "_NET_ACTIVE_WINDOW", true), XCB_ATOM_WINDOW);
    const xcb_window_t window = firstCardinal(active);
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    const quint32 pid = firstCardinal(property(connection, window, x11Atom(connection, "_NET_WM_PID", true), XCB_ATOM_CARDINAL));
    if (std::optional<QString> process = processName(pid))
        return process;
    return windowClass(property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING));
}

}
