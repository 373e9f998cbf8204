// The server refuses the log while the user is on the Logs screen, in the
// main window at the size it opens at, with the real pointer (XTest on the
// test's own desktop with openbox): the reason, four lines long, comes up in
// the frame's banner without moving the control the pointer rests on; once
// the pointer moves on, the banner has room of its own above the controls,
// so the file picker, View and Minimum level all stay usable.
#include "AppView/OpenedAppView.h"

#include "AppView/ModelSettings/ModelSettingsTestSupport.h"
#include "AppView/Screens/Logs/LogColumnHeader.h"
#include "AppView/Screens/Logs/LogDetailCard.h"
#include "AppView/Screens/Logs/LogRowDelegate.h"
#include "AppView/Screens/Logs/LogSplitHandle.h"
#include "AppView/Screens/Logs/LogsScreen.h"
#include "AppView/ViewModels/Logs/LogsScreenVM.h"
#include "AppView/X11/ActiveSection.h"
#include "Support/SyncReply.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/PinnedBanner.h"
#include "Theme/ThemeText.h"

#include <QFile>
#include <QJsonDocument>
#include <QListView>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Four lines at the banner's width in the 920 px window.
const QString fourLineReason = QStringLiteral(
    "Could not read /home/vorn/.local/share/vorn/logs/engine-worker.log: the file is held open by another process "
    "and refuses to be read (permission denied while the worker rotates it). Pick the server log in the Log file "
    "menu, or wait for the worker to finish rotating its log, then reload. If this keeps happening, restart the "
    "server from the Server screen; the worker writes a fresh log file as it starts, and the old one is kept next "
    "to it with the date of its last entry in its name.");

void postToServer(ServerTestRig& rig, const char* path, const QJsonObject& body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(rig.port).arg(QLatin1String(path))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    ASSERT_EQ(awaitReply(network.post(request, QJsonDocument(body).toJson())).status, 200);
}

void setFaults(ServerTestRig& rig, const QJsonObject& faults)
{
    postToServer(rig, "/__dev/faults", faults);
}

