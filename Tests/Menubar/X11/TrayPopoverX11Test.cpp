// Our items in real panels: xfce4-panel (a StatusNotifier host on the test's
// own session bus, or an XEmbed tray on a bus of its own), lxqt-panel, trayer
// and polybar. While a popover shows, none of the panel's windows (its tooltip)
// lies over it (xfce shows an item's title as its tooltip where the tooltip
// is empty); one click on another item moves to that item's popover; a drag
// off a popover clicks nothing; the main cube reads on every panel; a left
// click on the main item opens one menu, ours or the panel's, by the item.
#include "AskAI/X11Atom.h"
#include "AskAI/X11Keyboard.h"
#include "AskAI/X11Reply.h"
#include "Menubar/MenubarController.h"
#include "Menubar/MenubarIcon.h"
#include "Menubar/MenubarMetricItemsController.h"
#include "Menubar/MenubarMetricsStore.h"
#include "Menubar/MenubarPopover.h"
#include "Menubar/MenubarTray.h"
#include "Menubar/SystemMenubarItemsController.h"
#include "Menubar/TrayItem.h"
#include "Shared/Preferences.h"
#include "MenubarRender.h"
#include "MenubarTestDoubles.h"
#include "X11/PolybarConfig.h"
#include "Theme/VORNTheme.h"
#include "Support/PrivateSessionBus.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"
#include "Support/X11/CountingClient.h"
#include "Support/X11/PanelProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_connection_t* x11() { return X11Keyboard::connection(); }

void xdotool(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
}

// The tray hosts the popovers are opened from, each at the top of the screen.
enum class Host {
    xfceStatusNotifier,  // xfce4-panel drawing our items over the test's own session bus
    lxqt,                // lxqt-panel's StatusNotifier tray on the test's session bus
    xfceXEmbed,          // xfce4-panel on a session bus of its own: only its XEmbed tray is ours
    trayer,              // an XEmbed tray alone
    polybar,             // a bar with an XEmbed tray of its own drawing
};

void PrintTo(Host host, std::ostream* os);

bool overStatusNotifier(Host host) { return host == Host::xfceStatusNotifier || host == Host::lxqt; }

const char* hostName(Host host)
{
    switch (host) {
    case Host::xfceStatusNotifier: return "XfceStatusNotifier";
    case Host::lxqt: return "Lxqt";
    case Host::xfceXEmbed: return "XfceXEmbed";
    case Host::trayer: return "Trayer";
    case Host::polybar: return "Polybar";
    }
    return "";
}

void PrintTo(Host host, std::ostream* os) { *os << hostName(host); }

// The panel of `host` in a process group ended with it (xfce4-panel over a
// bus of its own comes with that bus and its settings daemon).
enum class Shade { light, dark };

// xfce4-panel's light or dark mode, set as a user does (the panel follows it live); false when xfconf never took it.
bool setXfceShade(Shade shade)
{
    const QStringList arguments {QStringLiteral("-c"), QStringLiteral("xfce4-panel"), QStringLiteral("-p"),
                                 QStringLiteral("/panels/dark-mode"), QStringLiteral("-n"), QStringLiteral("-t"),
                                 QStringLiteral("bool"), QStringLiteral("-s"),
                                 shade == Shade::dark ? QStringLiteral("true") : QStringLiteral("false")};
    return waitUntil([&] { return QProcess::execute(QStringLiteral("xfconf-query"), arguments) == 0; }, 20s);
}

class TrayHostPanel {
public:
    TrayHostPanel(Host host, Shade shade)
    {
        const bool dark = shade == Shade::dark;
        switch (host) {
        case Host::xfceStatusNotifier: m_process.start(QStringLiteral("xfce4-panel"), {}); break;
        case Host::lxqt: startLxqt(shade); break;
        case Host::xfceXEmbed:
            m_process.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("xfce4-panel")});
            break;
        case Host::trayer:
            m_process.start(QStringLiteral("trayer"),
                            {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                             QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                             QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--tint"),
                             dark ? QStringLiteral("0x202020") : QStringLiteral("0xf0f0f0"),
                             QStringLiteral("--transparent"), QStringLiteral("true"),
                             QStringLiteral("--alpha"), QStringLiteral("0")});
            break;
        case Host::polybar: startPolybar(shade); break;
        }
    }
    bool started() { return m_process.started(); }

