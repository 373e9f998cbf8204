/*
 * Exercises the tray menu, its icon, its message boxes and the status item with real Qt widgets,
 * saving pictures of several of them on the way. The menu tests feed MenuEntry lists to a
 * MenubarMenuView and read back the QMenu it fills, while the icon tests measure rendered cubes
 * against panel colours. The alert tests start a task, wait for the QMessageBox it raises, press a
 * button and then collect the task's answer. The last two tests build a MenubarStatusItem on a
 * temporary home and drive it through its controller. Boxes are found by scanning the top-level
 * widgets, so each must be dismissed before the next one is looked for.
 */
#include "Menubar/MenubarAlertBox.h"
#include "Menubar/MenubarController.h"
#include "Menubar/MenubarIconRecovery.h"
#include "Menubar/MenubarIcon.h"
#include "Menubar/MenubarMenuView.h"
#include "Menubar/MenubarModelsMenu.h"
#include "Menubar/MenubarPopover.h"
#include "Menubar/MenubarStatusItem.h"
#include "Menubar/SystemStatsRows.h"
#include "AppView/AppServices.h"
#include "Server/PythonRuntime.h"

#include "MenubarRender.h"
#include "TrayPicture.h"
#include "MenubarTestDoubles.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"
#include "Theme/Appearance.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>


#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The title is the id in capitals ("a" gives "A"), so a test can tell whether it got an id or a
// title back.
QList<MenuEntry> rows(const QStringList& ids)
{
    QList<MenuEntry> entries;
    for (const QString& id : ids)
        entries.append(MenuEntry::make(id, MenuEntry::Kind::action, id.toUpper()));
    return entries;
}

// Hidden boxes are skipped, because a dismissed one can linger among the top-level widgets. The
// null result matters too: callers poll for a box to appear and, after closing it, for none to be
// left.
QMessageBox* shownMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QMessageBox*>(widget); candidate && candidate->isVisible())
            return candidate;
    return nullptr;
}

// Titles come in menu order, and an action that is present but hidden is left out.
QStringList texts(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions())
        if (action->isVisible())
            out << action->text();
    return out;
}

// Shows three successive lists through one view and compares the action pointers taken after the
// first. Right titles alone are not enough: a row whose id stays must keep the very same QAction,
// and a submenu its QMenu.
TEST(MenuView, KeepsOneActionPerRowAndUpdatesItInPlace)
{
    QMenu menu;
    QStringList chosen;
    MenubarMenuView view(&menu, [&](const QString& id) { chosen << id; });
    QList<MenuEntry> entries = rows({"a", "b", "c"});
    MenuEntry sub = MenuEntry::make(QStringLiteral("sub"), MenuEntry::Kind::submenu, QStringLiteral("Sub"));
    sub.children = rows({"x"});
    entries.append(sub);
    view.show(entries);
    QAction* b = view.action(QStringLiteral("b"));
    QAction* x = view.action(QStringLiteral("x"));
    QMenu* submenu = view.submenu(QStringLiteral("sub"));
    ASSERT_TRUE(b && x && submenu);
    EXPECT_EQ(texts(menu), QStringList({"A", "B", "C", "Sub"}));

    // One update mixes all kinds of change: row b gets a new title and state, row c is hidden, and
    // the submenu gains w in front of x. A new child ahead of a kept one checks order as well as
    // identity.
    entries[1].text = QStringLiteral("B & more");
    entries[1].enabled = false;
    entries[1].checked = true;
    entries[2].visible = false;
    entries[3].children = rows({"w", "x"});
    view.show(entries);
    EXPECT_EQ(view.action(QStringLiteral("b")), b);
    EXPECT_EQ(view.action(QStringLiteral("x")), x);
    EXPECT_EQ(view.submenu(QStringLiteral("sub")), submenu);
    // Qt takes a single ampersand in an action's text as the mark of a mnemonic, so a literal one
    // has to be doubled to be seen.
    EXPECT_EQ(b->text(), QStringLiteral("B && more"));
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(texts(menu), QStringList({"A", "B && more", "Sub"}));
    EXPECT_EQ(texts(*submenu), QStringList({"W", "X"}));

    // With the first row gone, b moves from index 1 to index 0. It keeps its action only if rows
    // are matched by id and not by position.
    entries.removeAt(0);
    view.show(entries);
    EXPECT_FALSE(view.action(QStringLiteral("a")));
    EXPECT_EQ(view.action(QStringLiteral("b")), b);

    // A row inside a submenu reports through the same callback as the top level. Exactly one id
    // also shows that the three calls of show() did not stack up connections.
    view.action(QStringLiteral("x"))->trigger();
    EXPECT_EQ(chosen, QStringList({"x"}));
}

