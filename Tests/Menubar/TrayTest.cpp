#include "TrayBus.h"
#include "MenubarRender.h"
#include "TrayPicture.h"

#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <set>

namespace {

using namespace std::chrono_literals;

// A configured server (port `port`, one model) in `home`, and the application's
// environment on the private desktop of `bus`.
QProcessEnvironment vornEnvironment(const TempHome& home, const TrayBus& bus, int port)
{
    const QString base = home.file(QStringLiteral("base"));
    TestFiles::writeText(base + QStringLiteral("/settings.json"),
                         QJsonDocument(QJsonObject{{"server", QJsonObject{{"host", "127.0.0.1"}, {"port", port}}}})
                             .toJson());
    TestFiles::writeText(base + QStringLiteral("/models/alpha/config.json"), R"({"model_type":"llama"})");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORN_BASE_PATH"), base);
    env.insert(QStringLiteral("VORN_DEV_SERVER_SCRIPT"), QStringLiteral(VORN_DEVSERVER_DIR "/vorn_dev_server.py"));
    env.insert(QStringLiteral("DISPLAY"), bus.display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // No shim, no shell-path question, no control socket: the user's desktop is left alone.
    env.insert(QStringLiteral("VORN_TEST_HARNESS"), QStringLiteral("1"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// Turns the given tray switches on in the application's settings under `home`.
void switchOn(const TempHome& home, const QList<const char*>& keys)
{
    QSettings settings(home.configHome() + QStringLiteral("/Vorn/Vorn.conf"), QSettings::IniFormat);
    for (const char* key : keys)
        settings.setValue(QLatin1String(key), true);
    settings.sync();
}

// The application on `bus`'s desktop.
void launch(QProcess& vorn, const TempHome& home, const TrayBus& bus, int port)
{
    vorn.setProcessEnvironment(vornEnvironment(home, bus, port));
    vorn.setProcessChannelMode(QProcess::MergedChannels);
    vorn.start(QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn"), {});
}

void quit(QProcess& vorn)
{
    if (vorn.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(vorn.processId()), SIGTERM);
    if (!vorn.waitForFinished(10000))
        vorn.kill();
}

QStringList menubarLog(const TempHome& home)
{
    return QString::fromUtf8(TestFiles::readText(home.dataHome() + QStringLiteral("/Vorn/logs/menubar.log")))
        .split('\n', Qt::SkipEmptyParts);
}

// The Id of every item registered on `bus` now.
std::multiset<QString> itemIDs(TrayBus& bus)
{
    std::multiset<QString> ids;
    for (const QString& service : bus.itemServices())
        ids.insert(bus.itemProperty(service, QStringLiteral("Id")).toString());
    return ids;
}

// The tray of the real application on a private desktop, read and clicked
// through the menu it exports over D-Bus.
class RealTray : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.ready()) << "Xvfb, dbus-daemon or the watcher did not come up";
        launch(m_vorn, m_home, m_bus, m_port);
        ASSERT_TRUE(waitUntil([&] { return m_bus.itemService().has_value() || m_vorn.state() == QProcess::NotRunning; }, 20s));
        ASSERT_TRUE(m_bus.itemService()) << m_vorn.readAll().toStdString();
        m_service = *m_bus.itemService();
    }

    void TearDown() override { quit(m_vorn); }

    DBusMenuRow menu()
    {
        return m_bus.layout(m_service).value_or(DBusMenuRow{});
    }
    // Waits until a row with this label shows, opening the menu (as a host does) while it waits.
    ::testing::AssertionResult waitForRow(const QString& label, std::chrono::milliseconds limit = 20s)
    {
        if (waitUntil([&] {
                m_bus.aboutToShow(m_service, 0);
                return menu().find(label) != nullptr;
            }, limit))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no row \"" << label.toStdString() << "\" in\n"
                                             << menu().lines().join('\n').toStdString();
    }

    TempHome m_home;
    int m_port = freeLoopbackPort();
    TrayBus m_bus;
    QProcess m_vorn;
    QString m_service;
};

TEST_F(RealTray, ShowsTheServerAndItsStatsLoadsAModelAndStops)
{
    ASSERT_TRUE(waitForRow(QStringLiteral("Server: running (port %1)").arg(m_port)));
    ASSERT_TRUE(waitForRow(QStringLiteral("Cached Tokens:  0")));
    EXPECT_TRUE(menu().find(QStringLiteral("Set an API key in the Security screen to enable stats")));

    ASSERT_TRUE(waitForRow(QStringLiteral("Load model")));
    m_bus.click(m_service, menu().find(QStringLiteral("Load model"))->id);
    EXPECT_TRUE(waitForRow(QStringLiteral("Loading model\u2026"), 5s));
    ASSERT_TRUE(waitForRow(QStringLiteral("Unload model")));
    // The loaded model carries the check mark, its size on the same line.
    const QStringList lines = menu().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.trimmed().startsWith(QStringLiteral("[x] alpha \u2014 "));
    })) << lines.join('\n').toStdString();