private:
    // A bar across the top whose XEmbed tray publishes its colours, in the test's home.
    void startPolybar(Shade shade)
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/polybar/config.ini");
        const QColor light(0xf0, 0xf0, 0xf0), dark(0x20, 0x20, 0x20);
        if (shade == Shade::dark)
            writePolybarConfig(config, dark, light);
        else
            writePolybarConfig(config, light, dark);
        m_process.start(QStringLiteral("polybar"), {QStringLiteral("-c"), config, QStringLiteral("main")});
    }

    // A panel of its StatusNotifier tray alone, at the top, in the test's home.
    void startLxqt(Shade shade)
    {
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/lxqt");
        TestFiles::writeText(folder + QStringLiteral("/panel.conf"),
                             "[General]\n__userfile__=true\npanels=panel1\n"
                             "[panel1]\nplugins=statusnotifier\nposition=Top\npanelSize=28\niconSize=22\n"
                             "[statusnotifier]\ntype=statusnotifier\n");
        TestFiles::writeText(folder + QStringLiteral("/lxqt.conf"),
                             shade == Shade::dark ? "[General]\ntheme=dark\n" : "[General]\ntheme=light\n");
        m_process.start(QStringLiteral("lxqt-panel"), {});
    }

    PanelProcess m_process;
};

// `area` of the screen as the X server shows it.
QImage screenArea(const QRect& area)
{
    std::unique_ptr<xcb_get_image_reply_t, FreeReply> image(xcb_get_image_reply(
        x11(),
        xcb_get_image(x11(), XCB_IMAGE_FORMAT_Z_PIXMAP, X11Keyboard::rootWindow(), qint16(area.x()), qint16(area.y()),
                      quint16(area.width()), quint16(area.height()), ~0U),
        nullptr));
    if (!image || image->depth < 24)
        return {};
    return QImage(xcb_get_image_data(image.get()), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
        .copy();
}

// The top strip of the screen, where the panel is.
QImage panelStrip()
{
    const xcb_window_t root = X11Keyboard::rootWindow();
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(x11(), xcb_get_geometry(x11(), root), nullptr));
    return geometry ? screenArea(QRect(0, 0, geometry->width, 40)) : QImage();
}

// The runs of columns in which two strips differ: where items came into the panel.
QList<std::pair<int, int>> changedColumns(const QImage& before, const QImage& after)
{
    QList<std::pair<int, int>> runs;
    for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
        bool changed = false;
        for (int y = 0; y < std::min(before.height(), after.height()) && !changed; ++y)
            changed = before.pixel(x, y) != after.pixel(x, y);
        if (!changed)
            continue;
        if (!runs.isEmpty() && runs.last().second >= x - 3)
            runs.last().second = x;
        else
            runs.append({x, x});
    }
    return runs;
}

// The mapped top-level windows of other clients that lie over `area`, with their geometry.
QStringList othersOver(const QRect& area)
{
    QList<xcb_window_t> ours;
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle())
            ours << xcb_window_t(window->winId());
    QStringList over;
    std::unique_ptr<xcb_query_tree_reply_t, FreeReply> tree(
        xcb_query_tree_reply(x11(), xcb_query_tree(x11(), X11Keyboard::rootWindow()), nullptr));
    if (!tree)
        return {QStringLiteral("no window tree")};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t window = children[i];
        std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
            xcb_get_window_attributes_reply(x11(), xcb_get_window_attributes(x11(), window), nullptr));
        std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
            xcb_get_geometry_reply(x11(), xcb_get_geometry(x11(), window), nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE || ours.contains(window)
            || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        // Our own windows are framed by openbox: a frame holding one of them is ours too.
        std::unique_ptr<xcb_query_tree_reply_t, FreeReply> inner(
            xcb_query_tree_reply(x11(), xcb_query_tree(x11(), window), nullptr));
        bool framesOurs = false;
        for (int j = 0; inner && j < xcb_query_tree_children_length(inner.get()); ++j)
            framesOurs |= ours.contains(xcb_query_tree_children(inner.get())[j]);
        const QRect place(geometry->x, geometry->y, geometry->width, geometry->height);
        if (!framesOurs && place.intersects(area))
            over << QStringLiteral("0x%1 %2x%3+%4+%5")
                        .arg(window, 0, 16)
                        .arg(place.width())
                        .arg(place.height())
                        .arg(place.x())
                        .arg(place.y());
    }
    return over;
}

enum class Which { system, metric };

// Our two items (the system item and the live metric item) in a real panel
// of `host`, with the panel's place of each.
// What a test puts in the panel: the system and live metric items, the main
// item's cube alone, or the main item as the application builds it, with its menu.
enum class Items { popoverItems, mainCube, mainMenu };

