#include "Menubar/DBusMenuExporter.h"
#include "Menubar/MenubarMenuView.h"

#include "Menubar/MenubarController.h"
#include "Menubar/MenubarModelsMenu.h"

#include "MenubarRender.h"
#include "MenubarTestDoubles.h"
#include "TrayPicture.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include <QAction>
#include <QMenu>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// Every row under `item`, depth first.
QList<DBusMenuLayoutItem> rows(const DBusMenuLayoutItem& item)
{
    QList<DBusMenuLayoutItem> all;
    for (const DBusMenuLayoutItem& child : item.children) {
        all << child;
        all << rows(child);
    }
    return all;
}

const DBusMenuLayoutItem* rowWithID(const QList<DBusMenuLayoutItem>& all, int id)
{
    for (const DBusMenuLayoutItem& row : all)
        if (row.id == id)
            return &row;
    return nullptr;
}

QList<MenuEntry> sampleMenu(const QString& header, const QList<QString>& modelNames)
{
    QList<MenuEntry> models;
    for (const QString& name : modelNames)
        models << MenuEntry::make(QStringLiteral("model:") + name, MenuEntry::Kind::action, name);
    MenuEntry modelsMenu = MenuEntry::make(QStringLiteral("models"), MenuEntry::Kind::submenu, QStringLiteral("Models"));
    modelsMenu.children = models;
    MenuEntry quit = MenuEntry::make(QStringLiteral("quit"), MenuEntry::Kind::action, QStringLiteral("Quit Vorn"));
    return {MenuEntry::header(QStringLiteral("header"), header), MenuEntry::separator(QStringLiteral("s1")),
            modelsMenu, quit};
}

} // namespace

TEST(DBusMenuExporter, LabelsReachTheHostExactlyAsWritten)
{
    // QAction text (Qt's "&&" for a literal ampersand) and the dbusmenu label ("__" for a literal underscore).
    const std::pair<const char*, const char*> cases[] = {
        {"llama_3_8b_Q4_K_M", "llama__3__8b__Q4__K__M"},
        {"R&&D notes", "R&D notes"},
        {"a__b", "a____b"},
        {"&Quit", "Quit"},
        {"_&&_", "__&__"},
        {"plain", "plain"},
    };
    for (const auto& [text, label] : cases)
        EXPECT_EQ(DBusMenuExporter::literalLabel(QString::fromUtf8(text)), QString::fromUtf8(label)) << text;
}