    m_bus.click(m_service, menu().find(QStringLiteral("Stop Server"))->id);
    EXPECT_TRUE(waitForRow(QStringLiteral("Server: stopping\u2026"), 5s));
    EXPECT_TRUE(waitForRow(QStringLiteral("Vorn stopped")));
    EXPECT_TRUE(menu().find(QStringLiteral("Server is off")));
}

// The real application on a desktop without any tray: it probes, recreates
// its icon once, probes again, shows one alert and opens its window.
TEST(NoTray, TheAppProbesRecreatesOnceAlertsOnceAndOpensItsWindow)
{
    TempHome home;
    TrayBus bus(TrayBus::Host::none);
    ASSERT_TRUE(bus.ready());
    QProcessEnvironment env = vornEnvironment(home, bus, freeLoopbackPort());
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    QProcess vorn;
    vorn.setProcessEnvironment(env);
    vorn.setProcessChannelMode(QProcess::MergedChannels);
    vorn.start(QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn"), {});
    const QString log = home.dataHome() + QStringLiteral("/Vorn/logs/menubar.log");
    const auto lines = [&] { return QString::fromUtf8(TestFiles::readText(log)).split('\n', Qt::SkipEmptyParts); };
    ASSERT_TRUE(waitUntil([&] { return lines().size() >= 4 || vorn.state() == QProcess::NotRunning; }, 20s))
        << vorn.readAll().toStdString();
    const QStringList written = lines();
    ASSERT_EQ(written.size(), 4) << written.join('\n').toStdString();
    EXPECT_TRUE(written[0].contains(QLatin1String("visibility probe: hidden=true")));
    EXPECT_TRUE(written[1].contains(QLatin1String("visibility probe: recreated tray icon, re-probing in 1s")));
    EXPECT_TRUE(written[2].contains(QLatin1String("visibility probe: after recreate: hidden=true")));
    EXPECT_TRUE(written[3].endsWith(QLatin1String(" hidden alert shown")));

    // The alert and the main window are on screen.
    const auto visibleWindows = [&] {
        QProcess search;
        QProcessEnvironment display = QProcessEnvironment::systemEnvironment();
        display.insert(QStringLiteral("DISPLAY"), bus.display());
        search.setProcessEnvironment(display);
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(vorn.processId()),
                                                 QStringLiteral("--name"), QStringLiteral(".")});
        search.waitForFinished(5000);
        return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size();
    };
    EXPECT_TRUE(waitUntil([&] { return visibleWindows() >= 2; }, 10s)) << visibleWindows();
    EXPECT_EQ(lines().size(), 4);  // no second alert
    ::kill(pid_t(vorn.processId()), SIGTERM);
    if (!vorn.waitForFinished(10000))
        vorn.kill();
}

// With tray items switched on the application adds their icons: one system
// item naming each figure, one per metric.
class RealTrayWithItems : public RealTray {
protected:
    void SetUp() override
    {
        switchOn(m_home, {"menubar.showCPU", "menubar.showMemory", "menubar.showAverageActivity"});
        RealTray::SetUp();
    }
};

