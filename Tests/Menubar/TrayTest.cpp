#include "TrayBus.h"
#include "MenubarRender.h"
#include "TrayPicture.h"

#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"
#include "Support/Wayland/SwayDesktop.h"
#include "Support/X11/PanelProcess.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPainter>
#include <QSettings>
#include <QSvgRenderer>
#include <QTcpSocket>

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

// The application in `environment`.
void launch(QProcess& vorn, const QProcessEnvironment& environment)
{
    vorn.setProcessEnvironment(environment);
    vorn.setProcessChannelMode(QProcess::MergedChannels);
    vorn.start(QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn"), {});
}

// The application on `bus`'s desktop.
void launch(QProcess& vorn, const TempHome& home, const TrayBus& bus, int port)
{
    launch(vorn, vornEnvironment(home, bus, port));
}

// `environment` for a native client of `sway` (its session bus stays the
// tray's), with a runtime folder of its own under `home`.
void onSwayNatively(QProcessEnvironment& environment, const TempHome& home, const SwayDesktop& sway)
{
    const QString runtime = home.file(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), sway.socket());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.remove(QStringLiteral("DISPLAY"));
}

// Where sway shows the windows of `vorn`, each with its border.
QList<QRect> swayWindowRects(const SwayDesktop& sway, const QProcess& vorn)
{
    QList<QRect> rects;
    for (const QJsonObject& window : sway.windowsOf(vorn.processId())) {
        const QJsonObject rect = window.value(QLatin1String("rect")).toObject();
        rects << QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
                       rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt());
    }
    return rects;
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

// The D-Bus name of the application's main item on `bus`, once it registered.
std::optional<QString> mainItem(TrayBus& bus)
{
    for (const QString& service : bus.itemServices())
        if (bus.itemProperty(service, QStringLiteral("Id")).toString() == QLatin1String("vorn"))
            return service;
    return std::nullopt;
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

// The symbolic icon `name` from the item's icon theme at `themePath`, drawn at
// `pixels` in `ink` as a host that recolours symbolic icons draws it.
QImage symbolicIcon(const QString& themePath, const QString& name, const QColor& ink, int pixels)
{
    QByteArray svg = TestFiles::readText(themePath + QStringLiteral("/hicolor/scalable/status/") + name + QStringLiteral(".svg"));
    if (svg.isEmpty())
        return {};
    // The host's own colour in place of the one the file names for its text class.
    svg.replace("#232629", ink.name().toLatin1());
    QSvgRenderer renderer(svg);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// A desktop's tray host, named as the session names it, and whether it inks
// a symbolic icon in its panel's current colour at every paint.
struct MainIconHost {
    const char* name;
    const char* desktop;  // XDG_CURRENT_DESKTOP
    bool inksSymbolicIcons;
    friend void PrintTo(const MainIconHost& c, std::ostream* out) { *out << c.name; }
};

// The tray fixture `Base` on the desktop its case names.
template <class Base, class Case>
class OnDesktop : public Base, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        this->m_home.setEnv("XDG_CURRENT_DESKTOP", QByteArray(this->GetParam().desktop));
        Base::SetUp();
    }
};

class MainIconOnHost : public OnDesktop<RealTray, MainIconHost> {};