// Shows `entries` in `menu` through `view`, pops it up and renders it as `name`.
void popUpAndRender(QMenu& menu, MenubarMenuView& view, const QList<MenuEntry>& entries, const QString& name)
{
    view.show(entries);
    menu.popup(QPoint(10, 10));
    // ASSERT_TRUE returns from this helper only: on a failure no picture is saved, and the calling
    // test carries on.
    ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    saveRender(menu, name);
}

TEST(MenuView, RendersTheTrayMenu)
{
    TempHome home;
    RecordingDesktop desktop;
    AnsweringAlerts alerts;
    AppConfig config;
    config.port = 8123;
    // The controller gets a null server and an error text, and the rows it builds are shown by a
    // separate view, so the failed-start menu can be drawn without an actual tray icon.
    MenubarController controller(nullptr, config, QStringLiteral("Python runtime not found"), nullptr, nullptr, {},
                                 &desktop, &alerts);
    QFile text(menubarRenderDir() + QStringLiteral("/tray-menu-bootstrap-failed.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(menuText(controller.menu()).join(QLatin1Char('\n')).toUtf8() + '\n');
    text.close();

    QMenu menu;
    MenubarMenuView view(&menu, [](const QString&) {});
    popUpAndRender(menu, view, controller.menu(), QStringLiteral("tray-menu-bootstrap-failed"));
    // No key hints: an open tray menu takes no shortcut, so Quit and Settings show none.
    for (QAction* action : menu.actions())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    // Popups stack in Qt, so this one is taken down before the next menu opens.
    menu.hide();

    // A long failure keeps the menu at a sensible width; the whole text is in the header's tooltip.
    const QString longError = QStringLiteral("Traceback (most recent call last): ") + QString(40, QLatin1Char('x')) +
                              QStringLiteral(" File \"/usr/lib/python3/site-packages/vorn/server/app.py\", line 1234") +
                              QString(1200, QLatin1Char('y'));
    MenubarController failing(nullptr, config, longError, nullptr, nullptr, {}, &desktop, &alerts);
    QMenu longMenu;
    MenubarMenuView longView(&longMenu, [](const QString&) {});
    popUpAndRender(longMenu, longView, failing.menu(), QStringLiteral("tray-menu-long-failure"));
    // The error is over 1,270 characters long and ends in 1,200 without a space. Wrapping at words
    // could not bring that under 560 pixels, so the title itself has to be shortened.
    EXPECT_LT(longMenu.width(), 560);
    QAction* header = longView.action(QStringLiteral("header"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->toolTip().contains(longError));

    // A running server's Models and Serving Stats submenus.
    ModelDTO loaded;
    loaded.id = QStringLiteral("org/Qwen-7B-Instruct");
    loaded.displayName = QStringLiteral("Qwen 7B Instruct");
    loaded.loaded = true;
    loaded.actualSizeFormatted = QStringLiteral("4.2 GB");
    ModelDTO favourite;
    favourite.id = QStringLiteral("llama-3-8b");
    favourite.isFavorite = true;
    ModelDTO other;
    other.id = QStringLiteral("mistral-small");
    QMenu models;
    MenubarMenuView modelsView(&models, [](const QString&) {});
    // The loaded model has a display name and a size, the favourite only its flag, and the last
    // nothing but an id. They are passed with the loaded one at the end, so the picture shows the
    // order the menu gives them. Nothing is asserted about these rows here.
    popUpAndRender(models, modelsView,
                   MenubarModelsMenu::entries(true, true, {other, favourite, loaded}, {}, MenuBarModelScope::all),
                   QStringLiteral("tray-models"));
}

// Two long model folders that differ only at their end read apart, with the
// loaded one's size; a long free text is cut to the menu's width at a whole
// character as the user sees it, never inside a mark or an emoji sequence.
TEST(MenuView, ModelNamesShowWholeAndLongTextsAreCutAtCharacterBoundaries)
{
    // The shared stem is 63 characters, more than the 60 at which the free texts further down are
    // cut. Cutting model names the same way would drop the Q4 and Q5 endings and leave two rows
    // that read alike.
    const QString stem = QStringLiteral("bartowski-Meta-Llama-3.1-8B-Instruct-abliterated-Instruct-GGUF-");
    ModelDTO q4, q5;
    q4.id = stem + QStringLiteral("Q4_K_M");
    q4.loaded = true;
    q4.actualSizeFormatted = QStringLiteral("4.9 GB");
    q5.id = stem + QStringLiteral("Q5_K_M");
    QMenu models;
    MenubarMenuView modelsView(&models, [](const QString&) {});
    popUpAndRender(models, modelsView, MenubarModelsMenu::entries(true, true, {q4, q5}, {}, MenuBarModelScope::all),
                   QStringLiteral("tray-models-long-names"));
    const QStringList shown = texts(models);
    EXPECT_TRUE(shown.contains(q4.id + QStringLiteral(" \u2014 4.9 GB"))) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains(q5.id)) << shown.join('\n').toStdString();
    // The menu Qt draws itself (XEmbed trays) gives each row the room of its whole title.
    const std::pair<QString, QString> titles[] = {{q4.id, q4.id + QStringLiteral(" \u2014 4.9 GB")}, {q5.id, q5.id}};
    for (const auto& [id, title] : titles) {
        QAction* row = modelsView.action(MenubarModelsMenu::itemID(id));
        ASSERT_TRUE(row);
        // The row's rectangle also holds margins around the title, so the title's own advance is a
        // lower bound and not the exact width.
        EXPECT_GE(models.actionGeometry(row).width(), models.fontMetrics().horizontalAdvance(title))
            << title.toStdString();
    }
    models.hide();

    const QString acute = QStringLiteral("e\u0301");  // one character, two code units
    const QString heart = QStringLiteral("\u2764\ufe0f");
    // The limit is 60 characters as the user sees them, the ellipsis included. In the first case
    // 58 letters, the accented e and ten more make 69, shown as 59 and an ellipsis; counting code
    // units could keep the e and lose its accent. The last case is 60 characters in 90 code units
    // and stays whole.
    struct Case {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"a mark at the cut", QString(58, QLatin1Char('a')) + acute + QString(10, QLatin1Char('b')),
         QString(58, QLatin1Char('a')) + acute + QChar(0x2026)},
        {"an emoji at the cut", QString(58, QLatin1Char('a')) + heart + QString(10, QLatin1Char('b')),
         QString(58, QLatin1Char('a')) + heart + QChar(0x2026)},
        {"sixty characters in more code units", QString(30, QLatin1Char('a')) + acute.repeated(30),
         QString(30, QLatin1Char('a')) + acute.repeated(30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMenu menu;
        MenubarMenuView view(&menu, [](const QString&) {});
        view.show({MenuEntry::header(QStringLiteral("header"), c.text)});
        EXPECT_EQ(view.action(QStringLiteral("header"))->text(), c.shown);
    }
}

TEST(StatusIcon, OutlineAndFilledDifferAndReadOnDarkAndLightPanels)
{
    // Four icons of 48 pixels with five gaps of 8 make the sheet 232 wide, and one row with a gap
    // above and below makes it 64 high.
    QImage sheet(4 * 48 + 5 * 8, 48 + 16, QImage::Format_RGB32);
    QPainter painter(&sheet);
    const QColor panels[] = {QColor(0x24, 0x24, 0x24), QColor(0xF0, 0xF0, 0xF0)};
    // The index picks both halves of a case: i / 2 the panel, i % 2 the icon. So 0 and 1 are
    // outline and filled on the dark panel, 2 and 3 the same on the light one.
    for (int i = 0; i < 4; ++i) {
        const QRect box(8 + i * 56, 8, 48, 48);
        // The background reaches 8 pixels beyond the box without touching the icon before it: box
        // 2 starts at 120, its fill at 112, which is where icon 1 ends.
        painter.fillRect(box.adjusted(-8, -8, 8, 8), panels[i / 2]);
        painter.drawPixmap(box, MenubarIcon::statusIcon(i % 2 == 1).pixmap(48, 48));
    }
    // The painter must let go of the image before it is saved.
    painter.end();
    ASSERT_TRUE(sheet.save(menubarRenderDir() + QStringLiteral("/tray-status-icons.png")));
    const QImage outline = MenubarIcon::statusIcon(false).pixmap(24, 24).toImage();
    const QImage filled = MenubarIcon::statusIcon(true).pixmap(24, 24).toImage();
    EXPECT_NE(outline, filled);
    for (bool full : {false, true})
        for (int side : {16, 22, 48}) {
            // The explicit ratio of 1.0 ties the picture to device pixels, so a scaled screen does
            // not turn a 16 pixel icon into a larger one and hide a problem of the small size.
            const QImage icon = MenubarIcon::statusIcon(full).pixmap(QSize(side, side), 1.0).toImage();
            for (const QColor& panel : trayTestPanels())
                EXPECT_GT(legibleShare(icon, panel), 0.1) << full << " " << side << " " << panel.name().toStdString();
        }
}

// Running and stopped must differ at a glance on a light panel as on a dark
// one: the running cube reads as a solid body (pixels standing out from the
// panel by 3:1 together with their neighbours, over a twelfth of its square),
// the stopped one as lines. A light filled cube with a dark edge showed only
// its edge on a light panel (0 to 30 such pixels) and looked stopped. It is
// also the stronger picture on a dark panel, where a mid-grey body alone was
// dimmer than the stopped cube's bright lines: it weighs more (its contrast
// with the panel, summed over its pixels) and has nearly as much that stands
// out by 4.5:1, what catches the eye (the bright lines; the grey body alone had none).
struct CubeOnPanel {
    QColor panel;
    int side;
    // GoogleTest finds this by argument-dependent lookup and names a failing case as, for example,
    // "#f0f0f0 16" instead of dumping the struct's bytes.
    friend void PrintTo(const CubeOnPanel& c, std::ostream* out) { *out << c.panel.name().toStdString() << ' ' << c.side; }
};

class RunningCube : public testing::TestWithParam<CubeOnPanel> {};

// Renders both cubes at one size on one panel and compares them by three measures: solid pixels on
// every panel, then weight and strongly contrasting pixels on dark ones.
TEST_P(RunningCube, StandsOutFarMoreThanTheStoppedOne)
{
    const CubeOnPanel& c = GetParam();
    const auto solid = [&](bool running) {
        return solidPixelsStandingOut(MenubarIcon::statusIcon(running).pixmap(QSize(c.side, c.side), 1.0).toImage(),
                                      c.panel);
    };
    const int running = solid(true), stopped = solid(false);
    // The division is in integers, so the least number of solid pixels is 21 at side 16, 40 at
    // side 22 and 192 at side 48.
    EXPECT_GE(running, c.side * c.side / 12) << running;
    // If the stopped cube has no solid pixels this holds for any count, and the bound above is
    // what decides.
    EXPECT_GE(running, 1.4 * stopped) << running << " against " << stopped;
    const auto picture = [&](bool running) {
        return laidOn(MenubarIcon::statusIcon(running).pixmap(QSize(c.side, c.side), 1.0).toImage(), c.panel);
    };
    // A pixel equal to the panel has a contrast ratio of 1, so taking 1 off makes the bare
    // background add nothing, while a pixel at 4.5:1 adds 3.5. Without that the empty area would
    // swamp the difference between the cubes.
    const auto weight = [&](bool running) {
        const QImage laid = picture(running);
        double sum = 0;
        for (int y = 0; y < laid.height(); ++y)
            for (int x = 0; x < laid.width(); ++x)
                sum += contrastRatio(laid.pixelColor(x, y), c.panel) - 1;
        return sum;
    };
    // Of the panels listed below only #202020 is this dark. On the light ones the solid-body
    // checks above are the whole test.
    if (contrastLuminance(c.panel) < 0.2) {
        EXPECT_GT(weight(true), weight(false));
        const auto catching = [&](bool running) { return pixelsStandingOut(picture(running), c.panel, 4.5); };
        // Were the stopped cube's count zero, the next comparison would pass with any running
        // cube.
        EXPECT_GT(catching(false), 0);
        EXPECT_GE(catching(true), 0.9 * catching(false));
    }
}

// Two panels at three sizes give six runs, and new panels or sizes are added here.
INSTANTIATE_TEST_SUITE_P(LightAndDarkPanels, RunningCube,
                         testing::Values(CubeOnPanel{QColor(0xf0, 0xf0, 0xf0), 16}, CubeOnPanel{QColor(0xf0, 0xf0, 0xf0), 22},
                                         CubeOnPanel{QColor(0xf0, 0xf0, 0xf0), 48}, CubeOnPanel{QColor(0x20, 0x20, 0x20), 16},
                                         CubeOnPanel{QColor(0x20, 0x20, 0x20), 22}, CubeOnPanel{QColor(0x20, 0x20, 0x20), 48}));

TEST(AlertBox, ShowsTheFailureAndReportsTheButton)
{
    MenubarAlertBox alerts;
    // The task is only held at this point. It ends when a button is pressed, so running it to its
    // end before the click would use up the time limit.
    auto presenting = alerts.presentServerFailure(
        QStringLiteral("Vorn Server Failed to Start"),
        QStringLiteral("The server process exited before it became healthy.\n\nServer exited with code 1 during startup"
                       "\n\nCheck that the configured model directory is mounted and readable.\n\nLog: /tmp/server.log"));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (box = shownMessageBox()) != nullptr; }));
    saveRender(*box, QStringLiteral("tray-failure-alert"));
    QStringList buttons;
    for (QAbstractButton* button : box->buttons())
        buttons << button->text();
    EXPECT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons.contains(QStringLiteral("Open Settings")));
    // Qt orders dialog buttons by the platform's style, so the button is looked up by its label
    // and not by its place.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("Open Settings"))
            button->click();
    // The click itself returns nothing; the choice comes back as the task's result.
    EXPECT_EQ(runTask(std::move(presenting), 5s), MenubarAlertPresenting::FailureChoice::openSettings);
}