TEST(DBusMenuExporter, ExportsTheMenuModelLiterallyWithoutShortcutHints)
{
    QMenu menu;
    MenubarMenuView view(&menu, [](const QString&) {});
    const QString failure = QStringLiteral("Server: failed \u2014 ") + QString(200, QLatin1Char('x'));
    const QList<QString> names = {QStringLiteral("llama_3_8b_Q4_K_M"), QStringLiteral("R&D"), QStringLiteral("a__b")};
    view.show(sampleMenu(failure, names));
    // Even an action with a key sequence goes out without one.
    view.action(QStringLiteral("quit"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    DBusMenuExporter exporter(&menu);

    DBusMenuLayoutItem layout;
    exporter.GetLayout(0, -1, {}, layout);
    const QList<DBusMenuLayoutItem> all = rows(layout);
    ASSERT_EQ(all.size(), 4 + 3);
    for (const DBusMenuLayoutItem& row : all)
        EXPECT_FALSE(row.properties.contains(QStringLiteral("shortcut"))) << row.id;
    QStringList labels;
    for (const DBusMenuLayoutItem& row : all)
        labels << row.properties.value(QStringLiteral("label")).toString();
    for (const QString& name : names)
        EXPECT_TRUE(labels.contains(QString(name).replace(QLatin1Char('_'), QStringLiteral("__")))) << name.toStdString();

    // The long header is cut to a menu's width; the whole text stays in its tooltip.
    const QString header = all[0].properties.value(QStringLiteral("label")).toString();
    EXPECT_LE(header.size(), 60);
    EXPECT_TRUE(header.endsWith(QChar(0x2026))) << header.toStdString();
    EXPECT_TRUE(failure.startsWith(header.chopped(1)));
    EXPECT_EQ(view.action(QStringLiteral("header"))->toolTip(), failure);
    EXPECT_EQ(all[1].properties.value(QStringLiteral("type")).toString(), QStringLiteral("separator"));
    EXPECT_EQ(all[2].properties.value(QStringLiteral("children-display")).toString(), QStringLiteral("submenu"));
    EXPECT_FALSE(all[0].properties.value(QStringLiteral("enabled")).toBool());
}

TEST(DBusMenuExporter, ChangesGoOutAsPropertyUpdatesUnderStableIDs)
{
    QMenu menu;
    MenubarMenuView view(&menu, [](const QString&) {});
    view.show(sampleMenu(QStringLiteral("Server: starting\u2026"), {QStringLiteral("alpha")}));
    DBusMenuExporter exporter(&menu);
    QList<QList<DBusMenuItemProperties>> updates;
    QList<std::pair<uint, int>> layouts;
    QObject::connect(&exporter, &DBusMenuExporter::ItemsPropertiesUpdated, &exporter,
                     [&](const QList<DBusMenuItemProperties>& updated, const QList<DBusMenuItemKeys>&) { updates << updated; });
    QObject::connect(&exporter, &DBusMenuExporter::LayoutUpdated, &exporter,
                     [&](uint revision, int parent) { layouts << std::pair(revision, parent); });
    DBusMenuLayoutItem before;
    const uint revision = exporter.GetLayout(0, -1, {}, before);
    const int headerID = before.children[0].id;

    view.show(sampleMenu(QStringLiteral("Server: running (port 8000)"), {QStringLiteral("alpha")}));
    ASSERT_TRUE(waitUntil([&] { return !updates.isEmpty(); }));
    ASSERT_EQ(updates.size(), 1);
    ASSERT_EQ(updates[0].size(), 1);
    EXPECT_EQ(updates[0][0].id, headerID);
    EXPECT_EQ(updates[0][0].properties.value(QStringLiteral("label")).toString(), QStringLiteral("Server: running (port 8000)"));
    EXPECT_TRUE(layouts.isEmpty());

    // A new model is a new row: the host reads that submenu again.
    view.show(sampleMenu(QStringLiteral("Server: running (port 8000)"), {QStringLiteral("alpha"), QStringLiteral("beta")}));
    ASSERT_TRUE(waitUntil([&] { return !layouts.isEmpty(); }));
    EXPECT_GT(layouts[0].first, revision);
    EXPECT_EQ(layouts[0].second, before.children[2].id);
    DBusMenuLayoutItem after;
    exporter.GetLayout(0, -1, {}, after);
    EXPECT_EQ(after.children[0].id, headerID);
    EXPECT_EQ(rows(after).size(), rows(before).size() + 1);
    EXPECT_TRUE(rowWithID(rows(after), rows(before).last().id));
}

// Where rows go as pictures, a row enabled after the host read it (Models,
// once the server runs) goes out again with its enabled picture, not the
// faint one it had while disabled.
TEST(DBusMenuExporter, ARowEnabledLaterGoesOutWithItsEnabledPicture)
{
    const QByteArray before = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "LXQt");
    const auto restore = qScopeGuard([&] { qputenv("XDG_CURRENT_DESKTOP", before); });
    const auto opacity = [](const QByteArray& png) {
        const QImage picture = QImage::fromData(png, "PNG");
        int most = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                most = std::max(most, picture.pixelColor(x, y).alpha());
        return most;
    };
    MenuEntry models = MenuEntry::make(QStringLiteral("models"), MenuEntry::Kind::action, QStringLiteral("Models"),
                                       QStringLiteral("shippingbox"));
    models.enabled = false;
    QMenu menu;
    MenubarMenuView view(&menu, [](const QString&) {});
    view.show({models});
    DBusMenuExporter exporter(&menu);
    QList<DBusMenuItemProperties> updates;
    QObject::connect(&exporter, &DBusMenuExporter::ItemsPropertiesUpdated, &exporter,
                     [&](const QList<DBusMenuItemProperties>& updated, const QList<DBusMenuItemKeys>&) { updates << updated; });
    DBusMenuLayoutItem layout;
    exporter.GetLayout(0, -1, {}, layout);
    const QByteArray disabled = layout.children.value(0).properties.value(QStringLiteral("icon-data")).toByteArray();
    ASSERT_FALSE(disabled.isEmpty());
    EXPECT_LT(opacity(disabled), 200);

    models.enabled = true;
    view.show({models});
    ASSERT_TRUE(waitUntil([&] { return !updates.isEmpty(); }));
    const QVariantMap changed = updates.last().properties;
    EXPECT_TRUE(changed.value(QStringLiteral("enabled")).toBool());
    ASSERT_TRUE(changed.contains(QStringLiteral("icon-data"))) << "the picture went out only once, faint";
    EXPECT_EQ(opacity(changed.value(QStringLiteral("icon-data")).toByteArray()), 255);
}

TEST(DBusMenuExporter, AClickRunsTheActionAfterTheReplyAndOpeningAMenuTellsIt)
{
    QMenu menu;
    QStringList chosen;
    MenubarMenuView view(&menu, [&](const QString& id) { chosen << id; });
    view.show(sampleMenu(QStringLiteral("Vorn stopped"), {QStringLiteral("alpha")}));
    DBusMenuExporter exporter(&menu);
    int opened = 0, closed = 0;
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] { ++opened; });
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [&] { ++closed; });
    DBusMenuLayoutItem layout;
    exporter.GetLayout(0, -1, {}, layout);
    const int quitID = layout.children[3].id;

    EXPECT_FALSE(exporter.AboutToShow(0));
    EXPECT_EQ(opened, 1);
    exporter.Event(quitID, QStringLiteral("clicked"), QDBusVariant(QVariant(0)), 0);
    EXPECT_TRUE(chosen.isEmpty());  // not inside the host's call
    ASSERT_TRUE(waitUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("quit")});
    // A disabled row does nothing.
    exporter.Event(layout.children[0].id, QStringLiteral("clicked"), QDBusVariant(QVariant(0)), 0);
    exporter.Event(0, QStringLiteral("closed"), QDBusVariant(QVariant(0)), 0);
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_EQ(closed, 1);
}