// Hosts that recolour symbolic icons at every paint (Plasma, GNOME's
// extension) draw the main cube by name in their panel's own ink, where the
// grey running cube read as disabled. The others get the picture alone:
// xfce4-panel inks a name once, so a live switch of its panel's shade left
// the cube in the old ink (1.1:1), and LXQt inks it in its icon theme's grey
// (1.37:1 on its dark panel). Stopped is the outline, running the filled cube.
TEST_P(MainIconOnHost, NamesItsCubeOnlyWhereTheHostInksIt)
{
    const auto name = [&] { return m_bus.itemProperty(m_service, QStringLiteral("IconName")).toString(); };
    ASSERT_TRUE(waitForRow(QStringLiteral("Server: running (port %1)").arg(m_port)));
    if (!GetParam().inksSymbolicIcons) {
        // The picture changes with the state; the name never comes.
        const auto picture = [&] {
            const QList<QImage> images = m_bus.iconPixmaps(m_service);
            return images.isEmpty() ? QImage() : images.last();
        };
        ASSERT_FALSE(picture().isNull());
        const QImage running = picture();
        EXPECT_EQ(name(), QString());
        EXPECT_EQ(m_bus.itemProperty(m_service, QStringLiteral("IconThemePath")).toString(), QString());
        m_bus.click(m_service, menu().find(QStringLiteral("Stop Server"))->id);
        EXPECT_TRUE(waitForRow(QStringLiteral("Vorn stopped")));
        EXPECT_TRUE(waitUntil([&] { return picture() != running; }, 10s)) << "the stopped cube's picture";
        EXPECT_EQ(name(), QString());
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return name() == QLatin1String("vorn-menubar-filled-symbolic"); }, 10s)) << name().toStdString();
    const QString themePath = m_bus.itemProperty(m_service, QStringLiteral("IconThemePath")).toString();
    EXPECT_FALSE(m_bus.iconPixmaps(m_service).isEmpty()) << "the picture stays for hosts that do not recolour";

    struct Panel {
        QColor ground, ink;
    };
    // Breeze's light panel with its text colour, GNOME's black bar with white.
    const Panel panels[] = {{QColor(0xCF, 0xD2, 0xD4), QColor(0x23, 0x26, 0x29)}, {Qt::black, Qt::white}};
    QImage sheet(4 * (16 + 16 + 22 + 22) + 40, 2 * (4 * 22 + 8), QImage::Format_ARGB32);
    QPainter drawing(&sheet);
    int row = 0;
    for (const Panel& panel : panels) {
        drawing.fillRect(QRect(0, row * (4 * 22 + 8), sheet.width(), 4 * 22 + 8), panel.ground);
        int x = 8;
        for (const int pixels : {16, 22})
            for (const char* name : {"vorn-menubar-outline-symbolic", "vorn-menubar-filled-symbolic"}) {
                const QImage icon = symbolicIcon(themePath, QLatin1String(name), panel.ink, pixels);
                drawing.drawImage(QRect(x, row * (4 * 22 + 8) + 4, 4 * pixels, 4 * pixels), icon);
                x += 4 * pixels + 8;
            }
        ++row;
    }
    drawing.end();
    ASSERT_TRUE(sheet.save(menubarRenderDir() + QStringLiteral("/tray-main-symbolic-icons.png")));
    for (const Panel& panel : panels)
        for (const int pixels : {16, 22}) {
            const QImage filled = symbolicIcon(themePath, QStringLiteral("vorn-menubar-filled-symbolic"), panel.ink, pixels);
            const QImage outline = symbolicIcon(themePath, QStringLiteral("vorn-menubar-outline-symbolic"), panel.ink, pixels);
            ASSERT_FALSE(filled.isNull() || outline.isNull()) << themePath.toStdString();
            // Both read in the panel's ink; the running one as a solid body, the stopped one as lines.
            const int solidFilled = solidPixelsStandingOut(filled, panel.ground, 4.5);
            const int solidOutline = solidPixelsStandingOut(outline, panel.ground, 4.5);
            EXPECT_GT(pixelsStandingOut(outline, panel.ground, 4.5), pixels * 2) << pixels;
            EXPECT_GT(solidFilled, pixels * pixels / 8) << pixels;
            EXPECT_GT(solidFilled, 3 * solidOutline) << pixels;
        }

    m_bus.click(m_service, menu().find(QStringLiteral("Stop Server"))->id);
    EXPECT_TRUE(waitForRow(QStringLiteral("Vorn stopped")));
    EXPECT_TRUE(waitUntil([&] { return name() == QLatin1String("vorn-menubar-outline-symbolic"); }, 10s)) << name().toStdString();
    EXPECT_EQ(m_bus.itemProperty(m_service, QStringLiteral("IconThemePath")).toString(), themePath);
}

INSTANTIATE_TEST_SUITE_P(Hosts, MainIconOnHost,
                         testing::Values(MainIconHost{"Plasma", "KDE", true},
                                         MainIconHost{"GnomeExtension", "ubuntu:GNOME", true},
                                         MainIconHost{"XfcePanel", "XFCE", false},
                                         MainIconHost{"LxqtPanel", "LXQt", false},
                                         MainIconHost{"UnknownDesktop", "", false}),
                         [](const testing::TestParamInfo<MainIconHost>& info) { return std::string(info.param.name); });

// Runs `xdotool` with `arguments` on `bus`'s display; its output lines.
QStringList xdotool(const TrayBus& bus, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment display = QProcessEnvironment::systemEnvironment();
    display.insert(QStringLiteral("DISPLAY"), bus.display());
    tool.setProcessEnvironment(display);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(5000);
    return QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The windows of `vorn` on screen (the alert, the main window) on `bus`'s display.
QStringList vornWindows(const TrayBus& bus, const QProcess& vorn)
{
    return xdotool(bus, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(vorn.processId()), QStringLiteral("--name"), QStringLiteral(".")});
}

// The titles of `vorn`'s windows on screen (the alert's and the main window's are "Vorn").
QStringList vornWindowNames(const TrayBus& bus, const QProcess& vorn)
{
    QStringList names;
    for (const QString& window : vornWindows(bus, vorn))
        names << xdotool(bus, {QStringLiteral("getwindowname"), window}).value(0);
    return names;
}

