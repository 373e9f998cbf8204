#include "Menubar/XEmbedTrayColors.h"

#include "AskAI/X11Atom.h"
#include "AskAI/X11EventMask.h"
#include "AskAI/X11Keyboard.h"
#include "AskAI/X11Reply.h"
#include "Theme/VORNTheme.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// The property holds foreground, error, warning and success, each as three
// 16-bit channels in a CARDINAL of its own; only the foreground is used.
constexpr int kForegroundChannels = 3;

} // namespace

XEmbedTrayColors& XEmbedTrayColors::shared()
{
    static XEmbedTrayColors* colours = new XEmbedTrayColors;  // lives as long as the process
    return *colours;
}

XEmbedTrayColors::XEmbedTrayColors()
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection)
        return;
    m_selection = x11Atom(connection, ("_NET_SYSTEM_TRAY_S" + QByteArray::number(X11Keyboard::screenNumber())).constData());
    m_colours = x11Atom(connection, "_NET_SYSTEM_TRAY_COLORS");
    m_manager = x11Atom(connection, "MANAGER");
    // A new tray's MANAGER message goes to the root window's structure listeners.
    x11SelectMoreEvents(connection, X11Keyboard::rootWindow(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    QCoreApplication::instance()->installNativeEventFilter(this);
    followOwner();
    readColours();
}

XEmbedTrayColors::~XEmbedTrayColors()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

TrayShade XEmbedTrayColors::shade() const
{
    if (!m_foreground)
        return TrayShade::unknown;
    return contrastRatio(*m_foreground, Qt::black) > contrastRatio(*m_foreground, Qt::white) ? TrayShade::dark
                                                                                             : TrayShade::light;
}

void XEmbedTrayColors::followOwner()
{
    xcb_connection_t* connection = X11Keyboard::connection();
    X11Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr));
    m_owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    if (m_owner != XCB_WINDOW_NONE)
        x11SelectMoreEvents(connection, m_owner, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

void XEmbedTrayColors::readColours()
{
    std::optional<QColor> foreground;
    if (xcb_connection_t* connection = X11Keyboard::connection(); connection && m_owner != XCB_WINDOW_NONE) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection, 0, m_owner, m_colours, XCB_ATOM_CARDINAL, 0, kForegroundChannels);
        X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4 * kForegroundChannels) {
            const auto* channel = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
            foreground = QColor::fromRgba64(quint16(channel[0]), quint16(channel[1]), quint16(channel[2]));
        }
    }
    if (foreground == m_foreground)
        return;
    m_foreground = foreground;
    emit changed();
}

bool XEmbedTrayColors::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* manager = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (manager->type == m_manager && manager->data.data32[1] == m_selection) {
            followOwner();
            readColours();
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->window == m_owner && property->atom == m_colours)
            readColours();
        break;
    }
    case XCB_DESTROY_NOTIFY:
        // The tray went away; a new one announces itself.
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == m_owner) {
            m_owner = XCB_WINDOW_NONE;
            readColours();
        }
        break;
    default: break;
    }
    return false;
}