// The desktop behind the panels: of neither shade, so that a panel of either stands out from it.
const QColor kDesktop(0x6a, 0x7b, 0x8c);

class PanelItems {
public:
    explicit PanelItems(Host host, Shade shade = Shade::light, Items items = Items::popoverItems)
        : m_host(host)
        , m_shade(shade)
        , m_items(items)
    {
        if (overStatusNotifier(host))
            m_bus.emplace();
        else  // no session bus to find a StatusNotifier host on: the XEmbed tray it is
            m_home.setEnv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("unix:path=/nonexistent/vorn-test-bus"));
        m_home.setEnv("XDG_CURRENT_DESKTOP", host == Host::lxqt ? QByteArrayLiteral("LXQt") : QByteArrayLiteral("XFCE"));
    }
    // Empty when all went well, else what did not.
    std::string start()
    {
        if (m_bus && !m_bus->ready())
            return m_bus->diagnostics().toStdString();
        if (!x11())
            return "no X connection";
        QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), kDesktop.name()});
        const QImage before = panelStrip();
        m_panel.emplace(m_host, m_shade);
        if (!m_panel->started())
            return "the panel is not installed (scripts/setup)";

        if (m_bus) {
            // The application's default session bus was fixed before this test made its own: a connection of
            // the test's own, made anew for each panel (a name already connected keeps its first bus).
            const QString name = QStringLiteral("panel-watching");
            const QDBusConnection watching = QDBusConnection::connectToBus(m_bus->address(), name);
            const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(name); });
            if (!waitUntil([&] {
                    return watching.interface()
                        ->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"))
                        .value();
                }, 30s))
                return "the panel's StatusNotifier watcher never came";
        }
        // The panel drawn without our items.
        QImage bare = settledStrip(before);
        if (bare == before)
            return "the panel never showed";
        // xfce4-panel writes its default settings as it first starts: its shade is set once it shows.
        if (m_host == Host::xfceStatusNotifier) {
            if (!setXfceShade(m_shade))
                return "xfconf never took the panel's shade";
            bare = settledStrip(before);
        }
        if (m_items == Items::mainCube) {
            m_cube.emplace(TrayItemIdentity {QStringLiteral("vorn"), QStringLiteral("Vorn"), true});
            QObject::connect(&*m_cube, &TrayItem::shadeChanged, [this] { showCube(m_running); });
            showCube(false);
            m_cube->show();
        } else if (m_items == Items::mainMenu) {
            m_controller.emplace(nullptr, AppConfig {}, std::nullopt, nullptr, nullptr, MenubarController::Callbacks {},
                                 &m_desktop, &m_alerts);
            m_tray.emplace(*m_controller);
        } else {
            Preferences::shared().setValue(QStringLiteral("menubar.showCPU"), true);
            Preferences::shared().setValue(QStringLiteral("showLiveActivityInMenuBar"), true);
            m_system.emplace();
            m_metrics.emplace(m_store, std::function<void()> {}, std::function<void()> {});
            m_system->sync();
            m_metrics->sync();
        }
        QList<std::pair<int, int>> runs;
        if (!waitUntil([&] {
                runs = changedColumns(bare, panelStrip());
                return m_items != Items::popoverItems ? !runs.isEmpty()
                                                  : runs.size() >= 2
                                                        || (!runs.isEmpty() && runs.first().second - runs.first().first >= 36);
            }, 30s))
            return "the panel never drew our items";
        waitUntil([] { return false; }, 1s);
        m_runs = changedColumns(bare, panelStrip());
        return {};
    }
    ~PanelItems()
    {
        // The application's one main icon outlives its tray: it leaves this panel with it.
        if (m_tray)
            m_tray->trayIcon()->hide();
        m_tray.reset();
        m_controller.reset();
        m_cube.reset();
        m_metrics.reset();
        m_system.reset();
        m_panel.reset();
        Preferences::shared().remove(QStringLiteral("menubar.showCPU"));
        Preferences::shared().remove(QStringLiteral("showLiveActivityInMenuBar"));
    }

    MenubarPopover* popover(Which which) const
    {
        return which == Which::system ? m_system->popover() : m_metrics->popover(MenubarMetricsStore::Kind::live);
    }
    // The one of our popovers that shows, if one does.
    MenubarPopover* shown() const
    {
        for (const Which which : {Which::system, Which::metric})
            if (MenubarPopover* open = popover(which); open && open->isVisible())
                return open;
        return nullptr;
    }
    // Where in the changed columns each item sits is the panel's choice: each
    // square's width is tried (the middle of a run narrower than one, as a bar alone is).
    QList<int> places() const
    {
        QList<int> places;
        for (const auto& [left, right] : m_runs) {
            if (right - left < 16)
                places << (left + right) / 2;
            for (int x = left + 8; x <= right; x += 16)
                places << x;
        }
        return places;
    }
    // A column of the panel away from every item of ours, on the side of the panel that has room.
    int emptyColumn() const
    {
        if (m_runs.isEmpty())
            return 0;
        return m_runs.first().first >= 60 ? m_runs.first().first - 40 : m_runs.last().second + 40;
    }

    // The top strip once it stays the same for a second and differs from `before`.
    static QImage settledStrip(const QImage& before)
    {
        QImage strip = panelStrip();
        for (int second = 0; second < 30; ++second) {
            waitUntil([] { return false; }, 1s);
            const QImage now = panelStrip();
            if (now == strip && now != before)
                break;
            strip = now;
        }
        return strip;
    }

    // The main item's cube as the tray sends it: its picture, and its symbolic name beside it.
    void showCube(bool running)
    {
        m_running = running;
        TrayItem& cube = m_tray ? *m_tray->trayIcon() : *m_cube;
        cube.setIcon(MenubarIcon::statusIcon(running, cube.shade()), MenubarIcon::statusIconName(running),
                     MenubarIcon::iconThemePath());
    }
    // The columns our items took in the panel, as first drawn.
    const QList<std::pair<int, int>>& runs() const { return m_runs; }