int visibleWindows(const TrayBus& bus, const QProcess& vorn)
{
    return int(vornWindows(bus, vorn).size());
}

// The log's messages without their timestamps.
QStringList logMessages(const TempHome& home)
{
    QStringList messages = menubarLog(home);
    for (QString& line : messages)
        line = line.mid(20);
    return messages;
}

// How a desktop's tray comes up after the application: a watcher that
// appears late (its host with it), a watcher whose host registers late, or
// nothing at all.
// What comes after the alert where no tray came in time.
enum class TrayAfterAlert { none, statusNotifierWatcher, xembedTray };

struct LateTrayCase {
    const char* name;
    TrayBus::Host host;
    std::function<void(TrayBus&)> comes;  // what the desktop does 6 s in; none: nothing ever
    QStringList log;                      // how each line of the tray's log starts
    TrayAfterAlert afterAlert = TrayAfterAlert::none;
    friend void PrintTo(const LateTrayCase& c, std::ostream* out) { *out << c.name; }
};

class TrayComingUp : public testing::TestWithParam<LateTrayCase> {};

// A tray that comes a few seconds late is no hidden icon: the check waits
// for it, the icon registers, and neither an alert nor the window shows. A
// desktop with no tray at all gets the one alert, with the window; a tray
// that comes after all closes the alert, which is no longer true.
TEST_P(TrayComingUp, TheCheckWaitsForALateTrayAndAlertsOnlyWhenNoneCame)
{
    const LateTrayCase& c = GetParam();
    TempHome home;
    TrayBus bus(c.host);
    ASSERT_TRUE(bus.ready());
    QProcessEnvironment env = vornEnvironment(home, bus, freeLoopbackPort());
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    QProcess vorn;
    vorn.setProcessEnvironment(env);
    vorn.setProcessChannelMode(QProcess::MergedChannels);
    vorn.start(QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn"), {});
    waitUntil([] { return false; }, 6s);
    ASSERT_EQ(vorn.state(), QProcess::Running) << vorn.readAll().toStdString();
    if (c.comes)
        c.comes(bus);
    const auto logStarts = [&] {
        const QStringList written = logMessages(home);
        if (written.size() != c.log.size())
            return false;
        for (qsizetype i = 0; i < written.size(); ++i)
            if (!written[i].startsWith(c.log[i]))
                return false;
        return true;
    };
    ASSERT_TRUE(waitUntil(logStarts, 45s)) << logMessages(home).join('\n').toStdString();
    waitUntil([] { return false; }, 1500ms);
    EXPECT_TRUE(logStarts()) << logMessages(home).join('\n').toStdString();  // nothing more: no second alert
    if (c.comes) {
        EXPECT_EQ(bus.registrationsOf(QStringLiteral("vorn")), 1);
        EXPECT_EQ(visibleWindows(bus, vorn), 0);
    } else {
        EXPECT_TRUE(waitUntil([&] { return visibleWindows(bus, vorn) == 2; }, 10s)) << visibleWindows(bus, vorn);
    }
    // The tray comes after all: the alert goes (it says something no longer true), the window stays.
    PanelProcess xembedTray;
    switch (c.afterAlert) {
    case TrayAfterAlert::none: break;
    case TrayAfterAlert::statusNotifierWatcher:
        ASSERT_TRUE(bus.startWatcher());
        EXPECT_TRUE(waitUntil([&] { return visibleWindows(bus, vorn) == 1; }, 10s)) << visibleWindows(bus, vorn);
        EXPECT_EQ(logMessages(home).value(c.log.size()),
                  QStringLiteral("hidden alert closed: the tray icon is registered with a host"));
        break;
    case TrayAfterAlert::xembedTray:
        xembedTray.start(QStringLiteral("trayer"), {QStringLiteral("--display=") + bus.display(), QStringLiteral("--edge"),
                                                    QStringLiteral("top")});
        ASSERT_TRUE(xembedTray.started()) << "trayer is not installed (scripts/setup)";
        EXPECT_TRUE(waitUntil([&] {
            return logMessages(home).value(c.log.size())
                   == QLatin1String("hidden alert closed: the tray icon is in an XEmbed tray");
        }, 20s)) << logMessages(home).join('\n').toStdString();
        EXPECT_TRUE(waitUntil([&] { return vornWindowNames(bus, vorn).count(QStringLiteral("Vorn")) == 1; }, 10s))
            << vornWindowNames(bus, vorn).join(QStringLiteral(", ")).toStdString();
        break;
    }
    quit(vorn);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, TrayComingUp,
    testing::Values(
        LateTrayCase{"WatcherLate6s", TrayBus::Host::none, [](TrayBus& bus) { bus.startWatcher(); },
                     {"visibility probe: no tray host yet, waiting up to 30s", "visibility probe: a tray host appeared",
                      "visibility probe: hidden=false sni_host=true registered=true"}},
        LateTrayCase{"HostLate6s", TrayBus::Host::hostless, [](TrayBus& bus) { bus.registerHost(); },
                     {"visibility probe: no tray host yet, waiting up to 30s", "visibility probe: a tray host appeared",
                      "visibility probe: hidden=false sni_host=true registered=true"}},
        LateTrayCase{"NoHostEver", TrayBus::Host::none, {},
                     {"visibility probe: no tray host yet, waiting up to 30s", "visibility probe: no tray host came",
                      "visibility probe: hidden=true", "visibility probe: recreated tray icon, re-probing in 1s",
                      "visibility probe: after recreate: hidden=true", "hidden alert shown"},
                     TrayAfterAlert::statusNotifierWatcher},
        LateTrayCase{"NoHostThenAnXEmbedTray", TrayBus::Host::none, {},
                     {"visibility probe: no tray host yet, waiting up to 30s", "visibility probe: no tray host came",
                      "visibility probe: hidden=true", "visibility probe: recreated tray icon, re-probing in 1s",
                      "visibility probe: after recreate: hidden=true", "hidden alert shown"},
                     TrayAfterAlert::xembedTray}),
    [](const testing::TestParamInfo<LateTrayCase>& info) { return std::string(info.param.name); });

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
            for (const QColor& panel : trayTestPanels()) {
                // A glyph of dashes is sparse; a dark ink on a dark panel reads
                // as nothing at all. At 16 px a glyph is its figures alone (two
                // dashes, or bars with a low level): some of it stands out.
                if (pixmap.width() <= 16) {
                    EXPECT_GT(pixelsStandingOut(pixmap, panel, 3), 4)
                        << service.toStdString() << " at 16 px on " << panel.name().toStdString();
                } else if (pixmap.width() <= 22) {
                    // At one pixel per point the rates are a mid grey, over 3:1 from either panel.
                    EXPECT_GT(pixelsStandingOut(pixmap, panel, 3), 0.04 * 22 * 22)
                        << service.toStdString() << " at 22 px on " << panel.name().toStdString();
                } else {
                    EXPECT_GT(legibleShare(pixmap, panel), 0.04)
                        << service.toStdString() << " " << pixmap.width() << " px on " << panel.name().toStdString();
                }
            }
    }
    EXPECT_EQ(titleByID, (QMap<QString, QString>{{"vorn", "Vorn"},
                                                  {"vorn.metric.average", "Vorn AVG"},
                                                  {"vorn.system.combined", "Vorn system stats"}}));
    ASSERT_TRUE(trayPanelSheet(pictures).save(menubarRenderDir() + QStringLiteral("/tray-exported-pixmaps.png")));
}

// While an item's popover shows the item has no tooltip and no title (which
// xfce4-panel shows where the tooltip is empty), so a host's tooltip neither
// covers the popover nor stays on screen after it; both come back when the
// popover closes.
TEST_F(RealTrayWithItems, NoTooltipOrTitleWhileThePopoverShows)
{
    std::optional<QString> system;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& service : m_bus.itemServices())
            if (m_bus.itemProperty(service, QStringLiteral("Id")).toString() == QLatin1String("vorn.system.combined"))
                system = service;
        return system && m_bus.toolTipTitle(*system).value_or(QString()).startsWith(QStringLiteral("Vorn \u00b7 CPU"));
    }, 20s));
    for (int round = 0; round < 2; ++round) {
        m_bus.activate(*system);
        const auto title = [&] { return m_bus.itemProperty(*system, QStringLiteral("Title")).toString(); };
        EXPECT_TRUE(waitUntil([&] { return m_bus.toolTipTitle(*system) == QString(); }, 10s))
            << round << ": " << m_bus.toolTipTitle(*system).value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(title(), QString()) << round;
        EXPECT_EQ(visibleWindows(m_bus, m_vorn), 1);
        m_bus.activate(*system);  // a second click closes it
        EXPECT_TRUE(waitUntil([&] {
            return m_bus.toolTipTitle(*system).value_or(QString()).startsWith(QStringLiteral("Vorn \u00b7 CPU"));
        }, 10s)) << round;
        EXPECT_EQ(title(), QStringLiteral("Vorn system stats")) << round;
        EXPECT_TRUE(waitUntil([&] { return visibleWindows(m_bus, m_vorn) == 0; }, 10s));
    }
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
    const std::optional<QString> main = mainItem(bus);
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

// A watcher that drops each item right after its first registration while
// the item still owns its name, as GNOME's indicator extension may on a busy
// machine: every item registers again by itself, and then stands in the
// watcher's list once, for good.
TEST(DroppingTray, EveryItemTheWatcherDroppedComesBackOnce)
{
    TempHome home;
    TrayBus bus(TrayBus::Host::dropping);
    ASSERT_TRUE(bus.ready());
    switchOn(home, {"showLiveActivityInMenuBar", "menubar.showAverageActivity", "menubar.showAlltimeActivity",
                    "menubar.showCPU", "menubar.showMemory"});
    QProcess vorn;
    launch(vorn, home, bus, freeLoopbackPort());
    const std::multiset<QString> everyItem = {"vorn", "vorn.metric.live", "vorn.metric.average",
                                              "vorn.metric.alltime", "vorn.system.combined"};
    EXPECT_TRUE(waitUntil([&] { return bus.drops() == 5 && itemIDs(bus) == everyItem; }, 20s))
        << "drops " << bus.drops() << ", items " << bus.itemServices().join(' ').toStdString() << "\n"
        << vorn.readAll().toStdString();
    // Kept by the watcher, no item is registered again.
    waitUntil([] { return false; }, 4s);
    EXPECT_EQ(itemIDs(bus), everyItem);
    EXPECT_EQ(bus.registrations(), 10);
    EXPECT_TRUE(menubarLog(home).filter(QStringLiteral("hidden alert shown")).isEmpty())
        << menubarLog(home).join('\n').toStdString();
    quit(vorn);
}

// A watcher that no panel draws for (a desktop service started outside its
// desktop) beside a working XEmbed tray: the icon goes to the XEmbed tray,
// not to a watcher where no one would see it.
TEST(HostlessWatcherTray, TheIconGoesToTheXEmbedTray)
{
    TempHome home;
    TrayBus bus(TrayBus::Host::hostless);
    ASSERT_TRUE(bus.ready());
    QProcess trayer;
    QProcessEnvironment display = QProcessEnvironment::systemEnvironment();
    display.insert(QStringLiteral("DISPLAY"), bus.display());
    trayer.setProcessEnvironment(display);
    trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                            QStringLiteral("right"), QStringLiteral("--widthtype"),
                                            QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("120"),
                                            QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--tint"),
                                            QStringLiteral("0xf0f0f0"), QStringLiteral("--transparent"),
                                            QStringLiteral("true"), QStringLiteral("--alpha"), QStringLiteral("0")});
    ASSERT_TRUE(trayer.waitForStarted(5000)) << "trayer is not installed (scripts/setup)";
    waitUntil([] { return false; }, 1s);
    QProcess vorn;
    launch(vorn, home, bus, freeLoopbackPort());
    ASSERT_TRUE(waitUntil([&] {
        return !menubarLog(home).filter(QStringLiteral("visibility probe: hidden=")).isEmpty()
               || vorn.state() == QProcess::NotRunning;
    }, 45s)) << menubarLog(home).join('\n').toStdString();
    const QString probe = menubarLog(home).filter(QStringLiteral("visibility probe: hidden=")).first();
    EXPECT_TRUE(probe.contains(QLatin1String("hidden=false sni_host=false tray=true visible=true"))) << probe.toStdString();
    EXPECT_EQ(bus.registrations(), 0);
    EXPECT_TRUE(menubarLog(home).filter(QStringLiteral("hidden alert shown")).isEmpty());
    // The panel as a user sees it, to look at.
    QProcess shot;
    shot.setProcessEnvironment(display);
    shot.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                          QStringLiteral("160x32+1120+0"),
                                          menubarRenderDir() + QStringLiteral("/tray-xembed-hostless-watcher.png")});
    shot.waitForFinished(10000);
    quit(vorn);
    trayer.terminate();
    trayer.waitForFinished(3000);
}