namespace {

// Whether some of a picture's pixels, laid on `ground`, differ from it clearly in colour.
bool standsOutOn(const QImage& picture, const QColor& ground)
{
    QImage laid(picture.size(), QImage::Format_ARGB32);
    laid.fill(ground);
    QPainter(&laid).drawImage(0, 0, picture);
    int clear = 0;
    for (int y = 0; y < laid.height(); ++y)
        for (int x = 0; x < laid.width(); ++x) {
            const QColor c = laid.pixelColor(x, y);
            const double apart = std::max({std::abs(c.redF() - ground.redF()), std::abs(c.greenF() - ground.greenF()),
                                           std::abs(c.blueF() - ground.blueF())});
            clear += apart >= 0.3 ? 1 : 0;
        }
    return clear >= laid.width() * laid.height() / 20;
}

// The rows side by side as a dark and a light host menu draws them: each
// symbolic icon inked in that menu's text colour, a picture as it is.
QImage hostMenuSheet(const QList<std::pair<QString, QIcon>>& rows)
{
    const int rowHeight = 22, width = 260;
    QImage sheet(2 * width, rowHeight * int(rows.size()) + 8, QImage::Format_RGB32);
    QPainter painter(&sheet);
    const std::pair<QColor, QColor> menus[] = {{QColor(0x2b, 0x2b, 0x2b), QColor(0xee, 0xee, 0xee)},
                                               {QColor(0xf6, 0xf6, 0xf6), QColor(0x20, 0x20, 0x20)}};
    for (int m = 0; m < 2; ++m) {
        const auto& [ground, text] = menus[m];
        painter.fillRect(QRect(m * width, 0, width, sheet.height()), ground);
        for (int i = 0; i < rows.size(); ++i) {
            QImage icon = rows[i].second.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (rows[i].second.name().endsWith(QLatin1String("-symbolic"))) {
                QPainter ink(&icon);
                ink.setCompositionMode(QPainter::CompositionMode_SourceIn);
                ink.fillRect(icon.rect(), text);
            }
            const int y = 4 + i * rowHeight;
            painter.drawImage(m * width + 8, y + 3, icon);
            painter.setPen(text);
            painter.drawText(QRect(m * width + 32, y, width - 40, rowHeight), Qt::AlignVCenter,
                             QString(rows[i].first).replace(QStringLiteral("__"), QStringLiteral("_")));
        }
    }
    return sheet;
}

} // namespace

// Hosts draw their menus dark or light, and GTK hosts ink named symbolic
// icons: there every row symbol goes out by name; a picture (the state dot)
// reads on a dark menu too. LXQt's Qt host does not ink them: there every
// row goes as a picture, in an ink that reads on its menu whether the theme
// draws it dark or light (ours, black in a light palette, vanished on LXQt's
// dark menus).
struct HostDesktop {
    const char* desktop;
    int named;
    int pictured;
};

