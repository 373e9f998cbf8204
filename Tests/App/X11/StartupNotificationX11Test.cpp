// The launcher's startup notification under X11: a start with a startup id
// (DESKTOP_STARTUP_ID, as a launcher gives it for StartupNotify=true) ends
// with a "remove:" message on the root window, so no busy cursor is left
// turning, whether the start hands its request to the running instance or
// runs as the tray only.
#include "../AppShellHarness.h"

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

// Another X client that reads the startup messages sent to the root window,
// as a launcher does.
class StartupMessages {
public:
    StartupMessages() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        m_begin = atom("_NET_STARTUP_INFO_BEGIN");
        m_more = atom("_NET_STARTUP_INFO");
        xcb_flush(m_connection);
    }
    ~StartupMessages() { xcb_disconnect(m_connection); }

    // Every whole message read so far.
    QList<QByteArray> read()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                take(*reinterpret_cast<xcb_client_message_event_t*>(event));
            std::free(event);
        }
        return m_messages;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    void take(const xcb_client_message_event_t& event)
    {
        if (event.type != m_begin && event.type != m_more)
            return;
        QByteArray& text = m_partial[event.window];
        if (event.type == m_begin)
            text.clear();
        const QByteArray piece(reinterpret_cast<const char*>(event.data.data8), 20);
        const qsizetype end = piece.indexOf('\0');
        text += piece.left(end < 0 ? 20 : end);
        if (end >= 0)
            m_messages << m_partial.extract(event.window).mapped();
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_begin = XCB_ATOM_NONE;
    xcb_atom_t m_more = XCB_ATOM_NONE;
    std::map<xcb_window_t, QByteArray> m_partial;
    QList<QByteArray> m_messages;
};

struct StartupCase {
    const char* name;
    bool secondStart;  // handed to a running instance; else the start that becomes it, tray only
    QStringList arguments;
};

class StartupNotificationX11 : public ::testing::TestWithParam<StartupCase> {};

}

TEST_P(StartupNotificationX11, AStartWithAStartupIdCompletesItsNotification)
{
    ShellHome home;
    home.home.setEnv("QT_QPA_PLATFORM", QByteArray("xcb"));
    StartupMessages messages;
    const QByteArray id = QByteArray("launcher/vorn/") + GetParam().name + "_TIME1234";
    const QByteArray remove = "remove: ID=" + id;
    std::optional<Vorn> running;
    if (GetParam().secondStart) {
        running.emplace();
        ASSERT_GT(running->runningServer(), 0) << running->log().toStdString();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromUtf8(id));
        QProcess later;
        later.setProcessEnvironment(environment);
        later.start(kBin + QStringLiteral("vorn"), GetParam().arguments);
        ASSERT_TRUE(later.waitForFinished(40000));
        ASSERT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    } else {
        home.home.setEnv("DESKTOP_STARTUP_ID", id);
        running.emplace(GetParam().arguments);
        ASSERT_GT(running->runningServer(), 0) << running->log().toStdString();
    }
    EXPECT_TRUE(waitUntil([&] { return messages.read().contains(remove); }, 15s))
        << "no \"" << remove.toStdString() << "\"; read: " << messages.read().join(" | ").toStdString()
        << running->log().toStdString();
    EXPECT_EQ(running->exitAfter(SIGTERM), 143);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StartupNotificationX11,
    ::testing::Values(StartupCase {"SecondStartThatBringsTheMainWindow", true, {QStringLiteral("vornapp://main")}},
                      StartupCase {"SecondStartThatOpensNoWindow", true, {QStringLiteral("vornapp://elsewhere")}},
                      StartupCase {"TrayOnlyStart", false, {}}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });
