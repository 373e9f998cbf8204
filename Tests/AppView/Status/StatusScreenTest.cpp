// The Status screen over the development server run by the real supervisor:
// what the server reports in the tiles, badges, cache rows and load estimate,
// the three confirmed clears, the scope picker, the poll stopping when the
// screen leaves, errors in the footer, and renders with data and empty.
#include "AppView/ServerTestRig.h"

#include "AppView/Screens/Status/ActiveNowList.h"
#include "AppView/Screens/Status/AverageSpeedTilesRow.h"
#include "AppView/Screens/Status/GpuMemoryTrailing.h"
#include "AppView/Screens/Status/RuntimeCacheSection.h"
#include "AppView/Screens/Status/StatTile.h"
#include "AppView/Screens/Status/StatTilesRow.h"
#include "AppView/Screens/Status/StatusScreen.h"
#include "AppView/ViewModels/Status/StatusScreenVM.h"
#include "Support/SyncReply.h"
#include "Theme/Appearance.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/CountFormat.h"
#include "Theme/ThemeText.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTest>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Both render tests walk this table and append each name to the image name, giving for example
// "status-light" and "status-empty-dark".
const Look screenLooks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

// The development server's test-only paths, on the rig's port.
struct DevControl {
    explicit DevControl(int port)
        : port(port)
    {
    }
    // Blocks until the reply is in. A status other than 200 is recorded as a failed expectation,
    // but the test goes on with whatever JSON the reply holds. GET and DELETE carry a body as
    // well: with the default argument it is an empty JSON object.
    QJsonObject send(const QByteArray& method, const QString& path, const QJsonObject& body = {})
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const SyncReply reply = awaitReply(nam.sendCustomRequest(request, method, QJsonDocument(body).toJson()));
        EXPECT_EQ(reply.status, 200) << path.toStdString() << " " << reply.body.toStdString();
        return reply.json();
    }
    // Reads the server's request log, oldest work being done afresh on each call, so two calls in
    // one test can see different lists while the screen polls.
    QList<QJsonObject> requests()
    {
        QList<QJsonObject> seen;
        for (const QJsonValue& request : send("GET", QStringLiteral("/__dev/requests")).value("requests").toArray())
            seen << request.toObject();
        return seen;
    }
    // The log stores a query as an array of [name, value] pairs, so [["scope", "alltime"]] yields
    // "alltime". A stats request without a scope parameter adds nothing to the result.
    QStringList statsScopes()
    {
        QStringList scopes;
        for (const QJsonObject& request : requests()) {
            if (request.value("path") != QLatin1String("/admin/api/stats"))
                continue;
            for (const QJsonValue& item : request.value("query").toArray())
                if (item.toArray().at(0) == QLatin1String("scope"))
                    scopes << item.toArray().at(1).toString();
        }
        return scopes;
    }
    // Joins method and path with a space and leaves the query out, as in "GET /admin/api/stats".
    // The tests compare these strings exactly, and use statsScopes() when the query matters.
    QStringList paths()
    {
        QStringList seen;
        for (const QJsonObject& request : requests())
            seen << request.value("method").toString() + u' ' + request.value("path").toString();
        return seen;
    }
    // Tests call this just before the action they watch, so that what the log holds afterwards was
    // sent from that point on.
    void clear() { send("DELETE", QStringLiteral("/__dev/requests")); }

    int port;
    QNetworkAccessManager nam;
};