private:
    Host m_host;
    Shade m_shade;
    Items m_items;
    bool m_running = false;
    TempHome m_home;
    std::optional<PrivateSessionBus> m_bus;
    std::optional<TrayHostPanel> m_panel;
    MenubarMetricsStore m_store;
    std::optional<SystemMenubarItemsController> m_system;
    std::optional<MenubarMetricItemsController> m_metrics;
    std::optional<TrayItem> m_cube;
    RecordingDesktop m_desktop;
    AnsweringAlerts m_alerts;
    std::optional<MenubarController> m_controller;
    std::optional<MenubarTray> m_tray;
    QList<std::pair<int, int>> m_runs;
};

constexpr int kPanelRow = 12;

// Pointer to (x, y) and a real click there.
void clickAt(int x, int y)
{
    xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

struct PopoverCase {
    const char* name;
    Which which;
};

void PrintTo(const PopoverCase& c, std::ostream* os) { *os << c.name; }

class XfcePopover : public testing::TestWithParam<PopoverCase> {};

} // namespace

// Pointer over the item, a click: while the popover shows, no window of the
// panel (its tooltip, showing the item's tooltip or title) lies over it.
TEST_P(XfcePopover, NoPanelWindowLiesOverThePopover)
{
    PanelItems items(Host::xfceStatusNotifier);
    const std::string failed = items.start();
    ASSERT_EQ(failed, "");
    MenubarPopover* wanted = nullptr;
    const QList<int> places = items.places();
    for (const int x : places) {
        // The pointer rests on the item long enough for the panel's tooltip, then clicks.
        xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(kPanelRow)});
        waitUntil([] { return false; }, 1500ms);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        if (!waitUntil([&] { return items.shown() != nullptr; }, 3s))
            continue;
        MenubarPopover* open = items.shown();
        if (open == items.popover(GetParam().which)) {
            wanted = open;
            break;
        }
        open->hide();
    }
    ASSERT_TRUE(wanted) << "no click on the panel opened the popover; " << places.size() << " places tried";
    // Long enough for the panel to show a tooltip of its own again.
    waitUntil([] { return false; }, 2s);
    ASSERT_TRUE(wanted->isVisible());
    const QStringList over = othersOver(wanted->frameGeometry());
    EXPECT_TRUE(over.isEmpty()) << "over the popover at " << wanted->frameGeometry().x() << ','
                                << wanted->frameGeometry().y() << ": " << over.join(QStringLiteral(", ")).toStdString();
    wanted->hide();
}

enum class Target { otherItem, sameItem, emptyPanel, desktop };

struct SecondClickCase {
    const char* name;
    Which first;
    Target target;
};

