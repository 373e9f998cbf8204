/*
 * Drives the tray's controller as a user would, by triggering entries and opening menus, and
 * checks the resulting menu, alerts and desktop calls. The TrayController fixture writes settings
 * and a model folder into a temporary home, then builds the server process, the client and the
 * controller over them. Tests set preferences and environment variables first, call make(), and
 * start the server through the controller if they need it. State changes arrive through the event
 * loop, so most expectations poll a newly built menu until a time limit. The last test needs no
 * server and holds its alert open by hand.
 */
#include "Menubar/MenubarController.h"
#include "Menubar/MenubarMenuView.h"
#include "Menubar/SystemStatsRows.h"

#include "MenubarRender.h"
#include "MenubarTestDoubles.h"
#include "Net/VORNClient.h"
#include "Shared/Preferences.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/SyncReply.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QCoroSignal>
#include <QDir>
#include <QTimer>
#include <QJsonArray>
#include <QMenu>
#include <QPixmap>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Kind = ServerProcess::State::Kind;

// Goes into the server's settings and to the client alike, and is looked for in the opened address
// to prove that it stays out of it.
const QString kKey = QStringLiteral("tray-key");

// The menu as text and, with one submenu open, as pictures at 1x and 2x under the build tree.
void renderMenu(const QList<MenuEntry>& entries, const QString& name, const QString& openSubmenu)
{
    // The text is written before anything is shown, so it is there to read even when a picture
    // fails.
    const QString dir = menubarRenderDir();
    TestFiles::writeText(dir + QLatin1Char('/') + name + QStringLiteral(".txt"),
                         menuText(entries).join(QLatin1Char('\n')).toUtf8() + '\n');
    // A menu and view of its own, with a callback that does nothing: rendering neither triggers an
    // entry nor tells the controller that a menu opened.
    QMenu menu;
    MenubarMenuView view(&menu, [](const QString&) {});
    view.show(entries);
    menu.popup(QPoint(0, 0));
    QMenu* sub = view.submenu(openSubmenu);
    // A failed ASSERT leaves just this helper; the calling test goes on with its remaining checks.
    ASSERT_TRUE(sub);
    sub->popup(QPoint(0, 0));
    ASSERT_TRUE(waitUntil([&] { return menu.isVisible() && sub->isVisible(); }));
    for (QMenu* shown : {&menu, sub}) {
        // For "tray-menu-running" with "servingStats" open this gives tray-menu-running and
        // tray-menu-running-servingStats, each followed by .png and @2x.png.
        const QString file = dir + QLatin1Char('/') + name + (shown == sub ? QLatin1Char('-') + openSubmenu : QString());
        EXPECT_TRUE(shown->grab().save(file + QStringLiteral(".png")));
        // A 100 by 50 menu gets 200 by 100 pixels at ratio 2, so it is laid out at its normal size
        // and drawn twice as fine. The fill is needed because a new pixmap's content is undefined.
        QPixmap hiDpi(shown->size() * 2);
        hiDpi.setDevicePixelRatio(2);
        hiDpi.fill(Qt::transparent);
        shown->render(&hiDpi);
        EXPECT_TRUE(hiDpi.save(file + QStringLiteral("@2x.png")));
    }
}

// A supervised development server (started through the controller) with one
// model folder, the admin client and the tray's controller over them.
class TrayController : public testing::Test {
protected:
    void SetUp() override { m_home.setEnv("VORN_DEV_SERVER_SCRIPT", QByteArray(VORN_DEVSERVER_DIR "/vorn_dev_server.py")); }