QRect onWindow(QWidget* widget, QWidget& window)
{
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

void movePointer(const QPoint& global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

QWidget* control(LogsScreen& screen, const char* name)
{
    for (QWidget* widget : screen.findChildren<QWidget*>()) {
        if (widget->accessibleName() == QLatin1String(name))
            return widget;
    }
    return nullptr;
}

}

TEST(LogsBannerRoom, AFourLineErrorCoversNoControlAndMovesNothingUnderTheRestingPointer)
{
    ServerTestRig rig;
    TestFiles::writeText(rig.base + QStringLiteral("/logs/engine-worker.log"),
                         "2024-03-01 10:00:00,000 - vorn.worker - INFO - from the worker log\n");
    rig.startAndWait();
    for (const Appearance::Scheme scheme : bothSchemes) {
        const SchemePass pass(scheme);
        AppView window(rig.services);
        auto* screen = openActiveSection<LogsScreen>(window, AppSection::logs);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitUntil([&] { return screen->viewModel().availableFiles().size() == 2; }));
        QWidget* picker = control(*screen, "logs.row.file.label");
        QWidget* view = control(*screen, "logs.row.view.label");
        QWidget* level = control(*screen, "logs.row.level.label");
        ASSERT_TRUE(picker && view && level);
        ASSERT_TRUE(waitUntil([&] { return picker->isVisible(); }));
        spin(300);

        // The pointer rests on the View switch as the refusal comes.
        const QPoint resting = view->mapToGlobal(view->rect().center());
        movePointer(resting);
        spin(200);
        const QRect viewBefore = onWindow(view, window);
        PinnedBanner* banner = window.scaffold()->pinnedBanner();
        setFaults(rig, {{"GET /admin/api/logs",
                         QJsonObject{{"status", 500}, {"body", QJsonObject{{"detail", fourLineReason}}}}}});
        ASSERT_TRUE(waitUntil([&] { return banner->isVisible() && !banner->shownErrors().isEmpty(); }, 20s));
        spin(500);
        auto* text = banner->findChild<ThemeText*>(QStringLiteral("messageText"));
        ASSERT_NE(text, nullptr);
        EXPECT_GE(text->heightForWidth(text->width()) / text->fontMetrics().lineSpacing(), 4)
            << "the reason should run to four lines";
        EXPECT_EQ(onWindow(view, window), viewBefore) << "the switch moved under the resting pointer";

        // The pointer moves on: the controls make way for the banner, none under it.
        movePointer(resting + QPoint(0, 30));
        const auto clear = [&] {
            const QRect covered = onWindow(banner, window);
            return !covered.intersects(onWindow(picker, window)) && !covered.intersects(onWindow(view, window))
                   && !covered.intersects(onWindow(level, window));
        };
        EXPECT_TRUE(waitUntil(clear)) << "a control under the banner";
        spin(300);
        renderWindow(window, QStringLiteral("logs-banner-room-%1").arg(pass.name));
        for (QWidget* shown : {picker, view, level}) {
            const QRect place = onWindow(shown, window);
            EXPECT_FALSE(onWindow(banner, window).intersects(place)) << shown->accessibleName().toStdString();
            EXPECT_LE(place.bottom(), window.height() - 1) << shown->accessibleName().toStdString() << " off the window";
            const QPoint middle = shown->mapToGlobal(shown->rect().center());
            QWidget* hit = window.childAt(window.mapFromGlobal(middle));
            EXPECT_TRUE(hit == shown || shown->isAncestorOf(hit))
                << shown->accessibleName().toStdString() << " is not what a click there reaches";
        }

        EXPECT_LE(onWindow(screen->table(), window).bottom(), window.height() - 1) << "the log list runs off the window";

        // The way out answers the pointer: a click on the picker opens its list.
        const QPoint pickerSpot = picker->mapToGlobal(picker->rect().center());
        movePointer(pickerSpot);
        spin(200);
        closePopupWithEscape([] { xdotool({QStringLiteral("click"), QStringLiteral("1")}); });

        // The server answers again: the banner goes, and its room once the pointer is off the screen.
        setFaults(rig, {});
        ASSERT_TRUE(waitUntil([&] { return !banner->isVisible(); }, 20s));
        movePointer(window.mapToGlobal(QPoint(60, 30)));
        QWidget* room = screen->findChild<QWidget*>(QStringLiteral("bannerRoom"));
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(waitUntil([&] { return room->height() == 0; })) << "the room stayed after the banner went";
    }
}