// Quitting while the server ignores SIGTERM: the reap takes its bounded
// while, and the icons leave the tray with the windows, before it.
TEST(QuitTray, TheIconsLeaveTheTrayBeforeTheServerIsReaped)
{
    TempHome home;
    TrayBus bus;
    ASSERT_TRUE(bus.ready());
    switchOn(home, {"showLiveActivityInMenuBar"});
    const int port = freeLoopbackPort();
    QProcessEnvironment env = vornEnvironment(home, bus, port);
    env.insert(QStringLiteral("VORN_DEV_IGNORE_SIGTERM"), QStringLiteral("1"));
    QProcess vorn;
    launch(vorn, env);
    ASSERT_TRUE(waitUntil([&] { return bus.itemServices().size() == 2 || vorn.state() == QProcess::NotRunning; }, 20s));
    const std::optional<QString> main = mainItem(bus);
    ASSERT_TRUE(main);
    const QString running = QStringLiteral("Server: running (port %1)").arg(port);
    ASSERT_TRUE(waitUntil([&] {
        bus.aboutToShow(*main, 0);
        return bus.layout(*main).value_or(DBusMenuRow{}).find(running) != nullptr;
    }, 20s));
    const DBusMenuRow menu = bus.layout(*main).value_or(DBusMenuRow{});
    const DBusMenuRow* quitRow = menu.find(QStringLiteral("Quit Vorn"));
    ASSERT_TRUE(quitRow);
    bus.click(*main, quitRow->id);
    EXPECT_TRUE(waitUntil([&] { return bus.itemServices().isEmpty(); }, 3s)) << bus.itemServices().size();
    EXPECT_EQ(vorn.state(), QProcess::Running);  // still reaping the server
    EXPECT_TRUE(vorn.waitForFinished(20000));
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


// The port is held by another program: every Start chosen from the menu
// answers with the conflict alert again once the last one was dismissed, and
// a Start while it is still open shows no second copy.
TEST(PortHeldTray, EveryStartFromTheMenuShowsTheConflictAlertAgain)
{
    TempHome home;
    TrayBus bus;
    ASSERT_TRUE(bus.ready());
    const int port = freeLoopbackPort();
    QProcess holder;
    holder.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                                             QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(waitUntil([&] {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        return probe.waitForConnected(500);
    }, 10s));
    QProcess vorn;
    launch(vorn, home, bus, port);
    ASSERT_TRUE(waitUntil([&] { return bus.itemService().has_value() || vorn.state() == QProcess::NotRunning; }, 20s));
    const QString service = *bus.itemService();
    const auto menu = [&] { return bus.layout(service).value_or(DBusMenuRow{}); };
    const auto alertsShown = [&] { return visibleWindows(bus, vorn); };
    const auto clickStart = [&] {
        const DBusMenuRow* start = menu().find(QStringLiteral("Start Server"));
        ASSERT_TRUE(start) << menu().lines().join('\n').toStdString();
        bus.click(service, start->id);
    };
    ASSERT_TRUE(waitUntil([&] { return alertsShown() == 1; }, 20s)) << vorn.readAll().toStdString();
    ASSERT_TRUE(waitUntil([&] { return menu().find(QStringLiteral("Start Server")) != nullptr; }, 10s));

    // While it is open a Start shows no second one.
    clickStart();
    waitUntil([] { return false; }, 2s);
    EXPECT_EQ(alertsShown(), 1);

    for (int round = 0; round < 2; ++round) {
        const QStringList alert = vornWindows(bus, vorn);
        ASSERT_EQ(alert.size(), 1);
        xdotool(bus, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), alert.first(), QStringLiteral("key"),
                      QStringLiteral("Return")});
        ASSERT_TRUE(waitUntil([&] { return alertsShown() == 0; }, 10s)) << "the alert was not dismissed";
        clickStart();
        EXPECT_TRUE(waitUntil([&] { return alertsShown() == 1; }, 20s)) << "round " << round << ": no alert";
    }
    quit(vorn);
    holder.kill();
    holder.waitForFinished();
}

} // namespace

// The window manager's work area leaves a 24-pixel panel at the bottom of
// the 1280x800 screen; the icon sits in it.
constexpr QRect kAvailable(0, 0, 1280, 776);
constexpr QPoint kIconCentre(1200, 788);

// The rectangles of `vorn`'s windows on screen (menus included) on `bus`'s display.
QList<QRect> vornWindowRects(const TrayBus& bus, const QProcess& vorn)
{
    QList<QRect> rects;
    const QStringList windows = xdotool(bus, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--pid"), QString::number(vorn.processId()),
                                              QStringLiteral("--class"), QStringLiteral(".")});
    for (const QString& window : windows) {
        // "X=…", "Y=…", "WIDTH=…", "HEIGHT=…"
        QMap<QString, int> shape;
        for (const QString& line : xdotool(bus, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}))
            shape.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
        rects << QRect(shape.value(QStringLiteral("X")), shape.value(QStringLiteral("Y")),
                       shape.value(QStringLiteral("WIDTH")), shape.value(QStringLiteral("HEIGHT")));
    }
    return rects;
}

// The work area as a window manager tells it on the root window of `bus`'s
// display, which leaves the screen's remaining edges to panels.
bool setWorkArea(const TrayBus& bus, const QRect& area)
{
    QProcess xprop;
    QProcessEnvironment display = QProcessEnvironment::systemEnvironment();
    display.insert(QStringLiteral("DISPLAY"), bus.display());
    xprop.setProcessEnvironment(display);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_WORKAREA"), QStringLiteral("32c"),
                 QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"),
                 QStringLiteral("%1, %2, %3, %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())});
    return xprop.waitForFinished(5000) && xprop.exitCode() == 0;
}

class RealTrayOverABottomPanel : public RealTray {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(setWorkArea(m_bus, kAvailable));
        RealTray::SetUp();
        ASSERT_TRUE(waitForRow(QStringLiteral("Quit Vorn")));
    }
};

