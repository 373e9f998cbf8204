// The built application on Qt's Wayland platform under a real tiling
// compositor (sway, headless): where its windows land and how they float.
#include "../AppShellHarness.h"

#include "../../Menubar/TrayBus.h"
#include "Support/Wayland/LauncherWindow.h"
#include "Support/Wayland/SwayDesktop.h"

#include <QImage>
#include <QJsonArray>
#include <QRect>

#include <gtest/gtest.h>

#include <optional>

namespace {

QRect rectOf(const QJsonObject& node, const char* key = "rect")
{
    const QJsonObject rect = node.value(QLatin1String(key)).toObject();
    return QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
                 rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt());
}

bool floats(const QJsonObject& window)
{
    return window.value(QLatin1String("type")).toString() == QLatin1String("floating_con");
}

// The window with its title bar, as sway draws it: the node's rect holds the
// content and its borders; the decoration lies above it.
QRect frameOf(const QJsonObject& window)
{
    const QRect content = rectOf(window);
    const QRect decoration = rectOf(window, "deco_rect");
    return content.adjusted(0, -decoration.height(), 0, 0);
}

// vorn on sway's display natively, with the Ask AI assistant on.
class AppOnSway : public ::testing::Test {
protected:
    explicit AppOnSway(const char* resolution = "1600x1000") : sway(resolution) {}

    void SetUp() override
    {
        if (!sway.unavailable().isEmpty())
            GTEST_SKIP() << sway.unavailable().toStdString();
        const QString runtime = home.home.file(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        home.home.setEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        home.home.setEnv("DISPLAY", std::nullopt);
        home.home.setEnv("QT_QPA_PLATFORM", QByteArray("wayland"));
        home.home.setEnv("XDG_SESSION_TYPE", QByteArray("wayland"));
        home.home.setEnv("WAYLAND_DISPLAY", QFile::encodeName(sway.socket()));
        if (tray) {
            ASSERT_TRUE(tray->ready()) << "dbus-daemon or the tray watcher did not come up";
            home.home.setEnv("DBUS_SESSION_BUS_ADDRESS", tray->address().toUtf8());
        }
        AtomicFile::write(QDir(home.support()).filePath(QStringLiteral("ask-ai.json")), R"({"enabled":true})");
        vorn.emplace();
        ASSERT_GT(vorn->runningServer(), 0) << vorn->log().toStdString();
    }

    void TearDown() override
    {
        if (vorn) {
            EXPECT_EQ(vorn->exitAfter(SIGTERM), 143) << vorn->log().toStdString();
        }
    }

    std::optional<QJsonObject> waitForWindow(const QString& title)
    {
        std::optional<QJsonObject> found;
        waitUntil([&] { return (found = sway.window(title)).has_value(); }, 20s);
        return found;
    }

    // A screenshot for review, once the window at `where` has drawn itself.
    void screenshot(const QString& name, QPoint where)
    {
        const QString path = QStringLiteral(VORN_APP_RENDER_DIR "/") + name;
        waitUntil([&] {
            const QImage shot = sway.screenshot(path) ? QImage(path) : QImage();
            return !shot.isNull() && shot.pixel(where) != shot.pixel(0, 0);
        }, 10s);
    }

    void startAgain(const QStringList& arguments, const QString& activationToken = {})
    {
        QProcess later;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!activationToken.isEmpty())
            environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), activationToken);
        later.setProcessEnvironment(environment);
        later.start(kBin + QStringLiteral("vorn"), arguments);
        ASSERT_TRUE(later.waitForFinished(40000));
        EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    }

    SwayDesktop sway;
    ShellHome home;
    std::unique_ptr<TrayBus> tray;  // a session bus with a tray, where a test needs one
    std::optional<Vorn> vorn;
};

class AppOnSmallSway : public AppOnSway {
protected:
    AppOnSmallSway() : AppOnSway("1024x600") {}
};

// How the user asks the running application for its main window.
enum class Ask { secondStart, mainLink, traySettings };

struct ActivationCase {
    const char* name;
    Ask ask;
    bool withToken;       // the launcher or the tray host hands one over
    bool otherWorkspace;  // the main window waits on a workspace not in view
};

// The main window is open but a launcher's window has the keyboard (the
// terminal the user types `vorn` in, the launcher, the panel); then the user
// asks for the main window again.
class ActivationOnSway : public AppOnSway, public ::testing::WithParamInterface<ActivationCase> {
protected:
    ActivationOnSway() { tray = std::make_unique<TrayBus>(); }

    std::optional<QJsonObject> mainWindow() { return sway.window(QStringLiteral("Status")); }
    bool focused() { return mainWindow().value_or(QJsonObject()).value(QLatin1String("focused")).toBool(); }
    bool urgent()
    {
        const std::optional<QJsonObject> workspace = sway.workspaceOf(QStringLiteral("Status"));
        return workspace && workspace->value(QLatin1String("urgent")).toBool();
    }
    QString workspaceName()
    {
        return sway.workspaceOf(QStringLiteral("Status")).value_or(QJsonObject()).value(QLatin1String("name")).toString();
    }