TEST_F(RealTrayWithItems, JoinTheTray)
{
    ASSERT_TRUE(waitUntil([&] { return m_bus.itemServices().size() >= 3; }, 20s)) << m_bus.itemServices().size();
    QStringList titles;
    ASSERT_TRUE(waitUntil([&] {
        titles.clear();
        for (const QString& service : m_bus.itemServices())
            titles << m_bus.toolTipTitle(service).value_or(QString());
        return titles.filter(QStringLiteral("Vorn \u00b7 CPU ")).size() == 1 &&
               titles.filter(QStringLiteral("Average Session")).size() == 1;
    }, 10s)) << titles.join('\n').toStdString();
    const QString system = titles.filter(QStringLiteral("Vorn \u00b7 CPU ")).first();
    EXPECT_TRUE(system.contains(QStringLiteral(" \u00b7 MEM "))) << system.toStdString();
    EXPECT_EQ(m_bus.itemServices().size(), 3);

    // Each item is itself to the host and to screen readers, and its pictures read on any panel.
    QMap<QString, QString> titleByID;
    QList<QImage> pictures;
    for (const QString& service : m_bus.itemServices()) {
        titleByID.insert(m_bus.itemProperty(service, QStringLiteral("Id")).toString(),
                         m_bus.itemProperty(service, QStringLiteral("Title")).toString());
        const QList<QImage> pixmaps = m_bus.iconPixmaps(service);
        ASSERT_FALSE(pixmaps.isEmpty()) << service.toStdString();
        pictures << pixmaps.last();
        for (const QImage& pixmap : pixmaps)
            for (const QColor& panel : trayTestPanels())
                // A glyph of dashes is sparse; a dark ink on a dark panel reads as nothing at all.
                EXPECT_GT(legibleShare(pixmap, panel), 0.04)
                    << service.toStdString() << " " << pixmap.width() << " px on " << panel.name().toStdString();
    }
    EXPECT_EQ(titleByID, (QMap<QString, QString>{{"vorn", "Vorn"},
                                                  {"vorn.metric.average", "Vorn AVG"},
                                                  {"vorn.system.combined", "Vorn system stats"}}));
    ASSERT_TRUE(trayPanelSheet(pictures).save(menubarRenderDir() + QStringLiteral("/tray-exported-pixmaps.png")));
}

// Model names reach the host exactly as written, and the menu carries no
// shortcut hint that no host would deliver.
class RealTrayWithNamedModels : public RealTray {
protected:
    void SetUp() override
    {
        for (const QString& name : names())
            TestFiles::writeText(m_home.file(QStringLiteral("base/models/") + name + QStringLiteral("/config.json")),
                                 R"({"model_type":"llama"})");
        RealTray::SetUp();
    }
    static QStringList names()
    {
        return {QStringLiteral("llama_3_8b_Q4_K_M"), QStringLiteral("R&D"), QStringLiteral("a__b")};
    }
};

TEST_F(RealTrayWithNamedModels, LabelsAreLiteralAndCarryNoShortcutHints)
{
    ASSERT_TRUE(waitForRow(QStringLiteral("Server: running (port %1)").arg(m_port)));
    const auto rawLabels = [&] {
        QStringList labels;
        std::function<void(const DBusMenuRow&)> walk = [&](const DBusMenuRow& row) {
            for (const DBusMenuRow& child : row.children) {
                labels << child.properties.value(QStringLiteral("label")).toString();
                EXPECT_FALSE(child.properties.contains(QStringLiteral("shortcut"))) << labels.last().toStdString();
                walk(child);
            }
        };
        walk(menu());
        return labels;
    };
    QStringList labels;
    ASSERT_TRUE(waitUntil([&] {
        m_bus.aboutToShow(m_service, 0);
        labels = rawLabels();
        return labels.filter(QStringLiteral("a____b")).size() == 1;
    }, 20s)) << labels.join('\n').toStdString();
    // "_" goes out doubled, "&" as it is; read back the way a host reads them, each is the name.
    EXPECT_EQ(labels.filter(QStringLiteral("llama__3__8b__Q4__K__M")).size(), 1) << labels.join('\n').toStdString();
    EXPECT_EQ(labels.filter(QStringLiteral("R&D")).size(), 1) << labels.join('\n').toStdString();
    const QStringList shown = menu().lines();
    for (const QString& name : names())
        EXPECT_EQ(shown.filter(name).size(), 1) << name.toStdString() << "\n" << shown.join('\n').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Quit Vorn")));
}