// How a host clicks the main item, and whether a menu of ours is to open.
struct MainItemClick {
    const char* name;
    const char* desktop;  // XDG_CURRENT_DESKTOP, which names the host
    const char* method;   // the StatusNotifierItem call
    QPoint at;
    bool accepted;        // else refused, and the host shows the menu it read itself
    friend void PrintTo(const MainItemClick& c, std::ostream* out) { *out << c.name; }
};

class MainItemClicks : public OnDesktop<RealTrayOverABottomPanel, MainItemClick> {};

// Plasma clicks the main item with Activate although it is a menu, and shows
// its own menu, by the panel, when the item refuses; GNOME's extension opens
// its own menu on a click and sends Activate on a double click: so there a
// click opens that one menu and none of ours over the panel. LXQt's panel
// shows nothing on the refusal: there the click is taken and our menu drops
// at its point, above the panel. A host that draws no menu asks for ours with
// ContextMenu, and gets it, above the panel.
TEST_P(MainItemClicks, OpenOneMenuAndNoneOverThePanel)
{
    const MainItemClick& c = GetParam();
    const bool accepted = c.method == std::string_view("Activate") ? m_bus.activate(m_service, c.at)
                                                                   : m_bus.contextMenu(m_service, c.at);
    EXPECT_EQ(accepted, c.accepted) << "a host shows its own menu only when the item refuses the click";
    QList<QRect> shown;
    if (!c.accepted) {
        // Anything the click opened would show by the time the menu answers again.
        EXPECT_TRUE(waitForRow(QStringLiteral("Quit Vorn")));
        EXPECT_FALSE(waitUntil([&] { return !vornWindowRects(m_bus, m_vorn).isEmpty(); }, 2s))
            << "a menu of ours opened beside the host's";
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return !(shown = vornWindowRects(m_bus, m_vorn)).isEmpty(); }, 10s));
    ASSERT_EQ(shown.size(), 1);
    const QRect menu = shown.first();
    EXPECT_TRUE(kAvailable.contains(menu)) << menu.x() << "," << menu.y() << " " << menu.width() << "x" << menu.height();
    EXPECT_LE(std::abs(menu.bottom() - kAvailable.bottom()), 8) << "the menu stands on the panel, by the icon";
    EXPECT_TRUE(menu.left() <= c.at.x() && c.at.x() <= menu.right() + 1)
        << "the menu is not over the click at " << c.at.x() << ": " << menu.x() << "-" << menu.right();
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, MainItemClicks,
    testing::Values(
        MainItemClick{"PlasmaLeftClick", "KDE", "Activate", QPoint(kIconCentre.x(), kAvailable.bottom() + 1), false},
        MainItemClick{"GnomeExtensionDoubleClick", "ubuntu:GNOME", "Activate", kIconCentre, false},
        MainItemClick{"LxqtLeftClick", "LXQt", "Activate", kIconCentre, true},
        MainItemClick{"HostWithoutMenuRightClick", "XFCE", "ContextMenu", kIconCentre, true}),
    [](const testing::TestParamInfo<MainItemClick>& info) { return std::string(info.param.name); });

// Where the application runs: on an X server, or natively on a Wayland compositor.
enum class Screen { x11, swayNative };

// How a host opens a metric item's popover, and where the popover is to show.
struct PopoverClick {
    const char* name;
    Screen screen;
    const char* desktop;        // XDG_CURRENT_DESKTOP
    QRect available;            // the work area the window manager tells
    std::optional<QPoint> at;   // Activate(x, y) at this point; none: the item's menu row
    QPoint pointer;             // where X last saw the pointer
    std::function<bool(const QRect& popover)> placed;
    friend void PrintTo(const PopoverClick& c, std::ostream* out) { *out << c.name; }
};

class MetricPopoverOpens : public testing::TestWithParam<PopoverClick> {};