const SecondClickCase kSecondClicks[] = {
    {"SystemThenMetricItem", Which::system, Target::otherItem},
    {"MetricThenSystemItem", Which::metric, Target::otherItem},
    {"SameSystemItemCloses", Which::system, Target::sameItem},
    {"SameMetricItemCloses", Which::metric, Target::sameItem},
    {"EmptyPanelCloses", Which::system, Target::emptyPanel},
    {"DesktopCloses", Which::metric, Target::desktop},
};

void PrintTo(const SecondClickCase& c, std::ostream* os) { *os << c.name; }

const Host kHosts[] = {Host::xfceStatusNotifier, Host::lxqt, Host::xfceXEmbed, Host::trayer, Host::polybar};

class TrayHostSecondClick : public testing::TestWithParam<std::tuple<Host, SecondClickCase>> {};

// Each item's column in the panel, found by clicking the places the panel gave ours.
std::optional<std::array<int, 2>> itemColumns(const PanelItems& items)
{
    std::optional<int> column[2];
    for (const int x : items.places()) {
        clickAt(x, kPanelRow);
        if (!waitUntil([&] { return items.shown() != nullptr; }, 3s))
            continue;
        MenubarPopover* open = items.shown();
        const Which which = open == items.popover(Which::system) ? Which::system : Which::metric;
        if (!column[int(which)])
            column[int(which)] = x;
        open->hide();
        waitUntil([&] { return !open->isVisible(); }, 3s);
        if (column[0] && column[1])
            return std::array<int, 2> {*column[0], *column[1]};
    }
    return std::nullopt;
}

// One item's popover open, one real click elsewhere: on the other item it
// closes this popover and opens that item's; on the same item, an empty part
// of the panel or the desktop it only closes the popover. StatusNotifier and
// XEmbed trays alike.
TEST_P(TrayHostSecondClick, OneClickDoesWhatItsPlaceAsks)
{
    const auto& [host, c] = GetParam();
    PanelItems items(host);
    const std::string failed = items.start();
    ASSERT_EQ(failed, "");
    const std::optional<std::array<int, 2>> column = itemColumns(items);
    ASSERT_TRUE(column) << "clicks on the panel did not open both popovers";
    const Which other = c.first == Which::system ? Which::metric : Which::system;
    // Each opening by the panel's click comes a while after the last, as a user's would.
    waitUntil([] { return false; }, 2s);
    clickAt((*column)[int(c.first)], kPanelRow);
    MenubarPopover* first = items.popover(c.first);
    ASSERT_TRUE(waitUntil([&] { return first->isVisible(); }, 10s)) << "the first popover did not open";
    waitUntil([] { return false; }, 2s);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    switch (c.target) {
    case Target::otherItem: clickAt((*column)[int(other)], kPanelRow); break;
    case Target::sameItem: clickAt((*column)[int(c.first)], kPanelRow); break;
    case Target::emptyPanel: clickAt(items.emptyColumn(), kPanelRow); break;
    case Target::desktop: clickAt(screen.left() + 20, screen.bottom() - 20); break;
    }
    ASSERT_TRUE(waitUntil([&] { return !first->isVisible(); }, 10s)) << "the open popover did not close";
    if (c.target == Target::otherItem) {
        EXPECT_TRUE(waitUntil([&] { return items.popover(other)->isVisible(); }, 10s))
            << "the other item's popover did not open with the same click";
    } else {
        // Time for a click passed on to come back from the panel.
        waitUntil([] { return false; }, 3s);
        EXPECT_EQ(items.shown(), nullptr) << "a popover opened again";
    }
    if (MenubarPopover* open = items.shown())
        open->hide();
}