TEST(AlertBox, IconNoticesShowTheirGuidanceWhole)
{
    struct Notice {
        const char* name;
        QString title;
        QString text;
        bool offerLog;
    };
    const Notice notices[] = {
        {"hidden", MenubarIconRecovery::hiddenTitle(), MenubarIconRecovery::hiddenText(QStringLiteral("GNOME")), true},
        {"restored", MenubarIconRecovery::restoreTitle(), MenubarIconRecovery::restoreText(QStringLiteral("KDE"), true),
         true},
        {"rebuilt", MenubarIconRecovery::restoreTitle(), MenubarIconRecovery::restoreText(QStringLiteral("KDE"), false),
         false},
    };
    // Two looks and three notices make six boxes. The Appearance object lives through the whole
    // inner loop, so each box is built and drawn while it is in force.
    for (const Look look : {looks[0], looks[1]}) {
        Appearance appearance(look.scheme, false);
        for (const Notice& notice : notices) {
            MenubarAlertBox alerts;
            auto presenting = alerts.presentIconNotice(notice.title, notice.text, notice.offerLog);
            QMessageBox* box = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (box = shownMessageBox()) != nullptr; }));
            EXPECT_EQ(box->informativeText(), notice.text);
            // Lines of a reading width, not a narrow column of three-word lines.
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            // The label is found by the object name Qt gives it internally. Should that name
            // differ, the test stops here before the pointer is used.
            ASSERT_TRUE(label);
            // Each blank line between paragraphs adds to the height but holds no words. A text 7
            // lines high with 2 such gaps counts as 5 lines.
            const auto gaps = notice.text.count(QStringLiteral("\n\n"));
            const QFontMetrics metrics = label->fontMetrics();
            // Wraps the text at the label's actual width, as the label does, with ample height so
            // that nothing limits it, and turns the resulting height into a number of lines.
            const int shown = metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, notice.text)
                                  .height() / metrics.lineSpacing();
            // At least one line is assumed, which keeps the division below from being by zero.
            const int lines = std::max(1, int(shown - gaps));
            const auto words = notice.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
            // An average of six words a line is the least allowed: 60 words in 10 lines pass, in
            // 11 lines (about 5.5) they fail.
            EXPECT_GE(double(words) / lines, 6.0) << notice.name << ": " << words << " words in " << lines << " lines, "
                                                  << box->width() << "x" << box->height();
            saveRender(*box, QStringLiteral("tray-icon-notice-%1-%2").arg(QLatin1String(notice.name),
                                                                          QLatin1String(look.name)));
            // Leaving by the escape button must answer false, whether or not the notice offered
            // the log. It also clears the screen for the next notice's search.
            box->escapeButton()->click();
            EXPECT_FALSE(runTask(std::move(presenting), 5s));
        }
    }
}

} // namespace

