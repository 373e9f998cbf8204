// Popovers opened from a real xfce4-panel (a StatusNotifier host on the
// test's own session bus): while one shows, none of the panel's windows (its
// tooltip) lies over it (xfce shows an item's title as its tooltip where the
// tooltip is empty); one click on another item moves to that item's popover.
#include "AskAI/X11Keyboard.h"
#include "Menubar/MenubarMetricItemsController.h"
#include "Menubar/MenubarMetricsStore.h"
#include "Menubar/MenubarPopover.h"
#include "Menubar/SystemMenubarItemsController.h"
#include "Shared/Preferences.h"
#include "Support/PrivateSessionBus.h"
#include "Support/RunTask.h"
#include "Support/X11/PanelProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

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

// xfce4-panel at the top of the screen, on the test's session bus, in a process group ended with it.
class XfcePanel {
public:
    XfcePanel() { m_process.start(QStringLiteral("xfce4-panel"), {}); }
    bool started() { return m_process.started(); }

private:
    PanelProcess m_process;
};

// The top strip of the screen, where the panel is, as the X server shows it.
QImage panelStrip()
{
    const xcb_window_t root = X11Keyboard::rootWindow();
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(x11(), xcb_get_geometry(x11(), root), nullptr));
    if (!geometry)
        return {};
    std::unique_ptr<xcb_get_image_reply_t, FreeReply> image(xcb_get_image_reply(
        x11(), xcb_get_image(x11(), XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, geometry->width, 40, ~0U), nullptr));
    if (!image || image->depth < 24)
        return {};
    return QImage(xcb_get_image_data(image.get()), geometry->width, 40, geometry->width * 4, QImage::Format_RGB32)
        .copy();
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

// Our two items (the system item and the live metric item) in a real
// xfce4-panel on the test's own session bus, with the panel's place of each.
class XfceItems {
public:
    // Empty when all went well, else what did not.
    std::string start()
    {
        if (!m_bus.ready())
            return m_bus.diagnostics().toStdString();
        if (!x11())
            return "no X connection";
        const QImage before = panelStrip();
        if (!m_panel.started())
            return "xfce4-panel is not installed (scripts/setup)";
        // The application's default session bus was fixed before this test made its own.
        const QDBusConnection watching = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("xfce-watching"));
        if (!waitUntil([&] {
                return watching.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
            }, 30s))
            return "the panel's StatusNotifier watcher never came";
        // The panel drawn without our items.
        QImage bare = panelStrip();
        for (int second = 0; second < 30; ++second) {
            waitUntil([] { return false; }, 1s);
            const QImage now = panelStrip();
            if (now == bare && now != before)
                break;
            bare = now;
        }
        if (bare == before)
            return "the panel never showed";
        Preferences::shared().setValue(QStringLiteral("menubar.showCPU"), true);
        Preferences::shared().setValue(QStringLiteral("showLiveActivityInMenuBar"), true);
        m_system.emplace();
        m_metrics.emplace(m_store, std::function<void()> {}, std::function<void()> {});
        m_system->sync();
        m_metrics->sync();
        QList<std::pair<int, int>> runs;
        if (!waitUntil([&] {
                runs = changedColumns(bare, panelStrip());
                return runs.size() >= 2;
            }, 30s))
            return "the panel never drew our items";
        waitUntil([] { return false; }, 1s);
        m_runs = changedColumns(bare, panelStrip());
        return {};
    }
    ~XfceItems()
    {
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
    // Where in the changed columns each item sits is the panel's choice: each square's width is tried.
    QList<int> places() const
    {
        QList<int> places;
        for (const auto& [left, right] : m_runs)
            for (int x = left + 8; x <= right; x += 16)
                places << x;
        return places;
    }
    // A column of the panel away from every item of ours.
    int emptyColumn() const { return m_runs.isEmpty() ? 0 : std::max(0, m_runs.first().first - 40); }

private:
    PrivateSessionBus m_bus;
    XfcePanel m_panel;
    MenubarMetricsStore m_store;
    std::optional<SystemMenubarItemsController> m_system;
    std::optional<MenubarMetricItemsController> m_metrics;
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
    XfceItems items;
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

void PrintTo(const SecondClickCase& c, std::ostream* os) { *os << c.name; }

class XfceSecondClick : public testing::TestWithParam<SecondClickCase> {};

// One item's popover open, one real click elsewhere: on the other item it
// closes this popover and opens that item's; on the same item, an empty part
// of the panel or the desktop it only closes the popover.
TEST_P(XfceSecondClick, OneClickDoesWhatItsPlaceAsks)
{
    const SecondClickCase& c = GetParam();
    XfceItems items;
    const std::string failed = items.start();
    ASSERT_EQ(failed, "");
    // Find each item's column by clicking the places the panel gave ours.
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
            break;
    }
    ASSERT_TRUE(column[0] && column[1]) << "clicks on the panel did not open both popovers";
    const Which other = c.first == Which::system ? Which::metric : Which::system;
    // Each opening by the panel's click comes a while after the last, as a user's would.
    waitUntil([] { return false; }, 2s);
    clickAt(*column[int(c.first)], kPanelRow);
    MenubarPopover* first = items.popover(c.first);
    ASSERT_TRUE(waitUntil([&] { return first->isVisible(); }, 10s)) << "the first popover did not open";
    waitUntil([] { return false; }, 2s);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    switch (c.target) {
    case Target::otherItem: clickAt(*column[int(other)], kPanelRow); break;
    case Target::sameItem: clickAt(*column[int(c.first)], kPanelRow); break;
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

INSTANTIATE_TEST_SUITE_P(Items, XfceSecondClick,
                         testing::Values(SecondClickCase {"SystemThenMetricItem", Which::system, Target::otherItem},
                                         SecondClickCase {"MetricThenSystemItem", Which::metric, Target::otherItem},
                                         SecondClickCase {"SameSystemItemCloses", Which::system, Target::sameItem},
                                         SecondClickCase {"SameMetricItemCloses", Which::metric, Target::sameItem},
                                         SecondClickCase {"EmptyPanelCloses", Which::system, Target::emptyPanel},
                                         SecondClickCase {"DesktopCloses", Which::metric, Target::desktop}),
                         [](const testing::TestParamInfo<SecondClickCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Items, XfcePopover,
                         testing::Values(PopoverCase {"SystemItem", Which::system},
                                         PopoverCase {"LiveMetricItem", Which::metric}),
                         [](const testing::TestParamInfo<PopoverCase>& info) { return std::string(info.param.name); });
