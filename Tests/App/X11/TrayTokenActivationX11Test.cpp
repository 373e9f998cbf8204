// A window brought forward from the tray under X11 (GNOME Shell's own session
// through Xwayland, here openbox): the host hands over its token, a launch id
// ending in the click's X time, and the request that raises the window bears
// that time. mutter refuses a request from an application whose time is
// older than the user's last input, and Qt's own time is the last X event
// the application saw, from before a click that went to the shell's bar.
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/X11/X11Input.h"

#include "App/AppDelegate.h"
#include "App/X11/X11Properties.h"
#include "Menubar/StatusNotifierItem.h"

#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Another X client that sees the requests to activate a window sent to the
// root window, as the window manager does, and reads the server's time.
class ActivationRequests {
public:
    ActivationRequests() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &rootMask);
        m_clock = xcb_generate_id(m_connection);
        const uint32_t clockMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_clock, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &clockMask);
        m_activeWindow = X11Properties::atom("_NET_ACTIVE_WINDOW");
        xcb_flush(m_connection);
    }
    ~ActivationRequests() { xcb_disconnect(m_connection); }

    // The X server's time now, from a property change of our own.
    std::optional<uint32_t> serverTime()
    {
        const uint32_t value = 0;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_clock, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            &value);
        xcb_flush(m_connection);
        std::optional<uint32_t> time;
        waitUntil([&] {
            read();
            time = std::exchange(m_propertyTime, std::nullopt);
            return time.has_value();
        }, 5s);
        return time;
    }

    // The time of each request to activate `window` read so far.
    QList<uint32_t> requestsFor(uint32_t window)
    {
        read();
        return m_requests.value(window);
    }

private:
    void read()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == m_activeWindow)
                    m_requests[message->window] << message->data.data32[1];
            } else if (type == XCB_PROPERTY_NOTIFY) {
                m_propertyTime = reinterpret_cast<const xcb_property_notify_event_t*>(event)->time;
            }
            std::free(event);
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_clock = 0;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    std::optional<uint32_t> m_propertyTime;
    QHash<uint32_t, QList<uint32_t>> m_requests;
};

bool iconic(uint32_t window)
{
    const std::vector<uint32_t> state = X11Properties::property32(window, "WM_STATE");
    return !state.empty() && state.front() == 3;
}

}

TEST(TrayTokenActivationX11, TheMinimisedMainWindowComesForwardAsOfTheHostsClick)
{
    TempHome home;
    AppDelegate delegate;
    delegate.setExit([](int) {});
    delegate.applicationWillFinishLaunching();
    QCoreApplication::processEvents();
    delegate.presentAppView();
    QWidget* window = delegate.mainWindow();
    ASSERT_NE(window, nullptr);
    const auto id = static_cast<uint32_t>(window->winId());
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, 10s));
    window->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return iconic(id); }, 10s));

    ActivationRequests requests;
    const std::optional<uint32_t> click = requests.serverTime();
    ASSERT_TRUE(click);
    // What the host sends before the click's call, then what Settings… does.
    StatusNotifierItem item(TrayItemIdentity {QStringLiteral("vorn"), QStringLiteral("Vorn"), true}, nullptr);
    item.ProvideXdgActivationToken(QStringLiteral("gnome-shell/Vorn/15540-2-vm_TIME%1").arg(*click));
    delegate.presentAppView();

    QList<uint32_t> times;
    ASSERT_TRUE(waitUntil([&] { return !(times = requests.requestsFor(id)).isEmpty(); }, 10s))
        << "the window was never asked to come forward";
    for (const uint32_t time : times)
        EXPECT_GE(time, *click) << "a request older than the click, which mutter refuses";
    EXPECT_TRUE(waitUntil([&] { return focusedWindow() == id; }, 10s)) << "the window has no keyboard";
    delegate.applicationWillTerminate(1s);
}
