// The tray's pictures in a real XEmbed tray that publishes its colours
// (polybar, light and dark; xfce4-panel, dark), read back from the X server as the panel shows
// them. No StatusNotifier host is on the session bus, so the items go to the
// XEmbed tray as they do on such a desktop.
#include "MenubarRender.h"
#include "TrayPicture.h"
#include "X11/PolybarConfig.h"

#include "AskAI/X11Atom.h"
#include "AskAI/X11EventMask.h"
#include "AskAI/X11Keyboard.h"
#include "Menubar/MenubarIcon.h"
#include "Menubar/MenubarMetricItemsController.h"
#include "Menubar/SystemMenubarItemsController.h"
#include "Menubar/TrayItem.h"
#include "Shared/Preferences.h"
#include "Support/RunTask.h"
#include "Support/X11/PanelProcess.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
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

enum class Host { polybar, xfce };

struct Panel {
    const char* name;
    Host host;
    QColor background;  // polybar's, as configured (xfce draws its own)
    QColor foreground;  // the tray's, as it publishes it
};

const Panel kPolybarLight {"light", Host::polybar, QColor(0xf0, 0xf0, 0xf0), QColor(0x20, 0x20, 0x20)};
const Panel kPolybarDark {"dark", Host::polybar, QColor(0x20, 0x20, 0x20), QColor(0xee, 0xee, 0xec)};
// xfce4-panel publishes its colours in dark mode (and #2E3436 in light mode).
// It is a StatusNotifier host as well: on a session bus of its own it is only
// an XEmbed tray for us.
const Panel kXfceDark {"xfce-dark", Host::xfce, QColor(), QColor(0xee, 0xee, 0xec)};

// Where a mark must stand out from the panel: as text must (the pictures are
// read at a glance, letters and levels alike). The tray's own ink gives
// 13:1 and more on either panel; a mid grey meant for both gives 3.2:1 on
// the light one.
constexpr double kStandsOut = 4.5;

// A panel at the top of the test's screen with an XEmbed tray, in a process
// group of its own (xfce4-panel comes with its session bus and settings
// daemon), all ended with it.
class TrayPanel {
public:
    explicit TrayPanel(const Panel& panel)
    {
        if (panel.host == Host::xfce) {
            m_process.start(QStringLiteral("dbus-run-session"),
                            {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("xfce4-panel & until xfconf-query -c xfce4-panel -p /panels/dark-mode -n "
                                            "-t bool -s true; do sleep 0.2; done; wait")});
            return;
        }
        const QString config = m_folder.filePath(QStringLiteral("config.ini"));
        writePolybarConfig(config, panel.background, panel.foreground);
        m_process.start(QStringLiteral("polybar"), {QStringLiteral("-c"), config, QStringLiteral("main")});
    }
    bool started() { return m_process.started(); }

private:
    QTemporaryDir m_folder;
    PanelProcess m_process;
};

xcb_connection_t* x11() { return X11Keyboard::connection(); }

xcb_atom_t traySelection()
{
    return x11Atom(x11(), ("_NET_SYSTEM_TRAY_S" + QByteArray::number(X11Keyboard::screenNumber())).constData());
}