// A tray host that starts after the application (autostart order), or
// restarts (a panel crash): every enabled item registers with it, each time.
TEST(LateTray, EveryEnabledItemRegistersWithAWatcherThatComesLateOrComesBack)
{
    TempHome home;
    TrayBus bus(TrayBus::Host::none);
    ASSERT_TRUE(bus.ready());
    switchOn(home, {"showLiveActivityInMenuBar", "menubar.showCPU"});
    QProcess vorn;
    launch(vorn, home, bus, freeLoopbackPort());
    const std::multiset<QString> everyItem = {"vorn", "vorn.metric.live", "vorn.system.combined"};
    waitUntil([] { return false; }, 6s);
    ASSERT_EQ(vorn.state(), QProcess::Running) << vorn.readAll().toStdString();

    ASSERT_TRUE(bus.startWatcher());
    EXPECT_TRUE(waitUntil([&] { return itemIDs(bus) == everyItem; }, 10s)) << bus.itemServices().size();
    const std::optional<QString> main = [&]() -> std::optional<QString> {
        for (const QString& service : bus.itemServices())
            if (bus.itemProperty(service, QStringLiteral("Id")).toString() == QLatin1String("vorn"))
                return service;
        return std::nullopt;
    }();
    ASSERT_TRUE(main);
    const std::optional<DBusMenuRow> layout = bus.layout(*main);
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->find(QStringLiteral("Quit Vorn")));

    bus.stopWatcher();
    waitUntil([] { return false; }, 1s);
    ASSERT_TRUE(bus.startWatcher());
    EXPECT_TRUE(waitUntil([&] { return itemIDs(bus) == everyItem; }, 10s)) << bus.itemServices().size();
    quit(vorn);
}

// The probe counts the icon as shown only once the watcher took it: a
// watcher that turns items away leaves it hidden, host or not.
TEST(RefusingTray, TheIconCountsAsHiddenUntilTheWatcherRegisteredIt)
{
    TempHome home;
    TrayBus bus(TrayBus::Host::refusing);
    ASSERT_TRUE(bus.ready());
    QProcess vorn;
    launch(vorn, home, bus, freeLoopbackPort());
    ASSERT_TRUE(waitUntil([&] { return !menubarLog(home).isEmpty() || vorn.state() == QProcess::NotRunning; }, 20s))
        << vorn.readAll().toStdString();
    const QString probe = menubarLog(home).first();
    EXPECT_TRUE(probe.contains(QLatin1String("visibility probe: hidden=true"))) << probe.toStdString();
    EXPECT_TRUE(probe.contains(QLatin1String("sni_host=true registered=false"))) << probe.toStdString();
    quit(vorn);
}

// On a desktop whose watcher takes the icon at once, the probe finds it
// shown, and the icon registered exactly once: it is made once at launch.
TEST_F(RealTray, TheIconIsMadeOnceAndTheProbeFindsItRegistered)
{
    ASSERT_TRUE(waitUntil([&] { return !menubarLog(m_home).isEmpty(); }, 20s));
    const QString probe = menubarLog(m_home).first();
    EXPECT_TRUE(probe.contains(QLatin1String("visibility probe: hidden=false sni_host=true registered=true")))
        << probe.toStdString();
    EXPECT_EQ(m_bus.registrations(), 1);
    EXPECT_EQ(m_bus.registrationsOf(QStringLiteral("vorn")), 1);
    EXPECT_EQ(m_bus.itemServices().size(), 1);
}

// A launch whose start is refused (port 70000): the application rebuilds its
// menu around the failure, the icon stays the one it made at launch, and
// Start from the menu asks the lifecycle again, which refuses again.
TEST(FailedStartTray, TheIconOutlivesTheRebuiltMenuAndStartTriesAgain)
{
    TempHome home;
    TrayBus bus;
    ASSERT_TRUE(bus.ready());
    QProcess vorn;
    launch(vorn, home, bus, 70000);
    ASSERT_TRUE(waitUntil([&] { return bus.itemService().has_value() || vorn.state() == QProcess::NotRunning; }, 20s));
    const QString service = *bus.itemService();
    // The header is cut to the menu's width.
    const QString header = QStringLiteral("Server: bootstrap failed (Port must be a number between 1");
    const auto menu = [&] { return bus.layout(service).value_or(DBusMenuRow{}); };
    ASSERT_TRUE(waitUntil([&] { return !menu().lines().filter(header).isEmpty(); }, 20s))
        << menu().lines().join('\n').toStdString();
    waitUntil([] { return false; }, 1s);
    EXPECT_EQ(bus.registrations(), 1);
    EXPECT_EQ(bus.registrationsOf(QStringLiteral("vorn")), 1);
    EXPECT_EQ(bus.itemServices(), QStringList{service});

    const DBusMenuRow* start = menu().find(QStringLiteral("Start Server"));
    ASSERT_TRUE(start);
    ASSERT_TRUE(start->enabled());
    QByteArray output;
    bus.click(service, start->id);
    EXPECT_TRUE(waitUntil([&] {
        output += vorn.readAll();
        return output.contains("Vorn: start failed \xe2\x80\x94 Port must be a number between 1 and 65535.");
    }, 10s)) << output.toStdString();
    quit(vorn);
}

} // namespace