INSTANTIATE_TEST_SUITE_P(Hosts, TrayHostSecondClick, testing::Combine(testing::ValuesIn(kHosts), testing::ValuesIn(kSecondClicks)),
                         [](const testing::TestParamInfo<std::tuple<Host, SecondClickCase>>& info) {
                             return std::string(hostName(std::get<0>(info.param))) + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Items, XfcePopover,
                         testing::Values(PopoverCase {"SystemItem", Which::system},
                                         PopoverCase {"LiveMetricItem", Which::metric}),
                         [](const testing::TestParamInfo<PopoverCase>& info) { return std::string(info.param.name); });

namespace {

// Where the user presses and lets go while a popover shows.
enum class Spot { button, desktop };

struct DragCase {
    const char* name;
    Spot press;
    Spot release;
    int clicks;  // what the other application's button takes
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

const DragCase kDrags[] = {
    {"ClickOnTheButton", Spot::button, Spot::button, 1},
    {"DragFromTheDesktopOntoTheButton", Spot::desktop, Spot::button, 0},
    {"DragFromTheButtonOntoTheDesktop", Spot::button, Spot::desktop, 0},
};

QPoint spot(Spot which)
{
    return which == Spot::button ? ClickCountingClient::button.center() : QPoint(900, 700);
}

// The pointer pressed at `from`, moved to `to` in a few steps as a hand does, and let go there.
void dragWithButtonDown(QPoint from, QPoint to)
{
    xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

class PopoverPointerRelease : public testing::TestWithParam<std::tuple<Host, DragCase>> {};

} // namespace

// A popover open, the user presses and lets go outside it: the click passed
// on reaches the other application only where the release lands where the
// press was; a drag only closes the popover.
TEST_P(PopoverPointerRelease, OnlyAClickInPlaceIsPassedOn)
{
    const auto& [host, c] = GetParam();
    ClickCountingClient other;
    ASSERT_TRUE(other.shown()) << "the other application did not come up";
    PanelItems items(host);
    const std::string failed = items.start();
    ASSERT_EQ(failed, "");
    const std::optional<std::array<int, 2>> column = itemColumns(items);
    ASSERT_TRUE(column) << "clicks on the panel did not open both popovers";
    waitUntil([] { return false; }, 2s);
    clickAt((*column)[int(Which::system)], kPanelRow);
    MenubarPopover* open = items.popover(Which::system);
    ASSERT_TRUE(waitUntil([&] { return open->isVisible(); }, 10s)) << "the popover did not open";
    ASSERT_FALSE(open->frameGeometry().intersects(ClickCountingClient::button));
    waitUntil([] { return false; }, 1s);
    if (c.press == c.release)
        clickAt(spot(c.press).x(), spot(c.press).y());
    else
        dragWithButtonDown(spot(c.press), spot(c.release));
    EXPECT_TRUE(waitUntil([&] { return !open->isVisible(); }, 10s)) << "the popover did not close";
    // Time for a click passed on to reach the other application.
    waitUntil([&] { return other.clicks() > c.clicks; }, 3s);
    EXPECT_EQ(other.clicks(), c.clicks);
    EXPECT_EQ(items.shown(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Hosts, PopoverPointerRelease,
                         testing::Combine(testing::Values(Host::lxqt, Host::trayer), testing::ValuesIn(kDrags)),
                         [](const testing::TestParamInfo<std::tuple<Host, DragCase>>& info) {
                             return std::string(hostName(std::get<0>(info.param))) + std::get<1>(info.param).name;
                         });

namespace {

struct CubeCase {
    const char* name;
    Host host;
    Shade start;
    std::optional<Shade> switchedTo;  // the panel's shade changed live while the item shows
};

void PrintTo(const CubeCase& c, std::ostream* os) { *os << c.name; }

const CubeCase kCubes[] = {
    {"XfceDarkSwitchedLight", Host::xfceStatusNotifier, Shade::dark, Shade::light},
    {"XfceLightSwitchedDark", Host::xfceStatusNotifier, Shade::light, Shade::dark},
    {"LxqtDark", Host::lxqt, Shade::dark, std::nullopt},
    {"LxqtLight", Host::lxqt, Shade::light, std::nullopt},
    {"TrayerLight", Host::trayer, Shade::light, std::nullopt},
    {"TrayerDark", Host::trayer, Shade::dark, std::nullopt},
};

// Where a mark must stand out from the panel beside it to be seen at a glance.
constexpr double kCubeStandsOut = 3.0;
// Strokes of the cube that do: a cube inked for the other shade shows none
// (xfce4-panel's after a live switch, LXQt's grey on its dark panel), the
// thin outline of the stopped one on xfce4-panel's light panel about 20.
constexpr int kCubeMarks = 12;

// The pixels of the item's columns that stand out from the panel's own pixel
// a few columns beside them, row by row.
int cubePixelsStandingOut(const QImage& strip, const std::pair<int, int>& run)
{
    const int beside = run.first >= 8 ? run.first - 6 : run.second + 6;
    int count = 0;
    for (int y = 0; y < strip.height(); ++y) {
        const QColor panel = strip.pixelColor(beside, y);
        for (int x = run.first; x <= run.second; ++x)
            count += contrastRatio(strip.pixelColor(x, y), panel) >= kCubeStandsOut;
    }
    return count;
}

class MainCubeOnPanel : public testing::TestWithParam<CubeCase> {};

// The main item's columns in the panel: those that change with its picture,
// both ways (a panel's clock may change once too). It is left stopped.
std::optional<std::pair<int, int>> cubeColumns(PanelItems& items)
{
    const auto changedByTheCube = [&](bool running) {
        const QImage before = panelStrip();
        items.showCube(running);
        waitUntil([&] { return panelStrip() != before; }, 10s);
        waitUntil([] { return false; }, 1s);
        return changedColumns(before, panelStrip());
    };
    const QList<std::pair<int, int>> filling = changedByTheCube(true), emptying = changedByTheCube(false);
    for (const auto& a : filling)
        for (const auto& b : emptying)
            if (a.first <= b.second && b.first <= a.second)
                return a;
    return std::nullopt;
}

} // namespace

// The main item's cube reads on every panel, stopped and running, also after
// the panel's shade changed live under it.
TEST_P(MainCubeOnPanel, StandsOutFromThePanelBesideIt)
{
    const CubeCase& c = GetParam();
    PanelItems items(c.host, c.start, Items::mainCube);
    const std::string failed = items.start();
    ASSERT_EQ(failed, "");
    const std::optional<std::pair<int, int>> found = cubeColumns(items);
    ASSERT_TRUE(found) << "the cube's change of picture showed nowhere in the panel";
    const std::pair<int, int> run = *found;
    if (c.switchedTo) {
        const QImage before = panelStrip();
        ASSERT_TRUE(setXfceShade(*c.switchedTo));
        // The panel repaints in its new shade.
        const int beside = run.first >= 8 ? run.first - 6 : run.second + 6;
        ASSERT_TRUE(waitUntil([&] {
            return panelStrip().pixelColor(beside, kPanelRow) != before.pixelColor(beside, kPanelRow);
        }, 20s))
            << "the panel did not change its shade";
        waitUntil([] { return false; }, 2s);
    }
    for (const bool running : {false, true}) {
        const QImage before = panelStrip();
        items.showCube(running);
        waitUntil([&] { return panelStrip() != before; }, 10s);
        waitUntil([] { return false; }, 1s);
        const QImage strip = panelStrip();
        strip.copy(std::max(0, run.first - 20), 0, run.second - run.first + 40, strip.height())
            .scaled(8 * (run.second - run.first + 40), 8 * strip.height())
            .save(menubarRenderDir() + QStringLiteral("/tray-main-cube-%1-%2.png")
                                           .arg(QLatin1String(c.name), running ? QStringLiteral("running") : QStringLiteral("stopped")));
        EXPECT_GE(cubePixelsStandingOut(strip, run), kCubeMarks) << (running ? "running" : "stopped");
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, MainCubeOnPanel, testing::ValuesIn(kCubes),
                         [](const testing::TestParamInfo<CubeCase>& info) { return std::string(info.param.name); });

namespace {

// A menu on screen, whoever drew it: ours, or the panel's own drawing of the menu we export.
struct ShownMenu {
    xcb_window_t window;
    QRect place;
    bool ours;
};

// Whether `window`, a pop-up (a top-level window that no window manager
// frames), is one a user reads as a menu: not a tooltip or a notice. (Qt
// names its menus normal windows; GTK names them menus.)
bool isMenuWindow(xcb_window_t window)
{
    static const xcb_atom_t type = x11Atom(x11(), "_NET_WM_WINDOW_TYPE");
    static const QList<xcb_atom_t> notMenus {x11Atom(x11(), "_NET_WM_WINDOW_TYPE_TOOLTIP"),
                                            x11Atom(x11(), "_NET_WM_WINDOW_TYPE_NOTIFICATION"),
                                            x11Atom(x11(), "_NET_WM_WINDOW_TYPE_DND")};
    const X11Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x11(), xcb_get_property(x11(), 0, window, type, XCB_ATOM_ATOM, 0, 8), nullptr));
    if (!reply || reply->format != 32)
        return true;
    const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::none_of(types, types + count, [](xcb_atom_t t) { return notMenus.contains(t); });
}

// Every menu mapped on the screen, whoever drew it, but those of `before`
// (pop-ups that were there already, as polybar's tray window is).
QList<ShownMenu> menusShown(const QList<ShownMenu>& before = {})
{
    QList<xcb_window_t> ours;
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle())
            ours << xcb_window_t(window->winId());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const X11Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x11(), xcb_query_tree(x11(), X11Keyboard::rootWindow()), nullptr));
    QList<ShownMenu> menus;
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t window = xcb_query_tree_children(tree.get())[i];
        const X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x11(), xcb_get_window_attributes(x11(), window), nullptr));
        const X11Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(x11(), xcb_get_geometry(x11(), window), nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || !attributes->override_redirect || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        const QRect place(geometry->x, geometry->y, geometry->width, geometry->height);
        // Toolkits keep pop-ups of a pixel or off the screen for their own ends.
        const bool known = std::any_of(before.begin(), before.end(), [&](const ShownMenu& m) { return m.window == window; });
        if (!known && place.width() > 4 && place.height() > 4 && screen.intersects(place) && isMenuWindow(window))
            menus.append({window, place, ours.contains(window)});
    }
    return menus;
}