// Start from the tray runs in the lifecycle's turn, and a start the server
// refuses (an invalid port) shows its reason every time, not only in the log.
TEST(StatusItemStart, ARefusedStartFromTheTrayIsShownEachTime)
{
    TempHome home;
    const QString base = home.path() + QStringLiteral("/base");
    // 70000 is above 65535, the highest TCP port. The ServerProcess below gets the same number
    // directly, while the AppConfig is given only the base path.
    TestFiles::writeText(base + QStringLiteral("/settings.json"), R"({"server":{"host":"127.0.0.1","port":70000}})");
    AppConfig config;
    config.basePath = base;
    AppServices services(config, nullptr, AppServicesFactories{});
    ServerProcess server(PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)), QStringLiteral("127.0.0.1"), 70000,
                         base);
    services.bind(&server);
    // Locals are destroyed in reverse order, so the item goes before the server and the services
    // it was handed.
    MenubarStatusItem item(services, &server, config, std::nullopt, {});
    int busyTurns = 0;
    // Adding the flag counts only the changes to busy: true adds 1 and false adds 0, so a turn
    // that starts and ends counts once.
    QObject::connect(&services.lifecycle(), &ServerLifecycle::busyChanged, [&](bool busy) { busyTurns += busy; });
    // The second round proves that a refusal is shown again after the first alert was dismissed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        item.controller().trigger(QStringLiteral("start"));
        QMessageBox* box = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (box = shownMessageBox()) != nullptr; })) << attempt;
        // The title text and the informative text are searched together, so the reason may stand
        // in either.
        EXPECT_TRUE((box->text() + box->informativeText()).contains(QStringLiteral("between 1 and 65535")))
            << box->informativeText().toStdString();
        // Start again while it is open: the same alert, not a second one over it.
        item.controller().trigger(QStringLiteral("start"));
        // A condition that is never met just lets events run for 300 ms, long enough for a second
        // alert to turn up if there were one. The result is ignored on purpose.
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                                [](QWidget* w) { return qobject_cast<QMessageBox*>(w) && w->isVisible(); }),
                  1);
        box->reject();
        // Without this wait the next round could find the old box and take it for its own.
        ASSERT_TRUE(waitUntil([&] { return shownMessageBox() == nullptr; }));
    }
    // Two rounds with two triggers each: a start requested while the alert is open still takes its
    // own turn, though it raises no further box.
    EXPECT_EQ(busyTurns, 4);
}