class RowSymbols : public testing::TestWithParam<HostDesktop> {};

TEST_P(RowSymbols, GoOutAsSymbolicNamesWhereHostsInkThem)
{
    const HostDesktop& host = GetParam();
    const QByteArray before = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", host.desktop);
    const auto restore = qScopeGuard([&] { qputenv("XDG_CURRENT_DESKTOP", before); });
    TempHome home;
    RecordingDesktop desktop;
    AnsweringAlerts alerts;
    AppConfig config;
    MenubarController controller(nullptr, config, QStringLiteral("Python runtime not found"), nullptr, nullptr, {},
                                 &desktop, &alerts);
    QList<MenuEntry> entries = controller.menu();
    ModelDTO model;
    model.id = QStringLiteral("alpha");
    model.loaded = true;
    entries << MenubarModelsMenu::entries(true, true, {model}, {}, MenuBarModelScope::all);
    QMenu menu;
    MenubarMenuView view(&menu, [](const QString&) {});
    view.show(entries);
    DBusMenuExporter exporter(&menu);
    DBusMenuLayoutItem layout;
    exporter.GetLayout(0, -1, {}, layout);
    const QColor darkMenu(0x2b, 0x2b, 0x2b);
    // Names a desktop's icon theme has: the rows as a dark and a light host draws them, to look at.
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    QList<std::pair<QString, QIcon>> drawn;
    int named = 0, pictured = 0;
    for (const DBusMenuLayoutItem& row : rows(layout)) {
        const QString label = row.properties.value(QStringLiteral("label")).toString();
        const QString name = row.properties.value(QStringLiteral("icon-name")).toString();
        const QByteArray png = row.properties.value(QStringLiteral("icon-data")).toByteArray();
        if (!row.properties.value(QStringLiteral("visible"), true).toBool())
            continue;
        if (!name.isEmpty()) {
            EXPECT_TRUE(name.endsWith(QLatin1String("-symbolic"))) << label.toStdString();
            EXPECT_TRUE(QIcon::hasThemeIcon(name)) << name.toStdString();
            EXPECT_TRUE(png.isEmpty()) << label.toStdString();
            drawn.append({label, QIcon::fromTheme(name)});
            ++named;
        } else if (!png.isEmpty()) {
            const QImage picture = QImage::fromData(png, "PNG");
            const bool stateDot = label.startsWith(QLatin1String("Server"));
            if (host.named == 0 && !stateDot) {
                // Drawn for a menu of either shade: its ink stands out by 3:1
                // from black, dark grey, light grey and white menus alike.
                QColor inked(Qt::transparent);
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x)
                        if (picture.pixelColor(x, y).alpha() > inked.alpha())
                            inked = picture.pixelColor(x, y);
                inked.setAlpha(255);  // the ink itself: a disabled row's is faded as a whole
                for (const QColor ground : {QColor(Qt::black), darkMenu, QColor(0xf6, 0xf6, 0xf6), QColor(Qt::white)})
                    EXPECT_GE(contrastRatio(inked, ground), 3) << label.toStdString() << " on " << ground.name().toStdString();
            } else {
                EXPECT_TRUE(standsOutOn(picture, darkMenu)) << label.toStdString();
            }
            drawn.append({label, QIcon(QPixmap::fromImage(QImage::fromData(png, "PNG")))});
            ++pictured;
        }
    }
    ASSERT_TRUE(hostMenuSheet(drawn).save(menubarRenderDir() +
                                          QStringLiteral("/tray-host-menu-rows-%1.png").arg(QLatin1String(host.desktop))));
    EXPECT_EQ(named, host.named);
    EXPECT_EQ(pictured, host.pictured);
}

// The visible rows with a symbol: with no server, Start, Models, System Stats and its Show System Stats…,
// Serving Stats, the two links, Settings, About and Quit; and the model's Unload, Settings and Copy name
// (13); and the header's state dot, always a picture.
INSTANTIATE_TEST_SUITE_P(Hosts, RowSymbols,
                         testing::Values(HostDesktop{"XFCE", 13, 1}, HostDesktop{"LXQt", 0, 14},
                                         HostDesktop{"X-LXQt:LXQt", 0, 14}),
                         [](const testing::TestParamInfo<HostDesktop>& info) {
                             return QString::fromLatin1(info.param.desktop).remove(QLatin1Char('-')).remove(QLatin1Char(':')).toStdString();
                         });