std::string describe(const QList<ShownMenu>& menus)
{
    std::string text;
    for (const ShownMenu& menu : menus)
        text += std::string(menu.ours ? " ours " : " the panel's ") + std::to_string(menu.place.width()) + "x"
                + std::to_string(menu.place.height()) + "+" + std::to_string(menu.place.x()) + "+"
                + std::to_string(menu.place.y()) + ";";
    return text;
}

// The last row of the panel in `strip` at column `x`: the desktop shows below it.
int panelBottom(const QImage& strip, int x)
{
    for (int y = 0; y < strip.height(); ++y)
        if (strip.pixelColor(x, y) == kDesktop)
            return y - 1;
    return strip.height() - 1;
}

struct MainClickCase {
    const char* name;
    Host host;
    bool oursOpens;  // else the panel draws the menu we export itself
};

void PrintTo(const MainClickCase& c, std::ostream* os) { *os << c.name; }

const MainClickCase kMainClicks[] = {
    {"LxqtDropsOurMenuAtTheItem", Host::lxqt, true},
    {"XfceShowsItsOwnDrawingOfOurMenu", Host::xfceStatusNotifier, false},
    {"TrayerDropsOurMenuAtTheIcon", Host::trayer, true},
    {"XfceXEmbedDropsOurMenuAtTheIcon", Host::xfceXEmbed, true},
    {"PolybarDropsOurMenuAtTheIcon", Host::polybar, true},
};