// With a memory-guard error's card open, the server refuses the log with a
// reason of two lines and of four: once the pointer moves and the banner
// has its room, the pane is lower, and the card gives up height rather than
// lie over the handle or the list, whose header and first row stay clear.
TEST(LogsBannerRoom, WithACardOpenTheCardTheHandleAndTheListNeverOverlap)
{
    ServerTestRig rig;
    // A second file brings the file row, which leaves the pane less room.
    TestFiles::writeText(rig.base + QStringLiteral("/logs/engine-worker.log"),
                         "2024-03-01 10:00:00,000 - vorn.worker - INFO - from the worker log\n");
    rig.startAndWait();
    postToServer(rig, "/__dev/log-burst", {{"warnings", 1}, {"errors", 1}});
    const QString twoLineReason = fourLineReason.section(QStringLiteral(". "), 0, 0) + u'.';
    for (const Appearance::Scheme scheme : bothSchemes) {
        const SchemePass pass(scheme);
        AppView window(rig.services);
        auto* screen = openActiveSection<LogsScreen>(window, AppSection::logs);
        ASSERT_NE(screen, nullptr);
        LogsScreenVM& vm = screen->viewModel();
        vm.setMinLevel(LogLevel::error);
        ASSERT_TRUE(waitUntil([&] { return control(*screen, "logs.row.file.label")->isVisible(); }, 20s));
        ASSERT_TRUE(waitUntil([&] { return !vm.rows().isEmpty() && vm.rows().last().record.firstLine().contains(u"memory limit"); }, 20s));
        spin(300);
        QListView* table = screen->table();
        const QRect row = table->visualRect(table->model()->index(table->model()->rowCount() - 1, 0));
        const QPoint rowSpot = table->viewport()->mapToGlobal(row.center());
        movePointer(rowSpot);
        spin(200);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(waitUntil([&] { return screen->detailCard()->isVisible(); })) << "the card did not open";
        PinnedBanner* banner = window.scaffold()->pinnedBanner();
        QWidget* room = screen->findChild<QWidget*>(QStringLiteral("bannerRoom"));
        ASSERT_NE(room, nullptr);
        auto* header = screen->findChild<LogColumnHeader*>();
        ASSERT_NE(header, nullptr);
        for (const QString& reason : {twoLineReason, fourLineReason}) {
            SCOPED_TRACE(reason.left(40).toStdString());
            setFaults(rig, {{"GET /admin/api/logs", QJsonObject{{"status", 500}, {"body", QJsonObject{{"detail", reason}}}}}});
            ASSERT_TRUE(waitUntil([&] { return banner->isVisible() && !banner->shownErrors().isEmpty(); }, 20s));
            movePointer(window.mapToGlobal(QPoint(window.width() - 40, window.height() - 20)));
            ASSERT_TRUE(waitUntil([&] { return room->height() > 0 && room->height() == banner->height(); }))
                << "the banner's room did not open";
            spin(300);
            const QRect card = onWindow(screen->detailCard(), window);
            const QRect handle = onWindow(screen->splitHandle(), window);
            const QRect list = onWindow(header, window);
            EXPECT_TRUE(screen->detailCard()->isVisible());
            EXPECT_FALSE(card.intersects(handle)) << "the card over the handle";
            EXPECT_FALSE(card.intersects(list)) << "the card over the list's header";
            EXPECT_FALSE(handle.intersects(list)) << "the handle over the list's header";
            EXPECT_EQ(handle.height(), LogSplitHandle::handleHeight);
            // Below the header, a row of the list in view.
            EXPECT_GE(onWindow(table->viewport(), window).height(), LogRowDelegate::rowHeight);
            renderWindow(window, QStringLiteral("logs-banner-card-%1-%2").arg(pass.name).arg(reason.size()));
            setFaults(rig, {});
            ASSERT_TRUE(waitUntil([&] { return !banner->isVisible(); }, 20s));
            movePointer(window.mapToGlobal(QPoint(60, 30)));
            ASSERT_TRUE(waitUntil([&] { return room->height() == 0; }));
        }
    }
}

// The server reports a second log file, then only one again while the
// pointer rests on the View switch: the file row goes, but its room stays
// blank, so nothing moves under the pointer, until the pointer moves on.
TEST(LogsBannerRoom, TheFileRowsRoomWaitsForTheRestingPointer)
{
    ServerTestRig rig;
    const QString second = rig.base + QStringLiteral("/logs/engine-worker.log");
    TestFiles::writeText(second, "2024-03-01 10:00:00,000 - vorn.worker - INFO - from the worker log\n");
    rig.startAndWait();
    AppView window(rig.services);
    auto* screen = openActiveSection<LogsScreen>(window, AppSection::logs);
    ASSERT_NE(screen, nullptr);
    QWidget* picker = control(*screen, "logs.row.file.label");
    QWidget* view = control(*screen, "logs.row.view.label");
    ASSERT_TRUE(picker && view);
    ASSERT_TRUE(waitUntil([&] { return picker->isVisible(); }, 20s));
    spin(300);
    const QPoint resting = view->mapToGlobal(view->rect().center());
    movePointer(resting);
    spin(200);
    const QRect viewBefore = onWindow(view, window);
    ASSERT_TRUE(QFile::remove(second));
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel().availableFiles().size() == 1; }, 20s));
    spin(500);
    EXPECT_FALSE(picker->isVisible()) << "the file row stayed";
    EXPECT_EQ(onWindow(view, window), viewBefore) << "the View switch moved under the resting pointer";
    // The pointer moves on: the room closes and the controls move up into it.
    movePointer(resting + QPoint(0, 4));
    EXPECT_TRUE(waitUntil([&] { return onWindow(view, window).top() < viewBefore.top(); })) << "the room stayed";
}