    // Not part of SetUp, so that a test can first set the preferences and variables it is about.
    // Without a key, the auth section is left out of the settings and the client gets none either,
    // so both sides agree.
    void make(const std::optional<QString>& key = kKey)
    {
        QJsonObject settings{{"server", QJsonObject{{"host", "127.0.0.1"}, {"port", m_port}}}};
        if (key)
            settings.insert(QStringLiteral("auth"), QJsonObject{{"api_key", *key}});
        TestFiles::writeText(m_base + QStringLiteral("/settings.json"), QJsonDocument(settings).toJson());
        TestFiles::writeText(m_base + QStringLiteral("/models/alpha/config.json"), R"({"model_type":"llama"})");
        m_home.setEnv("VORN_BASE_PATH", QFile::encodeName(m_base));
        // The files and VORN_BASE_PATH are in place before the config is loaded, and the server
        // below takes its address and port from that config.
        AppConfig config = AppConfig::load();
        m_server = std::make_unique<ServerProcess>(PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)),
                                                   config.bindAddress, config.port, m_base);
        ServerProcess::Timing timing;
        // Short intervals bring state changes well inside the 20 s limits that the tests wait for.
        timing.healthCheckInterval = 100ms;
        timing.stopGrace = 3s;
        timing.autoRestartBaseDelay = 100ms;
        m_server->setTiming(timing);
        m_client = std::make_unique<VORNClient>(QStringLiteral("127.0.0.1"), m_port, key);
        // The controller is handed plain pointers to the server, client, cookies, desktop and
        // alerts, so all of them have to outlive it.
        m_controller = std::make_unique<MenubarController>(m_server.get(), config, std::nullopt, m_client.get(),
                                                           &m_cookies, MenubarController::Callbacks{}, &m_desktop,
                                                           &m_alerts);
    }

    void TearDown() override
    {
        // The controller goes first because it points at the server. The server is then stopped
        // and waited for, so its process does not outlast the test; the pointer is null if a test
        // ended before make().
        m_controller.reset();
        if (m_server)
            runTask(m_server->stop(3s));
    }

    QString text(const QString& id) const
    {
        // Builds the menu anew on each call, so the answer is never a stale copy. A missing entry
        // reads as an empty string; use entry() where absent and empty have to be told apart.
        const auto entry = findEntry(m_controller->menu(), id);
        return entry ? entry->text : QString();
    }
    std::optional<MenuEntry> entry(const QString& id) const { return findEntry(m_controller->menu(), id); }
    bool waitForText(const QString& id, const QString& wanted, std::chrono::milliseconds limit = 20s)
    {
        return waitUntil([&] { return text(id) == wanted; }, limit);
    }
    bool startAndWaitRunning()
    {
        // Goes through the menu's own action rather than the server object, so the controller's
        // start path is what runs. A true result speaks for the process state; the header text is
        // waited for separately.
        m_controller->trigger(QStringLiteral("start"));
        return waitUntil([&] { return m_server->state().kind == Kind::running; }, 20s);
    }
    // Opens the menu until the model list shows what is wanted.
    ::testing::AssertionResult openUntil(const std::function<bool()>& condition)
    {
        // Announces an opening on every poll, not once, so the model list gets further chances to
        // be refreshed until the condition holds. On a timeout the whole menu goes into the
        // failure message.
        if (waitUntil([&] {
                m_controller->menuWillOpen(MenubarController::MenuKind::main);
                return condition();
            }, 20s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << menuText(m_controller->menu()).join('\n').toStdString();
    }

    // The order of these members matters: m_base is made from m_home, and destruction in reverse
    // takes the controller, client and server away before the doubles and the home they use.
    TempHome m_home;
    QString m_base = m_home.file(QStringLiteral("base"));
    // Picked once per test, so the settings, the client and the expected texts name the same port.
    int m_port = freeLoopbackPort();
    QNetworkCookieJar m_cookies;
    RecordingDesktop m_desktop;
    AnsweringAlerts m_alerts;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<VORNClient> m_client;
    std::unique_ptr<MenubarController> m_controller;
};

// The model's own row, whose check mark tells that it is loaded.
const QString kModel = MenubarModelsMenu::itemID(QStringLiteral("alpha"));
// One id for both directions: the text of this row moves between load, loading, unload and
// unloading.
const QString kModelPrimary = MenubarModelsMenu::itemID(QStringLiteral("alpha"), "primary");

// No server is started here; the samples come from this machine alone. Closed, the submenu costs
// no menuChanged; open, it brings one as samples come in.
TEST_F(TrayController, SystemRowsFollowTheSamplesOnlyWhileTheirSubmenuIsOpen)
{
    Preferences::shared().setValue(QStringLiteral("menubar.showCPU"), true);  // the CPU item keeps sampling
    make();
    // The expected text is built from the controller's snapshot by the same row builder, so the
    // test needs no fixed uptime.
    const auto uptimeRow = [](const SystemStatsSnapshot& snapshot) {
        const auto row = findEntry(SystemStatsRows::rows(snapshot), QStringLiteral("system.uptime"));
        return row ? row->text : QString();
    };
    int samples = 0;
    int changes = 0;
    QObject::connect(m_controller.get(), &MenubarController::systemSampled, [&] { ++samples; });
    QObject::connect(m_controller.get(), &MenubarController::menuChanged, [&] { ++changes; });
    // Two samples show that sampling repeats, so the zero changes checked next are not just a
    // matter of looking too early.
    ASSERT_TRUE(waitUntil([&] { return samples >= 2; }, 5s));
    EXPECT_EQ(changes, 0) << "a closed menu is not sent again for every sample";

    m_controller->menuWillOpen(MenubarController::MenuKind::systemStats);
    // The menu and the snapshot are read without running the event loop in between, so no new
    // sample can fall between them.
    EXPECT_EQ(text("system.uptime"), uptimeRow(m_controller->lastSystemSnapshot()));
    // Counted after the opening, so that a change caused by the opening itself does not satisfy
    // the wait.
    const int before = changes;
    ASSERT_TRUE(waitUntil([&] { return changes > before; }, 5s)) << "while open the rows follow each sample";
    EXPECT_EQ(text("system.uptime"), uptimeRow(m_controller->lastSystemSnapshot()));
    m_controller->menuDidClose(MenubarController::MenuKind::systemStats);
}

TEST_F(TrayController, StartsShowsServingStatsAndStops)
{
    // With the all-time item shown the counters come within seconds of the start.
    Preferences::shared().setValue(QStringLiteral("menubar.showAlltimeActivity"), true);
    make();
    EXPECT_EQ(text("header"), QStringLiteral("Vorn stopped"));
    EXPECT_EQ(text("stats.server_off"), QStringLiteral("Server is off"));
    ASSERT_TRUE(startAndWaitRunning());
    EXPECT_TRUE(waitForText("header", QStringLiteral("Server: running (port %1)").arg(m_port)));
    EXPECT_TRUE(m_controller->iconFilled());
    // Both entries stay in the menu and swap visibility, so their presence alone would prove
    // nothing.
    EXPECT_TRUE(entry("stop")->visible && !entry("start")->visible);

    // The first good poll fills both sections; requests are counted by the server.
    ASSERT_TRUE(waitUntil([&] { return entry("stats.alltime.total_requests")
                                       && !text("stats.alltime.total_requests").endsWith(QChar(0x2014)); }, 20s))
        << menuText(m_controller->menu()).join('\n').toStdString();
    EXPECT_TRUE(text("stats.alltime.total_requests").startsWith(QStringLiteral("Total Requests:  ")));
    EXPECT_NE(text("stats.alltime.total_requests"), QStringLiteral("Total Requests:  \u2014"));
    // Nothing has been generated yet, so the average reads as a plain zero and not as a dash.
    EXPECT_EQ(text("stats.session.avg_pp_speed"), QStringLiteral("Avg PP Speed:  0.0 tok/s"));
    EXPECT_TRUE(m_controller->metricsStore().serverIsRunning());
    renderMenu(m_controller->menu(), QStringLiteral("tray-menu-running"), QStringLiteral("servingStats"));
    // Rendering does not go through the controller, so the opening is announced by hand to get
    // filled rows, and closed again afterwards.
    m_controller->menuWillOpen(MenubarController::MenuKind::systemStats);
    renderMenu(m_controller->menu(), QStringLiteral("tray-menu-system-stats"), QStringLiteral("systemStats"));
    m_controller->menuDidClose(MenubarController::MenuKind::systemStats);

    m_controller->trigger(QStringLiteral("webDashboard"));
    m_controller->trigger(QStringLiteral("chat"));
    // An ASSERT, because the lines below index both addresses.
    ASSERT_EQ(m_desktop.opened.size(), 2);
    EXPECT_EQ(m_desktop.opened[0].path(), QStringLiteral("/admin/auto-login"));
    EXPECT_FALSE(m_desktop.opened[0].toString().contains(kKey));  // the key never goes to the browser
    EXPECT_EQ(m_desktop.opened[1].toString(), QStringLiteral("http://127.0.0.1:%1/admin/chat").arg(m_port));

    m_controller->trigger(QStringLiteral("stop"));
    // A passing state: the poll has to catch it before the process is gone, and the next wait
    // takes the final text.
    EXPECT_TRUE(waitForText("header", QStringLiteral("Server: stopping\u2026"), 5s));
    EXPECT_TRUE(waitForText("header", QStringLiteral("Vorn stopped")));
    EXPECT_FALSE(m_controller->iconFilled());
    EXPECT_FALSE(m_controller->metricsStore().serverIsRunning());
    // The model list came from the server and is dropped with it.
    EXPECT_TRUE(m_controller->models().isEmpty());
    m_controller->trigger(QStringLiteral("webDashboard"));
    EXPECT_EQ(m_desktop.opened.size(), 2);  // nothing opens while the server is off
}

TEST_F(TrayController, LiveActivityShowsWhatTheServerIsBusiestWith)
{
    Preferences::shared().setValue(QStringLiteral("showLiveActivityInMenuBar"), true);
    m_home.setEnv("VORN_DEV_CONTROL", QByteArray("1"));
    make();
    ASSERT_TRUE(startAndWaitRunning());
    QNetworkAccessManager nam;
    QNetworkRequest inject(QUrl(QStringLiteral("http://127.0.0.1:%1/__dev/activity").arg(m_port)));
    inject.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const SyncReply injected = awaitReply(nam.post(inject, QByteArray(R"({"generating": {"alpha":
        [{"generated_tokens": 96, "tokens_per_second": 12.5, "elapsed_seconds": 8}]}, "waiting": 2})")));
    // A rejected injection shows up here with the server's answer, instead of as an unexplained 20
    // s timeout below.
    ASSERT_EQ(injected.status, 200) << injected.body.toStdString();

    ASSERT_TRUE(waitForText("stats.live.headline", QStringLiteral("GEN 12.5 tok/s")))
        << menuText(m_controller->menu()).join('\n').toStdString();
    // Headline and detail trace back to the injected record: 12.5 tokens per second, then 96
    // tokens and 8 seconds for alpha.
    EXPECT_EQ(text("stats.live.detail"), QStringLiteral("alpha \u00B7 96 tok \u00B7 8s"));
    EXPECT_EQ(text("stats.live"), QStringLiteral("Live Activity"));
    renderMenu(m_controller->menu(), QStringLiteral("tray-menu-live"), QStringLiteral("servingStats"));
    const auto live = m_controller->metricsStore().rates().value(MenubarMetricsStore::Kind::live);
    // Exact comparison works because 12.5 has an exact binary form. No prompt work was injected,
    // so that rate stays 0.
    EXPECT_EQ(live.generationTps, 12.5);
    EXPECT_EQ(live.promptTps, 0.0);
}

TEST_F(TrayController, WithoutAKeyTheAlltimeSectionAsksForOne)
{
    make(std::nullopt);
    ASSERT_TRUE(startAndWaitRunning());
    // Waiting for a session row first makes sure that the all-time row checked below is absent for
    // want of a key, not because no figures had come yet.
    ASSERT_TRUE(waitUntil([&] { return entry("stats.session.total_tokens").has_value(); }, 20s));
    EXPECT_EQ(text("stats.no_api_key"), QStringLiteral("Set an API key in the Security screen to enable stats"));
    EXPECT_FALSE(entry("stats.alltime.total_requests"));
}

TEST_F(TrayController, LoadShowsLoadingThenTheCheckMark)
{
    make();
    ASSERT_TRUE(startAndWaitRunning());
    // The list has to report the model before its row can be triggered, so the menu is reopened
    // until it does.
    ASSERT_TRUE(openUntil([&] { return text(kModelPrimary) == QStringLiteral("Load model"); }));
    m_controller->trigger(kModelPrimary);
    EXPECT_EQ(text(kModelPrimary), QStringLiteral("Loading model\u2026"));  // at once, before any reply
    // The check mark needs a newer list from the server, hence the reopening; the loading mark
    // must be gone by then.
    EXPECT_TRUE(openUntil([&] { return entry(kModel) && entry(kModel)->checked; }));
    EXPECT_EQ(text(kModelPrimary), QStringLiteral("Unload model"));
    EXPECT_TRUE(m_controller->modelMarks().loadingIDs.isEmpty());

    // The same entry now unloads, since its action follows the model's state.
    m_controller->trigger(kModelPrimary);
    EXPECT_EQ(text(kModelPrimary), QStringLiteral("Unloading model\u2026"));
    EXPECT_TRUE(openUntil([&] { return text(kModelPrimary) == QStringLiteral("Load model"); }));

    m_controller->trigger(MenubarModelsMenu::itemID(QStringLiteral("alpha"), "copy"));
    EXPECT_EQ(m_desktop.copied, QStringList({"alpha"}));
}

TEST_F(TrayController, ARefusedLoadDropsItsMark)
{
    // The server answers 200 but refuses: a failure, not a load under way.
    m_home.setEnv("VORN_DEV_PATH_FAULTS", QByteArray(R"({"POST /admin/api/models/alpha/load":
        {"status": 200, "body": {"success": false, "message": "Not enough memory"}}})"));
    make();
    ASSERT_TRUE(startAndWaitRunning());
    ASSERT_TRUE(openUntil([&] { return text(kModelPrimary) == QStringLiteral("Load model"); }));
    m_controller->trigger(kModelPrimary);
    EXPECT_EQ(text(kModelPrimary), QStringLiteral("Loading model\u2026"));
    // This wait does not reopen the menu, so the row has to recover from the refusal without any
    // help from the user.
    EXPECT_TRUE(waitForText(kModelPrimary, QStringLiteral("Load model"), 10s));
    EXPECT_TRUE(m_controller->modelMarks().loadingIDs.isEmpty());
    EXPECT_FALSE(entry(kModel)->checked);
}

TEST_F(TrayController, AMarkThatNothingReleasesExpires)
{
    // The load is accepted and then fails out of sight, so neither the reply nor the list gives a
    // reason to drop the mark.
    m_home.setEnv("VORN_DEV_LOAD_FAILS_LATER", QByteArray("1"));
    m_home.setEnv("VORN_DEV_LOAD_SECONDS", QByteArray("0"));
    make();
    // The controller exists only after make(), and the lifetime is set before the load is
    // triggered, so the mark is made under the short limit.
    m_controller->setModelMarkLifetime(500ms);
    ASSERT_TRUE(startAndWaitRunning());
    ASSERT_TRUE(openUntil([&] { return text(kModelPrimary) == QStringLiteral("Load model"); }));
    m_controller->trigger(kModelPrimary);
    EXPECT_EQ(text(kModelPrimary), QStringLiteral("Loading model\u2026"));
    // The load was accepted but never happened: the list never releases the mark.
    EXPECT_TRUE(waitForText(kModelPrimary, QStringLiteral("Load model"), 10s));
    // An empty set proves that the mark itself went, beyond the row's text changing back.
    EXPECT_TRUE(m_controller->modelMarks().loadingIDs.isEmpty());
}

// Each Start the user asks for answers: the same owner again, once its alert
// was answered, raises the alert again (the real application's test shows that
// a Start while it is open raises no second one).
TEST_F(TrayController, EachStartIntoATakenPortRaisesTheConflictAlert)
{
    // Takes the port before the server is started and holds it until the end of the test, so both
    // starts meet the same owner.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, quint16(m_port)));
    make();
    m_controller->trigger(QStringLiteral("start"));
    ASSERT_TRUE(waitUntil([&] { return !m_alerts.conflicts.isEmpty(); }, 20s)) << text("header").toStdString();
    m_controller->trigger(QStringLiteral("start"));
    ASSERT_TRUE(waitUntil([&] { return m_alerts.conflicts.size() == 2; }, 20s)) << m_alerts.conflicts.size();
    // A condition that never holds just runs the event loop for half a second, long enough for an
    // unwanted third alert to be counted.
    waitUntil([] { return false; }, 500ms);
    ASSERT_EQ(m_alerts.conflicts.size(), 2);
    EXPECT_EQ(m_alerts.conflicts[0].title, QStringLiteral("Port %1 is in use.").arg(m_port));
    // The part in brackets names the owning process and differs between machines, so just the
    // beginning and the end are compared.
    EXPECT_TRUE(m_alerts.conflicts[0].text.startsWith(QStringLiteral("Another process (")));
    EXPECT_TRUE(m_alerts.conflicts[0].text.endsWith(
        QStringLiteral("is listening on port %1. Choose a different port in Settings or terminate that process.").arg(m_port)));
    EXPECT_TRUE(m_alerts.failures.isEmpty());  // a busy port is no failure alert
}

TEST_F(TrayController, AnEarlyPermissionErrorExitRaisesOneAlertWithTheHint)
{
    // Set before the start, so the server process finds it in its environment and exits early.
    m_home.setEnv("VORN_DEV_PERMISSION_ERROR", QByteArray("1"));
    m_alerts.answer = MenubarAlertPresenting::FailureChoice::openLog;
    make();
    m_controller->trigger(QStringLiteral("start"));
    // On a timeout the message carries the header and the server's log, which tells why the
    // process ended otherwise than expected.
    ASSERT_TRUE(waitUntil([&] { return !m_alerts.failures.isEmpty(); }, 20s))
        << text("header").toStdString() << "\n" << TestFiles::readText(m_server->logURL()).toStdString();
    EXPECT_TRUE(text("header").startsWith(QStringLiteral("Server: failed \u2014 ")));
    // More failed states with the same message raise nothing more.
    m_controller->trigger(QStringLiteral("start"));
    waitUntil([&] { return m_server->state().kind == Kind::failed && m_server->state().message == m_alerts.failures[0].text.split("\n\n").value(1); }, 10s);
    EXPECT_EQ(m_alerts.failures.size(), 1);
    const QStringList paragraphs = m_alerts.failures[0].text.split(QStringLiteral("\n\n"));
    EXPECT_EQ(m_alerts.failures[0].title, QStringLiteral("Vorn Server Failed to Start"));
    // The alert is four paragraphs split by blank lines: what happened, the failure message, the
    // hint and the log path. The count is asserted because the last two are read by index.
    ASSERT_EQ(paragraphs.size(), 4) << m_alerts.failures[0].text.toStdString();
    EXPECT_EQ(paragraphs[0], QStringLiteral("The server process exited before it became healthy."));
    EXPECT_TRUE(paragraphs[2].contains(QStringLiteral("mounted and readable")));
    EXPECT_EQ(paragraphs[3], QStringLiteral("Log: ") + m_server->logURL());
    // "Open Log" shows the log file in its folder.
    ASSERT_EQ(m_desktop.shownFiles.size(), 2);
    EXPECT_EQ(m_desktop.shownFiles[0], m_server->logURL());
}

// Alerts that stay on screen until the test answers them, as a modal does.
class HeldAlerts : public AnsweringAlerts {
public:
    QTimer answered;  // the user answers when it fires

    // True from the moment an alert is presented until its answer, and reported through
    // serverFailureShown().
    bool open = false;

    QCoro::Task<FailureChoice> presentServerFailure(QString title, QString text) override
    {
        // Recorded before the coroutine suspends, so the list counts alerts shown, answered or
        // not. Title and text are taken by value, which keeps them valid across the suspension.
        failures.append({title, text});
        open = true;
        auto waiting = qCoro(&answered, &QTimer::timeout);
        // Suspends here until the timer fires; until the test starts that timer, the alert simply
        // stays open.
        co_await waiting;
        open = false;
        co_return FailureChoice::dismiss;
    }
    bool serverFailureShown() const override { return open; }
};

// Start pressed again while "Vorn Server Failed to Start" is still open
// stacks no second copy of it; once answered, the same refusal is heard again.
TEST(TrayStartRefusal, TheSameReasonShowsOnceWhileItsAlertIsOpen)
{
    TempHome home;
    HeldAlerts alerts;
    // One start() gives one answer; a repeating timer would go on to answer later alerts as well.
    alerts.answered.setSingleShot(true);
    RecordingDesktop desktop;
    // Server and client are null: reporting a refused start needs neither.
    MenubarController controller(nullptr, AppConfig{}, std::nullopt, nullptr, nullptr, {}, &desktop, &alerts);
    const QString refusal = QStringLiteral("Port must be a number between 1 and 65535.");
    controller.reportStartFailure(refusal);
    // Comes with no turn of the event loop after the first report, so nothing can have answered
    // that alert yet.
    controller.reportStartFailure(refusal);
    // Gives a second alert time to appear before the count is taken.
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(alerts.failures.size(), 1);

    // Fires on the next turn of the event loop, which the wait below runs; the alert is then
    // closed and the same text may be shown again.
    alerts.answered.start(0);
    ASSERT_TRUE(waitUntil([&] { return !alerts.open; }));
    controller.reportStartFailure(refusal);
    // Checked straight after the report, without a wait: the alert has to be raised within the
    // call.
    EXPECT_EQ(alerts.failures.size(), 2);
}

} // namespace