// Counts the MANAGER messages by which a tray tells the root window that it took the tray's selection.
class TrayAnnouncements final : public QAbstractNativeEventFilter {
public:
    TrayAnnouncements()
        : m_manager(x11Atom(x11(), "MANAGER"))
        , m_selection(traySelection())
    {
        x11SelectMoreEvents(x11(), X11Keyboard::rootWindow(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TrayAnnouncements() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    int count() const { return m_count; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_client_message_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
            && event->type == m_manager && event->data.data32[1] == m_selection)
            ++m_count;
        return false;
    }

private:
    xcb_atom_t m_manager;
    xcb_atom_t m_selection;
    int m_count = 0;
};

xcb_window_t trayOwner()
{
    const xcb_atom_t selection = traySelection();
    std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> reply(
        xcb_get_selection_owner_reply(x11(), xcb_get_selection_owner(x11(), selection), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// The foreground the tray publishes for its icons, if it does.
std::optional<QColor> publishedForeground(xcb_window_t owner)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x11(), 0, owner, x11Atom(x11(), "_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 0, 12);
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(x11(), cookie, nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 48)
        return std::nullopt;
    const auto* channel = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QColor::fromRgba64(quint16(channel[0]), quint16(channel[1]), quint16(channel[2]));
}

// Whether `window` was taken into another window (a tray embeds its icons,
// in the owner of its selection or in a socket window of its own).
bool isEmbedded(xcb_window_t window)
{
    std::unique_ptr<xcb_query_tree_reply_t, FreeReply> tree(
        xcb_query_tree_reply(x11(), xcb_query_tree(x11(), window), nullptr));
    return tree && tree->parent != tree->root;
}

// This process's windows that a tray holds, mapped: its icons.
QList<xcb_window_t> iconWindows()
{
    QList<xcb_window_t> windows;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (!window->handle())
            continue;
        const auto id = xcb_window_t(window->winId());
        std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
            xcb_get_window_attributes_reply(x11(), xcb_get_window_attributes(x11(), id), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && isEmbedded(id))
            windows.append(id);
    }
    return windows;
}

// What the screen shows over the window (the tray's own drawing of it where
// the tray composes its icons, as xfce4-panel does with its visual's alpha).
QImage grab(xcb_window_t window)
{
    const xcb_window_t root = X11Keyboard::rootWindow();
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(x11(), xcb_get_geometry(x11(), window), nullptr));
    std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> place(
        xcb_translate_coordinates_reply(x11(), xcb_translate_coordinates(x11(), window, root, 0, 0), nullptr));
    if (!geometry || !place)
        return {};
    std::unique_ptr<xcb_get_image_reply_t, FreeReply> image(
        xcb_get_image_reply(x11(),
                            xcb_get_image(x11(), XCB_IMAGE_FORMAT_Z_PIXMAP, root, place->dst_x, place->dst_y,
                                          geometry->width, geometry->height, ~0U),
                            nullptr));
    if (!image || image->depth < 24)
        return {};
    const QImage view(xcb_get_image_data(image.get()), geometry->width, geometry->height, geometry->width * 4,
                      QImage::Format_RGB32);
    return view.copy();
}

// The panel's colour under an icon: every picture here leaves its corner empty.
QColor groundOf(const QImage& grabbed)
{
    return grabbed.isNull() ? QColor() : grabbed.pixelColor(0, 0);
}

// The grab shows `icon` laid on the panel (give or take the blending's rounding).
bool shows(const QImage& grabbed, const QIcon& icon, const QColor& panel)
{
    if (grabbed.isNull())
        return false;
    const QImage expected = laidOn(icon.pixmap(grabbed.size()).toImage(), panel);
    if (expected.size() != grabbed.size())
        return false;
    for (int y = 0; y < grabbed.height(); ++y)
        for (int x = 0; x < grabbed.width(); ++x) {
            const QColor a = grabbed.pixelColor(x, y), b = expected.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) > 8 || std::abs(a.green() - b.green()) > 8
                || std::abs(a.blue() - b.blue()) > 8)
                return false;
        }
    return true;
}

enum class Picture { cube, bars, rate };

struct InkCase {
    const char* name;
    const Panel& panel;
    Picture picture;
};

void PrintTo(const InkCase& c, std::ostream* os) { *os << c.name; }

class XEmbedTrayInk : public testing::TestWithParam<InkCase> {
protected:
    void SetUp() override
    {
        // No session bus to find a StatusNotifier host on: the XEmbed tray it is.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorn-test-bus");
        ASSERT_TRUE(x11());
        m_announcements.emplace();
        m_panel.emplace(panel());
        ASSERT_TRUE(m_panel->started()) << "the panel is not installed (scripts/setup)";
        // Up once it announced itself, as every client of the display then knows it.
        ASSERT_TRUE(waitUntil([&] {
            return m_announcements->count() > 0 && trayOwner() != XCB_WINDOW_NONE
                   && publishedForeground(trayOwner()) == panel().foreground;
        }, 30s)) << "the panel's tray did not come up with its colours";
    }

    const Panel& panel() const { return GetParam().panel; }