// Two models at work and one served completion, so every section has figures.
void busyServer(DevControl& dev)
{
    // The figures are picked for the texts the tests expect. The sizes add up to 17,058,234,368
    // bytes, which is 15.9 when divided by 2^30. The third model has neither active nor waiting
    // requests and so gets the "Loaded" badge.
    dev.send("POST", QStringLiteral("/__dev/serving"),
             {{"models", QJsonArray{QJsonObject{{"id", "Qwen3-14B-4bit"}, {"active_requests", 3},
                                                {"estimated_size", 8'912'896'000LL}},
                                    QJsonObject{{"id", "gemma-3-12b-it-qat-4bit"}, {"waiting_requests", 2},
                                                {"estimated_size", 7'516'192'768LL}},
                                    QJsonObject{{"id", "Qwen3-Embedding-0.6B"}, {"estimated_size", 629'145'600}}}}});
    // 1,002,115 cached out of 1,284,602 prompt tokens is 78.01 percent, the source of the "78.0%"
    // tile.
    dev.send("POST", QStringLiteral("/__dev/completions"),
             {{"model_id", "Qwen3-14B-4bit"}, {"prompt_tokens", 1'284'602}, {"completion_tokens", 86'410},
              {"cached_tokens", 1'002'115}});
}

// Resolves each pill's status against the current theme to get its label, so the result is the
// badge wording in the order of the child widgets.
QStringList badges(const ActiveNowList& list)
{
    QStringList texts;
    for (const StatusPill* pill : list.findChildren<StatusPill*>())
        texts << StatusPill::lookFor(pill->status(), vornTheme()).label;
    return texts;
}

QStringList tileValues(const QList<StatTile*>& tiles)
{
    QStringList values;
    for (const StatTile* tile : tiles)
        values << tile->value();
    return values;
}

// Compares the whole label and returns null when no button matches. Callers click the result
// directly, so the text they pass has to be exactly the one on the dialog's button.
QPushButton* buttonOf(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

// An empty optional means that the footer has no error text at all, which the tests use as the
// condition to wait on.
std::optional<QString> footerError(const StatusScreen& screen)
{
    const ThemeText* error = screen.footerBar()->errorText();
    return error ? std::optional(error->text()) : std::nullopt;
}

// Pending events and the layout have to be worked off first, or the height would be that of an
// earlier state. Where the height depends on the width, it is asked for at the width of the
// render. The screen must have a layout.
int fullHeight(QWidget& screen, int width)
{
    QCoreApplication::processEvents();
    screen.layout()->activate();
    return screen.hasHeightForWidth() ? screen.heightForWidth(width) : screen.sizeHint().height();
}

// Shows a screen for as long as the object lives. Callers declare it after the services, so the
// screen is destroyed before them.
struct ShownStatus {
    explicit ShownStatus(AppServices& services)
        : screen(services)
    {
        screen.resize(760, 1800);
        screen.show();
    }
    // Runs until the view model holds a first statistics record, and gives up after 15 seconds.
    // Any record satisfies it, so figures a test depends on must be on the server before the
    // screen is shown.
    bool waitForStats()
    {
        return waitUntil([&] { return screen.viewModel().stats().has_value(); }, 15s);
    }
    StatusScreen screen;
};

// GoogleTest builds a new fixture for each test, so each one gets its own rig. The rig is declared
// before dev because dev copies rig.port during construction, which is before SetUp() starts the
// server.
class StatusScreenTest : public ::testing::Test {
protected:
    void SetUp() override { rig.startAndWait(); }

    ServerTestRig rig;
    DevControl dev{rig.port};
};

}

TEST_F(StatusScreenTest, ShowsWhatTheServerReports)
{
    // Has to come before the screen is shown: the wait below accepts the first record, which must
    // already contain these figures.
    busyServer(dev);
    ShownStatus shown(rig.services);
    StatusScreen& screen = shown.screen;
    ASSERT_TRUE(shown.waitForStats());
    const StatsDTO stats = *screen.viewModel().stats();

    const QLocale locale;
    // The tiles are prompt tokens, cached tokens and cache efficiency. The counts are formatted
    // with the same locale-aware function here, so the expectation does not fix one locale's
    // separators.
    EXPECT_EQ(tileValues(screen.statTiles()->tiles()),
              (QStringList{CountFormat::scaled(1'284'602, locale), CountFormat::scaled(1'002'115, locale), "78.0%"}));
    // busyServer() sets no speeds; these two come from the development server itself.
    EXPECT_EQ(tileValues(screen.speedTiles()->tiles()), (QStringList{"812.5 tok/s", "41.0 tok/s"}));
    EXPECT_EQ(badges(*screen.activeNow()), (QStringList{"Generating", "Waiting", "Loaded"}));
    // Three active requests over eight slots is 37.5 percent, rounded to 38. The two waiting
    // requests do not count, or the figure would be 63.
    EXPECT_EQ(screen.gpuUtilization()->text(), QStringLiteral("38%"));
    EXPECT_EQ(screen.gpuMemory()->text(),
              GpuMemoryTrailing::labelText(stats.activeModels.modelMemoryUsed, stats.activeModels.modelMemoryMax));
    // Pins the used half independently of labelText(): the three model sizes together are 15.887
    // times 2^30 bytes.
    EXPECT_TRUE(screen.gpuMemory()->text().startsWith(QStringLiteral("15.9 / ")));
    // The uptime depends on how long the server has run, so the check is just that the placeholder
    // dash is gone.
    EXPECT_NE(screen.uptime()->text(), QStringLiteral("\u2014"));
    EXPECT_TRUE(screen.clearStatsButton()->isEnabled());

    RuntimeCacheSection* cache = screen.runtimeCache();
    // This button exists only while the server reports a maximum for the memory tier, hence the
    // null check before its use.
    ASSERT_NE(cache->clearHotButton(), nullptr);
    EXPECT_TRUE(cache->clearHotButton()->isEnabled());
    EXPECT_TRUE(cache->clearSsdButton()->isEnabled());
    EXPECT_EQ(RuntimeCacheSection::fileCountText(cache->cache()), QStringLiteral("Files: 1"));
    EXPECT_EQ(RuntimeCacheSection::subtitleText(cache->cache()), QStringLiteral("Block size · 256"));
}

TEST_F(StatusScreenTest, ConfirmingClearSsdSendsThePostThenAFetchAndShowsNoFiles)
{
    busyServer(dev);
    ShownStatus shown(rig.services);
    StatusScreen& screen = shown.screen;
    ASSERT_TRUE(shown.waitForStats());
    ASSERT_TRUE(waitUntil([&] { return screen.runtimeCache()->clearSsdButton()->isEnabled(); }));

    // Drops the requests of the start and the first poll, so that the log can show that opening
    // and cancelling the dialog sends nothing.
    dev.clear();
    screen.runtimeCache()->clearSsdButton()->click();
    ASSERT_NE(screen.confirmation(), nullptr);
    EXPECT_TRUE(screen.showingClearSsdCacheConfirm());
    EXPECT_EQ(screen.confirmation()->text(), QStringLiteral("Clear all SSD cache files? Loaded models will rebuild "
                                                            "their KV cache on next prefill."));
    buttonOf(screen.confirmation(), QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(screen.showingClearSsdCacheConfirm());
    // The pointer is null as soon as the click returns, without a wait. The second click on the
    // clear button then has to build a new dialog.
    EXPECT_EQ(screen.confirmation(), nullptr);
    EXPECT_TRUE(dev.paths().isEmpty()) << dev.paths().join(", ").toStdString();

    screen.runtimeCache()->clearSsdButton()->click();
    buttonOf(screen.confirmation(), QStringLiteral("Clear"))->click();
    // Waits for the file count and not for the POST: the count comes from a fetched record, so by
    // then both the clear and the fetch after it are complete.
    ASSERT_TRUE(waitUntil([&] {
        return RuntimeCacheSection::fileCountText(screen.runtimeCache()->cache()) == QLatin1String("Files: 0");
    }));
    // Looks at the first two entries only, since a regular poll may have added more by now.
    EXPECT_EQ(dev.paths().mid(0, 2),
              (QStringList{"POST /admin/api/ssd-cache/clear", "GET /admin/api/stats"}));
    // With no files left there is nothing to clear, so the button goes disabled.
    EXPECT_FALSE(screen.runtimeCache()->clearSsdButton()->isEnabled());
}

TEST_F(StatusScreenTest, AllTimeRenamesTheClearAndPollsItsScope)
{
    ShownStatus shown(rig.services);
    StatusScreen& screen = shown.screen;
    ASSERT_TRUE(shown.waitForStats());
    EXPECT_EQ(screen.clearStatsButton()->toolTip(), QStringLiteral("Clear session stats"));
    // value(0) gives an empty string for an empty list, so a missing request fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(dev.statsScopes().value(0), QStringLiteral("session"));

    dev.clear();
    Segmented* picker = screen.scopePicker();
    // Clicks the middle of the second segment, index 1, so the change passes through the picker's
    // own mouse handling and not through a setter.
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(1).center());
    EXPECT_EQ(screen.viewModel().scope(), QStringLiteral("alltime"));
    EXPECT_EQ(screen.clearStatsButton()->toolTip(), QStringLiteral("Clear all-time stats"));
    ASSERT_TRUE(waitUntil([&] { return !dev.statsScopes().isEmpty(); }));
    // Exactly one entry: the change of scope sends its own fetch at once, and the log is read well
    // within a poll period.
    EXPECT_EQ(dev.statsScopes(), QStringList{"alltime"});

    screen.clearStatsButton()->click();
    ASSERT_NE(screen.confirmation(), nullptr);
    EXPECT_EQ(screen.confirmation()->text(), QStringLiteral("Clear all-time stats? This cannot be undone."));
    // Emptied after the dialog is open and before it is confirmed, so that the clear is the first
    // entry expected.
    dev.clear();
    buttonOf(screen.confirmation(), QStringLiteral("Clear"))->click();
    ASSERT_TRUE(waitUntil([&] { return dev.paths().size() >= 2; }));
    EXPECT_EQ(dev.paths().mid(0, 2), (QStringList{"POST /admin/api/stats/clear-alltime", "GET /admin/api/stats"}));
}

TEST_F(StatusScreenTest, LeavingTheScreenStopsItsRequests)
{
    ShownStatus shown(rig.services);
    ASSERT_TRUE(shown.waitForStats());
    shown.screen.hide();
    // Polling has ended by the time hide() returns; what follows checks that no request comes
    // later either.
    EXPECT_FALSE(shown.screen.viewModel().isPolling());
    // A request already on its way when the screen was hidden may still reach the server. These
    // 300 ms let it arrive before the log is emptied, so it is not taken for a new poll.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    dev.clear();
    // Longer than one poll period.
    QEventLoop idle;
    QTimer::singleShot(5500, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_TRUE(dev.statsScopes().isEmpty());
}

TEST_F(StatusScreenTest, AFailingMemoryClearKeepsTheFiguresAndShowsTheErrorInTheFooter)
{
    busyServer(dev);
    ShownStatus shown(rig.services);
    StatusScreen& screen = shown.screen;
    ASSERT_TRUE(shown.waitForStats());
    ASSERT_NE(screen.runtimeCache()->clearHotButton(), nullptr);
    // A copy taken before the failure, to compare the entry count with afterwards.
    const std::optional<RuntimeCacheDTO> before = screen.runtimeCache()->cache();
    // Installed once the first record is in, so the fault affects the clear and not the figures
    // that must survive it.
    dev.send("POST", QStringLiteral("/__dev/faults"),
             {{"/admin/api/hot-cache/clear", QJsonObject{{"status", 500}, {"body", QJsonObject{{"detail", "busy"}}}}}});
    screen.runtimeCache()->clearHotButton()->click();
    EXPECT_EQ(screen.confirmation()->text(),
              QStringLiteral("Clear the in-memory KV cache for all loaded models? Subsequent requests will re-fault "
                             "from SSD or recompute."));
    buttonOf(screen.confirmation(), QStringLiteral("Clear"))->click();
    ASSERT_TRUE(waitUntil([&] { return footerError(screen).has_value(); }));
    // The footer leads with the server's reason; the whole reply is its tooltip.
    EXPECT_EQ(*footerError(screen), QStringLiteral("busy"));
    EXPECT_TRUE(screen.footerBar()->fullError()->startsWith(QStringLiteral("HTTP 500")));
    EXPECT_TRUE(screen.footerBar()->toolTip().contains(QStringLiteral("HTTP 500")));
    EXPECT_EQ(screen.runtimeCache()->cache()->hotCacheEntries, before->hotCacheEntries);
}

// Uses a plain rig and not the fixture, whose SetUp() would already have started a server. Port
// 70000 lies above 65535, so the start is refused with a message about the range.
TEST(StatusScreenCard, AFailedStartShowsItsErrorInTheFooter)
{
    ServerTestRig rig;
    TestFiles::writeText(rig.base + QStringLiteral("/settings.json"), R"({"server": {"port": 70000}})");
    StatusScreen screen(rig.services);
    screen.show();
    VORNButton* start = nullptr;
    // The screen is searched by label for the start button; the assertion below covers the case
    // where it is not offered.
    for (VORNButton* button : screen.findChildren<VORNButton*>())
        if (button->text() == QLatin1String("Start Server"))
            start = button;
    ASSERT_NE(start, nullptr);
    start->click();
    ASSERT_TRUE(waitUntil([&] { return footerError(screen).has_value(); }));
    EXPECT_EQ(*footerError(screen), QStringLiteral("Port must be a number between 1 and 65535."));
}

TEST(StatusScreenRender, WithDataLightAndDark)
{
    ServerTestRig rig;
    rig.startAndWait();
    DevControl dev(rig.port);
    busyServer(dev);
    for (const Look& look : screenLooks) {
        // Created before the screen in each pass, so the screen is built under this scheme and is
        // destroyed before the scheme goes.
        Appearance appearance(look.scheme, false);
        ShownStatus shown(rig.services);
        ASSERT_TRUE(shown.waitForStats());
        QTest::qWait(500);  // the bars' animations settle
        // A focused control could be drawn with its focus mark, and which control has focus should
        // not affect the image.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        renderScreen(shown.screen, QSize(760, fullHeight(shown.screen, 760)), QStringLiteral("status-") + look.name);
    }
}

TEST(StatusScreenRender, EmptyBeforeAnyStatisticsLightAndDark)
{
    // There is no rig here: the services are built directly on a base folder inside a temporary
    // home, with null for the second argument.
    TempHome home;
    AppConfig config;
    config.basePath = home.path() + QStringLiteral("/base");
    config.port = freeLoopbackPort();  // nothing listens: every fetch fails
    AppServices services(config, nullptr);
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        ShownStatus shown(services);
        StatusScreen& screen = shown.screen;
        // These checks need no wait. No record can arrive from a port without a listener, so the
        // placeholders are the state both before and after the failed fetch.
        EXPECT_FALSE(screen.clearStatsButton()->isEnabled());
        EXPECT_EQ(screen.uptime()->text(), QStringLiteral("\u2014"));
        EXPECT_EQ(screen.gpuMemory()->text(), QStringLiteral("\u2014"));
        EXPECT_EQ(tileValues(screen.statTiles()->tiles()), (QStringList{"\u2014", "\u2014", "\u2014"}));
        EXPECT_TRUE(badges(*screen.activeNow()).isEmpty());
        EXPECT_EQ(screen.runtimeCache()->clearHotButton(), nullptr);
        EXPECT_FALSE(screen.runtimeCache()->clearSsdButton()->isEnabled());
        // The render is taken once the first fetch has failed, so that the image includes the
        // footer's error.
        ASSERT_TRUE(waitUntil([&] { return footerError(screen).has_value(); }));
        QTest::qWait(500);  // the memory bar's animation settles
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        renderScreen(screen, QSize(760, fullHeight(screen, 760)), QStringLiteral("status-empty-") + look.name);
    }
}
