#include "App/StartupNotification.h"

#include "AskAI/X11Atom.h"
#include "AskAI/X11Keyboard.h"

#include <xcb/xcb.h>

#include <cstring>

namespace {

// A value with a space, a quote or a backslash goes in quotes, those two escaped.
QByteArray quoted(const QByteArray& value)
{
    if (!value.contains(' ') && !value.contains('"') && !value.contains('\\'))
        return value;
    QByteArray escaped = value;
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + escaped + '"';
}

}

QByteArray StartupNotification::removeMessage(const QString& startupId)
{
    return "remove: ID=" + quoted(startupId.toUtf8());
}

std::optional<quint32> StartupNotification::timeOf(const QString& startupId)
{
    const qsizetype mark = startupId.lastIndexOf(QLatin1String("_TIME"));
    if (mark < 0)
        return std::nullopt;
    bool number = false;
    const quint32 time = startupId.mid(mark + 5).toUInt(&number);
    // 0 is X's CurrentTime, which says nothing of when the user acted.
    return number && time != 0 ? std::optional(time) : std::nullopt;
}

void StartupNotification::activateAt(quint32 window, quint32 time)
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection || window == 0)
        return;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x11Atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1;  // from an application
    event.data.data32[1] = time;
    event.data.data32[2] = XCB_NONE;
    xcb_send_event(connection, 0, X11Keyboard::rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

void StartupNotification::complete(const QString& startupId)
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (startupId.isEmpty() || !connection)
        return;
    const xcb_window_t root = X11Keyboard::rootWindow();
    // The messages name a window of the sender's, made for them alone.
    const xcb_window_t sender = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t begin = x11Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = x11Atom(connection, "_NET_STARTUP_INFO");
    // The text with its terminating NUL, in pieces of 20 bytes: the first
    // of type BEGIN, the rest continuing it.
    const QByteArray text = removeMessage(startupId) + '\0';
    for (qsizetype offset = 0; offset < text.size(); offset += 20) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, text.constData() + offset, size_t(std::min<qsizetype>(20, text.size() - offset)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
    xcb_destroy_window(connection, sender);
    xcb_flush(connection);
}