    // What the item's window shows once it shows the item's picture, and
    // still does after the events already come in were handled (the new
    // tray's colours, read as it announces itself, ask for a redraw).
    QImage shown(const TrayItem& item)
    {
        QImage grabbed;
        const auto showsItsPicture = [&] {
            const QList<xcb_window_t> windows = iconWindows();
            grabbed = windows.size() == 1 ? grab(windows[0]) : QImage();
            return shows(grabbed, item.icon(), groundOf(grabbed));
        };
        for (int round = 0; round < 20; ++round) {
            if (!waitUntil(showsItsPicture, 20s)) {
                ADD_FAILURE() << "the icon window never showed the item's picture ("
                              << iconWindows().size() << " icon windows in the tray)";
                return grabbed;
            }
            waitUntil([] { return false; }, 500ms);
            if (showsItsPicture())
                return grabbed;
        }
        ADD_FAILURE() << "the item's picture never settled";
        return grabbed;
    }

    void keep(const QImage& grabbed, const QString& what)
    {
        grabbed.scaled(grabbed.size() * 8).save(menubarRenderDir()
                                                + QStringLiteral("/tray-xembed-%1-%2.png").arg(what, panel().name));
    }

    std::optional<TrayAnnouncements> m_announcements;
    std::optional<TrayPanel> m_panel;
};

// Pixels of `grabbed` in rows [top, bottom) that stand out from the panel by kStandsOut.
int pixelsStandingOutIn(const QImage& grabbed, const QColor& panel, int top, int bottom, int left, int right)
{
    int count = 0;
    for (int y = top; y < std::min(bottom, grabbed.height()); ++y)
        for (int x = left; x < (right < 0 ? grabbed.width() : right); ++x)
            count += contrastRatio(grabbed.pixelColor(x, y), panel) >= kStandsOut;
    return count;
}

// A live reading of one model prefilling at `prefill` and generating at `generation` tokens a second.
MenubarStats activeAt(double prefill, double generation)
{
    MenubarStats::ActiveModel model;
    MenubarStats::PrefillProgress prefilling;
    prefilling.speed = prefill;
    model.prefilling = QList<MenubarStats::PrefillProgress> {prefilling};
    MenubarStats::GenerationProgress generating;
    generating.tokensPerSecond = generation;
    model.generating = QList<MenubarStats::GenerationProgress> {generating};
    MenubarStats stats;
    stats.activeModels = MenubarStats::ActiveModels {};
    stats.activeModels->models.append(model);
    return stats;
}

SystemStatsSnapshot processorAt(std::optional<double> load)
{
    SystemStatsSnapshot snapshot;
    snapshot.cpuTotalUsage = load;
    return snapshot;
}

} // namespace