TEST_P(MetricPopoverOpens, ByItsItem)
{
    const PopoverClick& c = GetParam();
    qputenv("XDG_CURRENT_DESKTOP", c.desktop);
    TempHome home;
    TrayBus bus;
    ASSERT_TRUE(bus.ready());
    std::optional<SwayDesktop> sway;
    if (c.screen == Screen::swayNative) {
        sway.emplace("1600x1000");
        if (!sway->unavailable().isEmpty())
            GTEST_SKIP() << sway->unavailable().toStdString();
        ASSERT_TRUE(sway->addKeyboard());
        sway->command(QStringLiteral("seat seat0 cursor set %1 %2").arg(c.pointer.x()).arg(c.pointer.y()));
    } else {
        ASSERT_TRUE(setWorkArea(bus, c.available));
        xdotool(bus, {QStringLiteral("mousemove"), QString::number(c.pointer.x()), QString::number(c.pointer.y())});
    }
    switchOn(home, {"menubar.showAverageActivity"});
    QProcessEnvironment environment = vornEnvironment(home, bus, freeLoopbackPort());
    if (sway)
        onSwayNatively(environment, home, *sway);
    QProcess vorn;
    launch(vorn, environment);
    const auto shownRects = [&] { return sway ? swayWindowRects(*sway, vorn) : vornWindowRects(bus, vorn); };
    std::optional<QString> item;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& service : bus.itemServices())
            if (bus.itemProperty(service, QStringLiteral("Id")).toString() == QLatin1String("vorn.metric.average"))
                item = service;
        return item.has_value();
    }, 20s));
    if (c.at) {
        EXPECT_TRUE(bus.activate(*item, *c.at));
    } else {
        bus.aboutToShow(*item, 0);
        const std::optional<DBusMenuRow> menu = bus.layout(*item);
        ASSERT_TRUE(menu);
        const DBusMenuRow* show = menu->find(QStringLiteral("Show Average Session\u2026"));
        ASSERT_TRUE(show) << menu->lines().join('\n').toStdString();
        bus.click(*item, show->id);
    }
    QList<QRect> shown;
    ASSERT_TRUE(waitUntil([&] { return !(shown = shownRects()).isEmpty(); }, 10s)) << vorn.readAll().toStdString();
    ASSERT_EQ(shown.size(), 1);
    const QRect popover = shown.first();
    EXPECT_TRUE(c.available.contains(popover)) << popover.x() << "," << popover.y() << " " << popover.width() << "x"
                                               << popover.height();
    EXPECT_TRUE(c.placed(popover)) << popover.x() << "," << popover.y() << " " << popover.width() << "x"
                                   << popover.height();
    if (sway) {
        // A click on the empty desktop, which no window of ours sees, closes it.
        const QString shot = menubarRenderDir() + QStringLiteral("/tray-popover-sway-native.png");
        waitUntil([&] {
            const QImage screen = sway->screenshot(shot) ? QImage(shot) : QImage();
            return !screen.isNull() && screen.pixel(popover.center()) != screen.pixel(0, 0);
        }, 10s);
        const QPoint desktop(c.available.left() + 20, c.available.bottom() - 20);
        ASSERT_FALSE(popover.contains(desktop));
        ASSERT_TRUE(sway->click(desktop));
        EXPECT_TRUE(waitUntil([&] { return shownRects().isEmpty(); }, 10s)) << shownRects().size();
    }
    quit(vorn);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, MetricPopoverOpens,
    testing::Values(
        // GNOME Shell's indicators sit at the right end of its top bar; the
        // menu row's click carries no place, and X's pointer is elsewhere.
        PopoverClick{"GnomeShellMenuRow", Screen::x11, "GNOME", QRect(0, 32, 1280, 768), std::nullopt, QPoint(400, 500),
                     [](const QRect& popover) { return popover.right() == 1279 && popover.top() <= 40; }},
        PopoverClick{"UbuntuGnomeMenuRow", Screen::x11, "ubuntu:GNOME", QRect(0, 32, 1280, 768), std::nullopt, QPoint(400, 500),
                     [](const QRect& popover) { return popover.right() == 1279 && popover.top() <= 40; }},
        // Plasma's click gives the point by the panel's edge above the icon.
        PopoverClick{"PlasmaBottomPanel", Screen::x11, "KDE", QRect(0, 0, 1280, 756), QPoint(700, 756), QPoint(400, 300),
                     [](const QRect& popover) {
                         return popover.bottom() >= 740 && popover.left() <= 700 && popover.right() >= 700;
                     }},
        // Elsewhere a click without a place leaves the pointer over the icon.
        PopoverClick{"OtherDesktopMenuRow", Screen::x11, "XFCE", QRect(0, 0, 1280, 800), std::nullopt, QPoint(600, 20),
                     [](const QRect& popover) {
                         return popover.top() >= 20 && popover.top() <= 40 && popover.left() <= 600
                                && popover.right() >= 600;
                     }},
        // Natively on Wayland no client places a window of its own: sway floats it at the output's middle.
        PopoverClick{"SwayNativeMenuRow", Screen::swayNative, "sway", QRect(0, 0, 1600, 1000), std::nullopt,
                     QPoint(1500, 10), [](const QRect& popover) {
                         return std::abs(popover.center().x() - 800) <= 2 && std::abs(popover.center().y() - 500) <= 2;
                     }}),
    [](const testing::TestParamInfo<PopoverClick>& info) { return std::string(info.param.name); });