class MainItemLeftClick : public testing::TestWithParam<MainClickCase> {};

} // namespace

// A real left click on the main item in a real panel opens exactly one menu,
// below the panel by the item: ours where the panel only reports the click
// (LXQt's StatusNotifier tray, an XEmbed tray), the panel's own where it
// draws the menu we export (xfce4-panel), never both.
TEST_P(MainItemLeftClick, OpensOneMenuByTheItemAndNoneOverThePanel)
{
    const MainClickCase& c = GetParam();
    PanelItems items(c.host, Shade::light, Items::mainMenu);
    const std::string failed = items.start();
    ASSERT_EQ(failed, "");
    const std::optional<std::pair<int, int>> run = cubeColumns(items);
    ASSERT_TRUE(run) << "the main item showed nowhere in the panel";
    const int x = (run->first + run->second) / 2;
    const int bottom = panelBottom(panelStrip(), run->first);
    const QList<ShownMenu> before = menusShown();
    clickAt(x, kPanelRow);
    ASSERT_TRUE(waitUntil([&] { return !menusShown(before).isEmpty(); }, 10s)) << "the click opened no menu";
    // Time for a second menu, ours or the panel's, to follow the first.
    waitUntil([] { return false; }, 2s);
    const QList<ShownMenu> menus = menusShown(before);
    ASSERT_EQ(menus.size(), 1) << describe(menus);
    EXPECT_EQ(menus.first().ours, c.oursOpens) << describe(menus);
    const QRect menu = menus.first().place;
    EXPECT_GT(menu.top(), bottom) << "over the panel, whose last row is " << bottom << ":" << describe(menus);
    EXPECT_LE(menu.top() - bottom, 8) << "not by the panel's edge:" << describe(menus);
    EXPECT_TRUE(menu.left() <= x && x <= menu.right() + 1) << "not by the item at " << x << ":" << describe(menus);
    const QRect seen = menu.united(QRect(menu.left() - 20, 0, menu.width() + 40, 1))
                           .intersected(QGuiApplication::primaryScreen()->geometry());
    screenArea(seen).save(menubarRenderDir() + QStringLiteral("/tray-main-click-%1.png").arg(QLatin1String(c.name)));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitUntil([&] { return menusShown(before).isEmpty(); }, 10s)) << describe(menusShown(before));
}

INSTANTIATE_TEST_SUITE_P(Hosts, MainItemLeftClick, testing::ValuesIn(kMainClicks),
                         [](const testing::TestParamInfo<MainClickCase>& info) { return std::string(info.param.name); });