// The system cards opened from the System Stats submenu follow the machine
// while they are shown, with no system item switched on and the menu closed.
TEST(StatusItemSystemCards, SampleWhileShown)
{
    TempHome home;
    TraySwitchesOff switches;
    AppConfig config;
    config.basePath = home.path() + QStringLiteral("/base");
    AppServices services(config, nullptr, AppServicesFactories{});
    MenubarStatusItem item(services, nullptr, config, std::nullopt, {});
    MenubarController& controller = item.controller();
    // Replays what choosing the row does: the submenu opens, the row is triggered, then the menus
    // close. Whatever still samples after that does so for the cards.
    controller.menuWillOpen(MenubarController::MenuKind::systemStats);
    controller.trigger(QLatin1String(SystemStatsRows::openCardsID));
    controller.menuDidClose(MenubarController::MenuKind::systemStats);
    controller.menuDidClose(MenubarController::MenuKind::main);
    ASSERT_TRUE(item.systemItems().popover()->isVisible());
    EXPECT_TRUE(controller.systemSamplingActive());
    // Counting begins after the menus were closed, so a sample seen here cannot be one taken for
    // the open menu.
    int samples = 0;
    QObject::connect(&controller, &MenubarController::systemSampled, [&] { ++samples; });
    EXPECT_TRUE(waitUntil([&] { return samples >= 1; }, std::chrono::seconds(5)));

    item.systemItems().closePopover();
    // Checked without waiting: closing the cards has to stop the sampling at once.
    EXPECT_FALSE(controller.systemSamplingActive());
}
