// The built application on Qt's Wayland platform under a real tiling
// compositor (sway, headless): where its windows land and how they float.
#include "../AppShellHarness.h"

#include "../../Menubar/TrayBus.h"
#include "Support/BlankImage.h"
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

// Whether a window's content is drawn in a screenshot: a client that has not
// painted its first frame yet is one flat colour inside its borders.
bool painted(const QImage& shot, const QJsonObject& window)
{
    const QRect content = rectOf(window).adjusted(4, 4, -4, -4) & shot.rect();
    return !content.isEmpty() && inkOf(shot.copy(content)) > 0.01;
}

// A screenshot for review, once the window has drawn itself; false when it
// never did (the picture then shows what it was, for the report).
bool screenshotOf(const SwayDesktop& sway, const QString& name, const std::optional<QJsonObject>& window)
{
    if (!window)
        return false;
    const QString path = QStringLiteral(VORN_APP_RENDER_DIR "/") + name;
    return waitUntil([&] {
        const QImage shot = sway.screenshot(path) ? QImage(path) : QImage();
        return !shot.isNull() && painted(shot, *window);
    }, 10s);
}

// The home's environment for a client of `sway` in a Wayland session, with a
// runtime folder of its own: natively, or through Xwayland on `x11Display`.
void useSway(ShellHome& home, const SwayDesktop& sway, const QString& x11Display = {})
{
    const QString runtime = home.home.file(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home.home.setEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    home.home.setEnv("XDG_SESSION_TYPE", QByteArray("wayland"));
    home.home.setEnv("WAYLAND_DISPLAY", QFile::encodeName(sway.socket()));
    home.home.setEnv("DISPLAY", x11Display.isEmpty() ? std::nullopt : std::optional(x11Display.toLatin1()));
    home.home.setEnv("QT_QPA_PLATFORM", x11Display.isEmpty() ? std::optional(QByteArray("wayland")) : std::nullopt);
}

// vorn on sway's display natively, with the Ask AI assistant on.
class AppOnSway : public ::testing::Test {
protected:
    AppOnSway() : sway("1600x1000") {}

    void SetUp() override
    {
        if (!sway.unavailable().isEmpty())
            GTEST_SKIP() << sway.unavailable().toStdString();
        useSway(home, sway);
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

    void screenshot(const QString& name, const std::optional<QJsonObject>& window)
    {
        EXPECT_TRUE(screenshotOf(sway, name, window)) << name.toStdString() << ": the window never painted";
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
    screenshot(QStringLiteral("sway-1600x1000-ask-panel.png"), panel);
}

namespace {

// A window of vorn on sway's 1024x600 output, natively or as an X11 client
// through sway's Xwayland (what a session with DISPLAY set gets by default).
struct SmallOutputRow {
    const char* name;
    bool throughXwayland;
    bool firstRun;  // the first-run window, else the main window
};

void PrintTo(const SmallOutputRow& row, std::ostream* out)
{
    *out << row.name;
}

class SmallSwayWindow : public ::testing::TestWithParam<SmallOutputRow> {
protected:
    SmallSwayWindow() : sway("1024x600"), home(!GetParam().firstRun) {}

    void SetUp() override
    {
        if (!sway.unavailable().isEmpty())
            GTEST_SKIP() << sway.unavailable().toStdString();
        const QString display = GetParam().throughXwayland ? sway.x11Display() : QString();
        ASSERT_EQ(display.isEmpty(), !GetParam().throughXwayland) << "sway has no Xwayland";
        useSway(home, sway, display);
    }

    QString title() const { return GetParam().firstRun ? QStringLiteral("Welcome to Vorn") : QStringLiteral("Status"); }
    int ownHeight() const { return GetParam().firstRun ? 620 : 600; }

    std::optional<QJsonObject> window() { return sway.window(title()); }

    SwayDesktop sway;
    ShellHome home;
};

}

TEST_P(SmallSwayWindow, TheFrameLiesInsideTheOutputAndTheWindowRegrowsWithIt)
{
    Vorn vorn(GetParam().firstRun ? QStringList {} : QStringList {QStringLiteral("vornapp://main")});
    std::optional<QJsonObject> shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = window()).has_value(); }, 30s)) << vorn.log().toStdString();
    EXPECT_EQ(shown->value(QLatin1String("shell")).toString(),
              GetParam().throughXwayland ? QStringLiteral("xwayland") : QStringLiteral("xdg_shell"));
    const QRect output(0, 0, 1024, 600);
    // The fit may come after the first frame: wait for it, not for a fixed time.
    waitUntil([&] { return (shown = window()) && output.contains(frameOf(*shown)); }, 10s);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(output.contains(frameOf(*shown)))
        << "frame " << frameOf(*shown).y() << "+" << frameOf(*shown).height() << ": "
        << QJsonDocument(*shown).toJson().toStdString();
    const QString platform = GetParam().throughXwayland ? QStringLiteral("xwayland") : QStringLiteral("native");
    const QString which = GetParam().firstRun ? QStringLiteral("first-run-window") : QStringLiteral("main-window");
    EXPECT_TRUE(screenshotOf(sway, QStringLiteral("sway-1024x600-%1-%2.png").arg(platform, which), shown))
        << "the window never painted its page";

    // The output grows: the window made shorter for it takes its own height again.
    ASSERT_TRUE(sway.command(QStringLiteral("output HEADLESS-1 resolution 1600x1000")));
    EXPECT_TRUE(waitUntil([&] { return (shown = window()) && rectOf(*shown, "window_rect").height() == ownHeight(); }, 15s))
        << QJsonDocument(shown.value_or(QJsonObject())).toJson().toStdString();
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143) << vorn.log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SmallSwayWindow,
    ::testing::Values(SmallOutputRow {"NativeMainWindow", false, false}, SmallOutputRow {"NativeFirstRunWindow", false, true},
                      SmallOutputRow {"XwaylandMainWindow", true, false},
                      SmallOutputRow {"XwaylandFirstRunWindow", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// A later start while a first run still asks its shell-path question, natively
// or through sway's Xwayland.
class FirstRunHandOverOnSway : public ::testing::TestWithParam<std::tuple<bool, LaterStartRow>> {
protected:
    bool throughXwayland() const { return std::get<0>(GetParam()); }
    const LaterStartRow& later() const { return std::get<1>(GetParam()); }
    bool asksAI() const { return later().argument && QLatin1String(later().argument) == QLatin1String("--ask"); }
};

}

// The question, then the first-run window, are the only windows; the main
// window of an unconfigured application never opens, neither for a window
// request nor for an assistant that is off.
TEST_P(FirstRunHandOverOnSway, ALaterStartDuringTheShellPathQuestionLeavesOnlyTheFirstRunWindow)
{
    SwayDesktop sway;
    if (!sway.unavailable().isEmpty())
        GTEST_SKIP() << sway.unavailable().toStdString();
    ShellHome home(false);
    QFile::remove(QDir(home.support()).filePath(QStringLiteral("cli-path-prefs.json")));
    const QString display = throughXwayland() ? sway.x11Display() : QString();
    ASSERT_EQ(display.isEmpty(), !throughXwayland()) << "sway has no Xwayland";
    useSway(home, sway, display);
    Vorn vorn;
    const qint64 pid = vorn.process.processId();
    TitlesSeen titles([&sway, pid] { return sway.titlesOf(pid); });
    ASSERT_TRUE(waitUntil([&] { return titles.now().contains(QStringLiteral("Vorn")); }, 20s))
        << "the shell-path question did not show: " << vorn.log().toStdString();

    EXPECT_EQ(startLater(argumentsOf(later())), 0);
    // The request is carried out once the later start has gone: the question
    // is answered only after that (or after a main window it opened is shown).
    ASSERT_TRUE(waitUntil([&] {
        return vorn.log().contains(QStringLiteral("waits until the launch has chosen it")) || titles.now().size() > 1;
    }, 15s)) << vorn.log().toStdString();
    if (throughXwayland() && asksAI()) {
        EXPECT_TRUE(screenshotOf(sway, QStringLiteral("sway-xwayland-first-run-ask-question.png"), sway.window(QStringLiteral("Vorn"))));
    }
    ASSERT_TRUE(sway.command(QStringLiteral("[title=\"^Vorn$\"] kill")));

    ASSERT_TRUE(waitUntil([&] { return titles.now().contains(QStringLiteral("Welcome to Vorn")); }, 20s))
        << titles.all().join(QStringLiteral(", ")).toStdString() << vorn.log().toStdString();
    EXPECT_EQ(titles.now().join(QStringLiteral(", ")).toStdString(), "Welcome to Vorn") << vorn.log().toStdString();
    EXPECT_EQ(titles.all().join(QStringLiteral(", ")).toStdString(), "Vorn, Welcome to Vorn")
        << "a window other than the question and the first-run window showed";
    if (throughXwayland() && asksAI()) {
        EXPECT_TRUE(screenshotOf(sway, QStringLiteral("sway-xwayland-first-run-ask-wizard.png"), sway.window(QStringLiteral("Welcome to Vorn"))));
    }
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

INSTANTIATE_TEST_SUITE_P(LaterStarts, FirstRunHandOverOnSway,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kLaterStartRows)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Xwayland" : "Native") + std::get<1>(info.param).name;
                         });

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
        screenshot(QStringLiteral("sway-1600x1000-main-window-forward.png"), mainWindow());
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
