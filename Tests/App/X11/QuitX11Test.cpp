// Quitting the built application under a real window manager while its server
// ignores SIGTERM: the main window leaves the screen at once, not after the
// bounded wait for the server.
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "AskAI/X11Keyboard.h"
#include "App/X11/X11Properties.h"
#include "Shared/AtomicFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace std::chrono_literals;

namespace {

const QString kVorn = QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn");

using X11Properties::atom;
using X11Properties::property32;

// The window the window manager manages for process `pid`, if any.
uint32_t managedWindowOf(qint64 pid)
{
    // The process ID must be the property's only value, so a client with no _NET_WM_PID is passed
    // over. With several windows of one process, the first in the list is taken.
    for (const uint32_t client : property32(X11Keyboard::rootWindow(), "_NET_CLIENT_LIST"))
        if (property32(client, "_NET_WM_PID") == std::vector<uint32_t> {static_cast<uint32_t>(pid)})
            return client;
    // Zero is never a valid X window ID, so the caller can wait on `!= 0`.
    return 0;
}

bool viewable(uint32_t window)
{
    xcb_connection_t* x = X11Keyboard::connection();
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
    // A null reply, as for a window already destroyed, counts as not shown, so the wait after the
    // quit ends whether the window was unmapped or destroyed. Viewable also needs every ancestor
    // mapped, so hiding the window manager's frame is enough.
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    // The caller owns an xcb reply, and freeing null does nothing.
    std::free(reply);
    return shown;
}

}

TEST(QuitX11, TheMainWindowLeavesTheScreenBeforeTheServerIsReaped)
{
    TempHome home;
    const QString support = QDir(home.dataHome()).filePath(QStringLiteral("Vorn"));
    QDir().mkpath(support);
    // Written before the start, so that no shell-path question stands in the main window's place.
    AtomicFile::write(QDir(support).filePath(QStringLiteral("cli-path-prefs.json")), R"({"suppressShellPathPrompt":true})");
    const QString base = home.file(QStringLiteral("base"));
    QDir().mkpath(base);
    const QJsonObject server {{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), freeLoopbackPort()}};
    AtomicFile::write(QDir(base).filePath(QStringLiteral("settings.json")),
                      QJsonDocument(QJsonObject {{QStringLiteral("server"), server}}).toJson());
    home.setEnv("VORN_BASE_PATH", QFile::encodeName(base));
    home.setEnv("VORN_DEV_IGNORE_SIGTERM", QByteArray("1"));
    home.setEnv("QT_QPA_PLATFORM", QByteArray("xcb"));

    QProcess vorn;
    vorn.setProcessChannelMode(QProcess::SeparateChannels);
    vorn.start(kVorn, {});
    QString log;
    const auto logged = [&](const char* text) {
        // Each read drains the channel, so the text is gathered in `log`: a line that arrives in
        // two pieces is still found.
        log += QString::fromUtf8(vorn.readAllStandardError());
        return log.contains(QLatin1String(text));
    };
    ASSERT_TRUE(waitUntil([&] { return logged("Vorn: server running"); }, 30s)) << log.toStdString();
    ASSERT_EQ(QProcess::execute(kVorn, {}), 0);  // the main window comes forward
    uint32_t window = 0;
    // The ID is kept because the checks after the quit must follow this same window.
    ASSERT_TRUE(waitUntil([&] { return (window = managedWindowOf(vorn.processId())) != 0 && viewable(window); }, 15s))
        << log.toStdString();

    ASSERT_EQ(QProcess::execute(kVorn, {QStringLiteral("--quit")}), 0);
    QElapsedTimer sinceQuit;
    // The clock starts once the `--quit` process has ended, so its own running time is not
    // counted.
    sinceQuit.start();
    ASSERT_TRUE(waitUntil([&] { return !viewable(window); }, 5s)) << "the window stayed on screen";
    EXPECT_LT(sinceQuit.elapsed(), 2000);
    // A process that ends takes its windows with it; still running shows that the application hid
    // this one itself.
    EXPECT_EQ(vorn.state(), QProcess::Running) << "the window went only with the process";

    // The server ignores SIGTERM: the bounded sequence kills it at its limit.
    ASSERT_TRUE(vorn.waitForFinished(20000));
    EXPECT_EQ(vorn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vorn.exitCode(), 0);
    // Same clock as the 2000 ms limit above: when both hold, at least three seconds lie between
    // the window going and the process ending.
    EXPECT_GE(sinceQuit.elapsed(), 5000) << "the server did not hold the quit up: the test shows nothing\n"
                                         << (log + QString::fromUtf8(vorn.readAllStandardError())).toStdString();
}
