#include "Menubar/XEmbedTrayColors.h"

#include "AskAI/X11Atom.h"
#include "AskAI/X11EventMask.h"
#include "AskAI/X11Keyboard.h"
#include "AskAI/X11Reply.h"
#include "Theme/VORNTheme.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>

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
    // Only where the application itself runs on X.
    if (!X11Keyboard::connection())
        return;
    int screen = 0;
    m_connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    m_root = screens.rem > 0 ? screens.data->root : X11Keyboard::rootWindow();
    m_selection = x11Atom(m_connection, ("_NET_SYSTEM_TRAY_S" + QByteArray::number(screen)).constData());
    m_colours = x11Atom(m_connection, "_NET_SYSTEM_TRAY_COLORS");
    m_manager = x11Atom(m_connection, "MANAGER");
    // A new tray's MANAGER message goes to the root window's structure listeners.
    x11SelectMoreEvents(m_connection, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &XEmbedTrayColors::handleEvents);
    followOwner();
    readColours();
    // The replies above may have queued events that no longer wake the notifier.
    handleEvents();
}

XEmbedTrayColors::~XEmbedTrayColors()
{
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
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
    X11Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
    m_owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    // Selected before the colours are read: a change made after the reading is reported.
    if (m_owner != XCB_WINDOW_NONE)
        x11SelectMoreEvents(m_connection, m_owner, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

void XEmbedTrayColors::readColours()
{
    std::optional<QColor> foreground;
    if (m_connection && m_owner != XCB_WINDOW_NONE) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, m_owner, m_colours, XCB_ATOM_CARDINAL, 0, kForegroundChannels);
        X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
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

void XEmbedTrayColors::handleEvents()
{
    // Handling an event waits for replies, which may queue further events: all are taken here.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
}

void XEmbedTrayColors::handle(const xcb_generic_event_t* event)
{
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* manager = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (manager->type == m_manager && manager->data.data32[1] == m_selection) {
            followOwner();
            readColours();
            emit trayAnnounced();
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
}