TEST_P(XEmbedTrayInk, ThePictureStandsOutFromThePanelInTheTraysInk)
{
    QColor ground;
    const auto standingOutIn = [&](const QImage& grabbed, int top, int bottom, int left = 0, int right = -1) {
        ground = groundOf(grabbed);
        if (panel().host == Host::polybar) {
            EXPECT_EQ(ground, panel().background);
        }
        return pixelsStandingOutIn(grabbed, ground, top, bottom, left, right);
    };
    switch (GetParam().picture) {
    case Picture::cube: {
        TrayItem item(TrayItemIdentity {QStringLiteral("vorn"), QStringLiteral("Vorn"), true});
        const auto draw = [&](bool running) { item.setIcon(MenubarIcon::statusIcon(running, item.shade())); };
        bool running = false;
        QObject::connect(&item, &TrayItem::shadeChanged, [&] { draw(running); });
        draw(running);
        item.show();
        const QImage stopped = shown(item);
        running = true;
        draw(running);
        const QImage filled = shown(item);
        keep(stopped, QStringLiteral("cube-stopped"));
        keep(filled, QStringLiteral("cube-running"));
        const int side = stopped.width();
        EXPECT_GE(standingOutIn(stopped, 0, side), side) << "the stopped cube's outline";
        // Running reads as a solid block, stopped as lines.
        const int solidRunning = solidPixelsStandingOut(filled, groundOf(filled), kStandsOut);
        const int solidStopped = solidPixelsStandingOut(stopped, groundOf(stopped), kStandsOut);
        EXPECT_GE(solidRunning, side * side / 6) << solidRunning;
        EXPECT_GE(solidRunning, 3 * solidStopped) << solidRunning << " vs " << solidStopped;
        break;
    }
    case Picture::bars: {
        Preferences::shared().setValue(QStringLiteral("menubar.showCPU"), true);
        SystemMenubarItemsController items;
        // The bar stands above its initial.
        const int barBottom = MenubarMetricGlyph::side - 7;
        QList<int> areas;
        for (const std::optional<double> level : {std::optional(0.0), std::optional(0.5), std::optional(1.0),
                                                  std::optional<double>()}) {
            items.setLastSnapshot(processorAt(level));
            items.sync();
            ASSERT_TRUE(items.item());
            const QImage grabbed = shown(*items.item());
            keep(grabbed, QStringLiteral("bar-%1").arg(level ? QString::number(*level) : QStringLiteral("unknown")));
            areas.append(standingOutIn(grabbed, 0, barBottom));
        }
        EXPECT_GT(areas[0], 0) << "level 0 shows its stub";
        EXPECT_GT(areas[1], areas[0]);
        EXPECT_GT(areas[2], areas[1]);
        EXPECT_GE(areas[2], 8 * (barBottom - 2)) << "a full bar stands out over its height";
        EXPECT_EQ(areas[3], 0) << "an unknown level shows no level";
        Preferences::shared().remove(QStringLiteral("menubar.showCPU"));
        break;
    }
    case Picture::rate: {
        Preferences::shared().setValue(QStringLiteral("showLiveActivityInMenuBar"), true);
        MenubarMetricsStore store;
        store.update({true, activeAt(813, 41), std::nullopt, std::nullopt}, true);
        MenubarMetricItemsController items(store, {}, {});
        items.sync();
        TrayItem* item = items.item(MenubarMetricsStore::Kind::live);
        ASSERT_TRUE(item);
        const QImage grabbed = shown(*item);
        keep(grabbed, QStringLiteral("rate-813"));
        // The "P" row, its number at the right: a face three pixels wide per digit.
        const int top = 7, bottom = 14, numbersLeft = MenubarMetricGlyph::side - 13;
        const int numbers = standingOutIn(grabbed, top, bottom, numbersLeft);
        const int label = standingOutIn(grabbed, top, bottom, 0, numbersLeft - 3);
        EXPECT_GE(numbers, 24) << "the digits of 813";
        EXPECT_GE(label, 6) << "the row's label P";
        Preferences::shared().remove(QStringLiteral("showLiveActivityInMenuBar"));
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, XEmbedTrayInk,
                         testing::Values(InkCase {"PolybarLightCube", kPolybarLight, Picture::cube},
                                         InkCase {"PolybarLightBars", kPolybarLight, Picture::bars},
                                         InkCase {"PolybarLightRate", kPolybarLight, Picture::rate},
                                         InkCase {"PolybarDarkCube", kPolybarDark, Picture::cube},
                                         InkCase {"PolybarDarkBars", kPolybarDark, Picture::bars},
                                         InkCase {"PolybarDarkRate", kPolybarDark, Picture::rate},
                                         InkCase {"XfceDarkCube", kXfceDark, Picture::cube},
                                         InkCase {"XfceDarkBars", kXfceDark, Picture::bars},
                                         InkCase {"XfceDarkRate", kXfceDark, Picture::rate}),
                         [](const testing::TestParamInfo<InkCase>& info) { return std::string(info.param.name); });

namespace {

// An XEmbed tray of the test's own on a connection of its own, as a panel is
// to the application: it owns the screen's tray selection, publishes its
// foreground and announces itself to the root window. It embeds nothing;
// what is followed is the colour the items are drawn in.
class StandInTray {
public:
    StandInTray()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~StandInTray()
    {
        leave();
        xcb_disconnect(m_connection);
    }
    bool ready() const { return xcb_connection_has_error(m_connection) == 0; }

    // A new owner of the selection, with `foreground` published before it announces itself.
    void start(const QColor& foreground)
    {
        leave();
        m_owner = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_owner, X11Keyboard::rootWindow(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        publish(foreground);
        const xcb_atom_t selection = x11Atom(m_connection,
            ("_NET_SYSTEM_TRAY_S" + QByteArray::number(X11Keyboard::screenNumber())).constData());
        xcb_set_selection_owner(m_connection, m_owner, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager {};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = X11Keyboard::rootWindow();
        manager.type = x11Atom(m_connection, "MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_owner;
        xcb_send_event(m_connection, 0, X11Keyboard::rootWindow(), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&manager));
        xcb_flush(m_connection);
    }
    // The tray's colours changed while it runs (what `xprop -set` does).
    void publish(const QColor& foreground)
    {
        const QRgba64 c = foreground.rgba64();
        QList<uint32_t> channels;
        for (int colour = 0; colour < 4; ++colour)
            channels << c.red() << c.green() << c.blue();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_owner,
                            x11Atom(m_connection, "_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 32,
                            uint32_t(channels.size()), channels.constData());
        xcb_flush(m_connection);
    }
    // The tray ends, its window with it (a panel killed).
    void leave()
    {
        if (m_owner == XCB_WINDOW_NONE)
            return;
        xcb_destroy_window(m_connection, m_owner);
        xcb_flush(m_connection);
        m_owner = XCB_WINDOW_NONE;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
};

const QColor kDarkPanelInk(0xee, 0xee, 0xec);  // xfce4-panel's foreground on its dark panel
const QColor kLightPanelInk(0x20, 0x20, 0x20);

enum class Change { restart, liveChange };

struct ColourChange {
    const char* name;
    Change change;
};

void PrintTo(const ColourChange& c, std::ostream* os) { *os << c.name; }

class TrayColourChanges : public testing::TestWithParam<ColourChange> {};

// The share of the picture's ink that is white (the ink for a dark panel).
double whiteShare(const QIcon& icon)
{
    const QImage picture = icon.pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0, white = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.alpha() < 128)
                continue;
            ++inked;
            white += pixel.lightness() > 230;
        }
    return inked ? double(white) / inked : 0;
}

} // namespace

// Waits until the X server has handled every request the application sent so
// far (Qt's own on its tray, made while it handled the tray's announcement).
void applicationRequestsHandled()
{
    std::free(xcb_get_input_focus_reply(x11(), xcb_get_input_focus(x11()), nullptr));
}

// Whatever the tray published first, an item ends in the ink of the colour it
// publishes last, also once the application has taken in the tray's
// announcement (when Qt's tray code sets the tray's event mask anew).
TEST_P(TrayColourChanges, TheItemEndsInTheLaterColoursInk)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorn-test-bus");
    ASSERT_TRUE(x11());
    StandInTray tray;
    ASSERT_TRUE(tray.ready());
    const bool restart = GetParam().change == Change::restart;
    // A tray restarted under a live item; else the tray comes after the item, as at a login.
    if (restart)
        tray.start(kDarkPanelInk);
    TrayItem item(TrayItemIdentity {QStringLiteral("vorn"), QStringLiteral("Vorn"), true});
    const auto draw = [&] { item.setIcon(MenubarIcon::statusIcon(false, item.shade())); };
    QObject::connect(&item, &TrayItem::shadeChanged, draw);
    draw();
    item.show();
    if (restart) {
        ASSERT_TRUE(waitUntil([&] { return item.shade() == TrayShade::dark; }, 20s)) << "the first tray's colours";
        // As xfce4-panel does when it starts again: announced in black, its own colour a moment later.
        tray.leave();
        tray.start(Qt::black);
    } else {
        tray.start(kLightPanelInk);
    }
    ASSERT_TRUE(waitUntil([&] { return item.shade() == TrayShade::light; }, 20s)) << "the announced colours";
    EXPECT_EQ(whiteShare(item.icon()), 0);
    applicationRequestsHandled();
    tray.publish(kDarkPanelInk);
    EXPECT_TRUE(waitUntil([&] { return item.shade() == TrayShade::dark && whiteShare(item.icon()) > 0.9; }, 20s))
        << "shade " << int(item.shade()) << ", white share " << whiteShare(item.icon());
    // And it stays there: no later reading takes it back.
    waitUntil([] { return false; }, 1s);
    EXPECT_EQ(item.shade(), TrayShade::dark);
}

INSTANTIATE_TEST_SUITE_P(StandInTray, TrayColourChanges,
                         testing::Values(ColourChange {"RestartAnnouncedInBlack", Change::restart},
                                         ColourChange {"ColourChangedUnderALiveItem", Change::liveChange}),
                         [](const testing::TestParamInfo<ColourChange>& info) { return std::string(info.param.name); });