    void openTraySettings(const QString& token)
    {
        std::optional<QString> item;
        ASSERT_TRUE(waitUntil([&] {
            for (const QString& service : tray->itemServices())
                if (tray->itemProperty(service, QStringLiteral("Id")).toString() == QLatin1String("vorn"))
                    item = service;
            return item.has_value();
        }, 20s)) << "no tray item registered";
        tray->aboutToShow(*item, 0);
        const std::optional<DBusMenuRow> menu = tray->layout(*item);
        ASSERT_TRUE(menu);
        const DBusMenuRow* settings = menu->find(QStringLiteral("Settings\u2026"));
        ASSERT_TRUE(settings) << menu->lines().join(QLatin1Char('\n')).toStdString();
        if (!token.isEmpty())
            tray->provideActivationToken(*item, token);
        tray->click(*item, settings->id);
    }

    void ask(const QString& token)
    {
        switch (GetParam().ask) {
        case Ask::secondStart:
            return startAgain({}, token);
        case Ask::mainLink:
            return startAgain({QStringLiteral("vornapp://main")}, token);
        case Ask::traySettings:
            return openTraySettings(token);
        }
    }
};

}

TEST_F(AppOnSway, TheAskAIPanelFloatsAtItsOwnSize)
{
    startAgain({QStringLiteral("--ask")});
    const std::optional<QJsonObject> panel = waitForWindow(QStringLiteral("Ask AI"));
    ASSERT_TRUE(panel) << vorn->log().toStdString();
    EXPECT_TRUE(floats(*panel)) << "the panel is tiled: " << QJsonDocument(*panel).toJson().toStdString();
    const QRect rect = rectOf(*panel);
    EXPECT_LT(rect.width(), 1000) << "a half-screen tile, not the panel's own width";
    EXPECT_LT(rect.height(), 400) << "a tile's height, not the panel's own";
    screenshot(QStringLiteral("sway-1600x1000-ask-panel.png"), rect.center());
}

TEST_F(AppOnSmallSway, TheMainWindowsFrameLiesInsideA600PixelOutput)
{
    startAgain({QStringLiteral("vornapp://main")});
    std::optional<QJsonObject> window = waitForWindow(QStringLiteral("Status"));
    ASSERT_TRUE(window) << vorn->log().toStdString();
    const QRect output(0, 0, 1024, 600);
    // The fit comes after the first frame: wait for it, not for a fixed time.
    waitUntil([&] { return (window = sway.window(QStringLiteral("Status"))) && output.contains(frameOf(*window)); }, 10s);
    ASSERT_TRUE(window);
    EXPECT_TRUE(output.contains(frameOf(*window)))
        << "frame " << frameOf(*window).y() << "+" << frameOf(*window).height() << ": "
        << QJsonDocument(*window).toJson().toStdString();
    screenshot(QStringLiteral("sway-1024x600-main-window.png"), frameOf(*window).center());
}

TEST_P(ActivationOnSway, TheMainWindowComesForwardOrAsksForAttention)
{
    ASSERT_TRUE(sway.addKeyboard()) << "wtype did not start";
    startAgain({QStringLiteral("vornapp://main")});
    ASSERT_TRUE(waitForWindow(QStringLiteral("Status"))) << vorn->log().toStdString();
    LauncherWindow launcher(sway, QStringLiteral("Launcher"));
    ASSERT_TRUE(launcher.ready()) << launcher.errors().toStdString();
    if (GetParam().otherWorkspace) {
        ASSERT_TRUE(sway.command(QStringLiteral("[title=\"^Status$\"] move container to workspace number 2")));
        ASSERT_TRUE(waitUntil([&] { return workspaceName() == QLatin1String("2"); }, 10s));
    }
    ASSERT_TRUE(waitUntil([&] { return !focused(); }, 10s)) << "the launcher never took the keyboard";
    ASSERT_FALSE(urgent());
    const QString token = GetParam().withToken ? launcher.token() : QString();
    ASSERT_EQ(token.isEmpty(), !GetParam().withToken) << "the launcher got no token";

    ask(token);
    // On the workspace in view the window takes the keyboard; on another one
    // the compositor may mark it instead of switching the user's workspace.
    EXPECT_TRUE(waitUntil([&] { return focused() || (GetParam().otherWorkspace && urgent()); }, 15s))
        << "neither focused nor urgent: " << QJsonDocument(mainWindow().value_or(QJsonObject())).toJson().toStdString()
        << vorn->log().toStdString();
    // The token the user's action gave, not one the application asked for itself.
    // For review: the main window in front of the launcher that gave the token.
    if (GetParam().ask == Ask::secondStart && GetParam().withToken && !GetParam().otherWorkspace)
        screenshot(QStringLiteral("sway-1600x1000-main-window-forward.png"), rectOf(mainWindow().value_or(QJsonObject())).center());
    if (GetParam().withToken) {
        EXPECT_TRUE(waitUntil([&] { return vorn->log().contains(QLatin1String("comes forward with the token it was given")); }, 10s))
            << vorn->log().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Asks, ActivationOnSway,
    ::testing::Values(ActivationCase {"SecondStart", Ask::secondStart, true, false},
                      ActivationCase {"SecondStartOtherWorkspace", Ask::secondStart, true, true},
                      ActivationCase {"MainLink", Ask::mainLink, true, false},
                      ActivationCase {"MainLinkOtherWorkspace", Ask::mainLink, true, true},
                      ActivationCase {"TraySettings", Ask::traySettings, true, false},
                      ActivationCase {"TraySettingsOtherWorkspace", Ask::traySettings, true, true},
                      ActivationCase {"SecondStartWithoutATokenOtherWorkspace", Ask::secondStart, false, true},
                      ActivationCase {"TraySettingsWithoutATokenOtherWorkspace", Ask::traySettings, false, true}),
    [](const ::testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.name); });
