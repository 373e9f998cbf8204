// The preset store: which file it starts from, and a refresh against the
// development server that publishes the bundle and caches it for the next start.
#include "AppView/Utils/PresetBundleStore.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the preset store through the files it reads and writes. The start tests write a cache and
// a shipped file under a temporary folder, build a store on those paths and compare the preset
// names it loaded. The refresh tests run store.refresh(client) against a DevServer, then look at
// the entries, the last error, the refreshing flag and the cache file. Some of them build a second
// store on the same cache path to stand for the next start. The remaining tests cover the
// application's own bundle, the log line for a broken cache and the default cache location.
constexpr const char* kShipped = R"({"version": 1, "presets": [
    {"name": "shipped", "display_name": "Shipped", "settings": {"temperature": 0.5}}]})";
// Its preset name differs from the one in kShipped, so the loaded names alone tell which file was
// used.
constexpr const char* kCached = R"({"version": 2, "presets": [
    {"name": "cached", "display_name": "Cached", "description": "From the cache", "settings": {}}]})";

struct StartCase {
    const char* name;
    const char* cache;    // null: no file
    const char* shipped;  // null: no file
    QStringList names;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

// Keeps the order of the entries, so comparisons with the result also check the order.
QStringList namesOf(const PresetBundleStore& store)
{
    QStringList names;
    for (const PresetEntry& entry : store.entries())
        names.append(entry.name);
    return names;
}

// Hands out paths below one temporary folder, which is deleted with the object, so a Places has to
// outlive the stores built on it. It creates none of the subfolders.
class Places {
public:
    QString cache() const { return m_dir.filePath(QStringLiteral("data/Vorn/preset_cache.json")); }
    QString resources() const { return m_dir.filePath(QStringLiteral("App/Contents/Resources")); }
    QString shipped() const { return resources() + QStringLiteral("/vorn_web/static/vorn_preset.json"); }

private:
    QTemporaryDir m_dir;
};

class StoreStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(StoreStart, TakesTheFirstFileThatDecodes)
{
    const StartCase& c = GetParam();
    Places places;
    // A null leaves the file unwritten, so the constructor meets a path that doesn't exist.
    if (c.cache)
        TestFiles::writeText(places.cache(), c.cache);
    if (c.shipped)
        TestFiles::writeText(places.shipped(), c.shipped);
    const PresetBundleStore store(places.cache(), places.resources());
    EXPECT_EQ(namesOf(store), c.names);
    EXPECT_FALSE(store.isRefreshing());
    // Holds for every case, even when neither file decodes: a failed start leaves lastError unset.
    EXPECT_EQ(store.lastError(), std::nullopt);
}

// A bundle that decodes to an empty list still counts, so empty_cache_wins ends with no presets
// although a shipped one exists. One preset without display_name rejects the whole cache, and so
// does a version given as the string "2". In nothing_decodes the cache is an array and the shipped
// file lacks a version, which leaves the list empty.
INSTANTIATE_TEST_SUITE_P(
    Presets, StoreStart,
    ::testing::Values(
        StartCase{"no_files", nullptr, nullptr, {}},
        StartCase{"cache_wins", kCached, kShipped, {"cached"}},
        StartCase{"shipped_without_cache", nullptr, kShipped, {"shipped"}},
        StartCase{"empty_cache_wins", R"({"version": 2, "presets": []})", kShipped, {}},
        StartCase{"cache_preset_without_display_name",
                  R"({"version": 2, "presets": [{"name": "x", "settings": {}}]})", kShipped, {"shipped"}},
        StartCase{"cache_version_of_another_type", R"({"version": "2", "presets": []})", kShipped, {"shipped"}},
        StartCase{"cache_not_json", "{", kShipped, {"shipped"}},
        StartCase{"nothing_decodes", "[]", R"({"presets": []})", {}}));

// The server has to be declared before the client, since members are initialized in declaration
// order and the client needs server.port(). Both use the same key, or the client could not sign
// in.
class StoreRefresh : public ::testing::Test {
protected:
    StoreRefresh()
        : server(DevServer::Options{.apiKey = QStringLiteral("preset-key")})
        , client(std::make_shared<VORNClient>(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("preset-key")))
    {
    }

    int refreshRequests()
    {
        int count = 0;
        // Each comparison adds 0 or 1. Matching the path leaves out other logged requests, such as
        // the sign-in.
        for (const QJsonValue& request : server.requests())
            count += request.toObject().value(QStringLiteral("path")).toString() == QLatin1String("/admin/api/presets/refresh");
        return count;
    }

    Places places;
    DevServer server;
    std::shared_ptr<VORNClient> client;
};

TEST_F(StoreRefresh, PublishesAndCachesTheServerBundleForTheNextStart)
{
    TestFiles::writeText(places.shipped(), kShipped);
    PresetBundleStore store(places.cache(), places.resources());
    // Attached before the refresh starts, so that it also sees the first change of the flag.
    QSignalSpy refreshing(&store, &PresetBundleStore::isRefreshingChanged);
    runTask(store.refresh(client));

    const QStringList served{"fast-draft", "long-context", "deterministic"};
    EXPECT_EQ(namesOf(store), served);
    // One signal when the flag goes up and one when it comes down.
    EXPECT_EQ(refreshing.count(), 2);
    EXPECT_FALSE(store.isRefreshing());
    EXPECT_EQ(store.lastError(), std::nullopt);

    // Nothing in this test creates the cache's folder, so the store has to make it when it saves.
    const QByteArray cache = TestFiles::readText(places.cache());
    // The keys are written in alphabetical order at both levels. Each indexOf finds the first
    // occurrence, so the checks below look at the first preset.
    EXPECT_LT(cache.indexOf("\"presets\""), cache.indexOf("\"version\""));
    const qsizetype first = cache.indexOf("\"description\"");
    EXPECT_LT(first, cache.indexOf("\"display_name\""));
    EXPECT_LT(cache.indexOf("\"display_name\""), cache.indexOf("\"name\""));
    EXPECT_LT(cache.indexOf("\"name\""), cache.indexOf("\"settings\""));
    // "deterministic" has no description, and the file carries none for it.
    EXPECT_EQ(cache.count("\"description\""), 2);
    // Only the owner may read or write the cache.
    EXPECT_EQ(TestFiles::mode(places.cache()), 0600u);

    const PresetBundleStore next(places.cache(), places.resources());
    // Compares whole entries, so the settings and texts must survive the save and reload too, not
    // just the names.
    EXPECT_EQ(next.entries(), store.entries());
}

TEST_F(StoreRefresh, RunsOneRefreshAtATime)
{
    PresetBundleStore store(places.cache(), QString());
    runTask(store.refresh(client));  // signs in, so each refresh below is one request
    // Drops the sign-in and the first refresh from the log, so the count below covers only the two
    // overlapping calls.
    server.clearRequests();
    // The call itself starts the work, before anything waits on the task; the second call
    // therefore finds a refresh under way.
    auto first = store.refresh(client);
    auto second = store.refresh(client);
    runTask(std::move(second));
    // The second task has ended while the first is still running, so an overlapping call returns
    // early and doesn't wait for the other's result.
    EXPECT_TRUE(store.isRefreshing());
    runTask(std::move(first));
    EXPECT_EQ(refreshRequests(), 1);
    EXPECT_FALSE(store.isRefreshing());
}

TEST_F(StoreRefresh, AFailureKeepsTheListAndTheCacheUntilASuccess)
{
    TestFiles::writeText(places.cache(), kCached);
    PresetBundleStore store(places.cache(), QString());
    // The fault applies to one request, so the first refresh gets status 500 and the second one
    // goes through.
    server.setFaults({{"POST /admin/api/presets/refresh", QJsonObject{{"status", 500}, {"times", 1}}}});
    runTask(store.refresh(client));
    EXPECT_EQ(namesOf(store), QStringList{"cached"});
    ASSERT_TRUE(store.lastError());
    EXPECT_FALSE(store.lastError()->isEmpty());
    // The file must match byte for byte: a failed refresh doesn't rewrite it.
    EXPECT_EQ(TestFiles::readText(places.cache()), QByteArray(kCached));
    EXPECT_FALSE(store.isRefreshing());

    runTask(store.refresh(client));
    // A success clears the error left by the failure before it.
    EXPECT_EQ(store.lastError(), std::nullopt);
    EXPECT_EQ(store.entries().size(), 3);
}

TEST_F(StoreRefresh, AWholeRealStaysARealInTheStoreAndTheCache)
{
    PresetBundleStore store(places.cache(), QString());
    runTask(store.refresh(client));
    // Stops here if the count is off, since at(2) needs three entries.
    ASSERT_EQ(store.entries().size(), 3);
    const PresetEntry& deterministic = store.entries().at(2);
    // The value is a whole number, 0.0, so only its kind tells it from an integer. top_k checks
    // the opposite, that an integer doesn't turn into a real.
    EXPECT_EQ(deterministic.settings.value("temperature").kind(), AnyCodable::Kind::floating);
    EXPECT_EQ(deterministic.settings.value("top_k").kind(), AnyCodable::Kind::integer);
    const QByteArray cache = TestFiles::readText(places.cache());
    // Written as a plain 0, the value would come back as an integer at the next start; the ".0"
    // preserves its kind.
    EXPECT_TRUE(cache.contains("\"temperature\": 0.0")) << cache.toStdString();
    // The line break right after the digit rules out "1.0" as well as a longer number.
    EXPECT_TRUE(cache.contains("\"top_k\": 1\n")) << cache.toStdString();

    const PresetBundleStore next(places.cache(), QString());
    ASSERT_EQ(next.entries().size(), 3);
    EXPECT_EQ(next.entries().at(2).settings.value("temperature").kind(), AnyCodable::Kind::floating);
}

TEST(PresetBundleStoreFiles, TheApplicationFolderShipsABundle)
{
    Places places;
    // The cache path lies in a new, empty folder, so the entries can only come from the bundle's
    // resources.
    const PresetBundleStore store(places.cache(), QStringLiteral(VORN_BUNDLE_DIR "/Contents/Resources"));
    ASSERT_FALSE(store.entries().isEmpty());
    for (const PresetEntry& entry : store.entries()) {
        EXPECT_FALSE(entry.displayName.isEmpty()) << entry.name.toStdString();
        EXPECT_FALSE(entry.settings.isEmpty()) << entry.name.toStdString();
    }
}

// Qt's message handler is a plain function pointer and can't carry state, so the lines are
// collected in a variable outside the function.
QStringList capturedLines;
void captureLine(QtMsgType, const QMessageLogContext&, const QString& line)
{
    capturedLines.append(line);
}

TEST(PresetBundleStoreFiles, ACorruptCacheIsLoggedAsTheLocalFile)
{
    Places places;
    // Cut off inside the array, so it isn't valid JSON and the store must fall back to the shipped
    // file.
    TestFiles::writeText(places.cache(), "{\"version\": 2, \"presets\": [");
    TestFiles::writeText(places.shipped(), kShipped);
    // The list is shared by the whole process and may hold lines from an earlier run of this test.
    capturedLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLine);
    const PresetBundleStore store(places.cache(), places.resources());
    // The handler is in place only while the constructor runs. Restoring it before the checks
    // sends later messages their usual way, even if an assertion ends the test.
    qInstallMessageHandler(previous);
    EXPECT_EQ(namesOf(store), QStringList{"shipped"});
    // Exactly one line is expected: the broken cache is reported once, and the shipped file that
    // loads adds nothing. The checks below also rely on index 0 being there.
    ASSERT_EQ(capturedLines.size(), 1);
    EXPECT_TRUE(capturedLines[0].contains(places.cache())) << capturedLines[0].toStdString();
    EXPECT_TRUE(capturedLines[0].contains("local preset file")) << capturedLines[0].toStdString();
    EXPECT_FALSE(capturedLines[0].contains("server")) << capturedLines[0].toStdString();
}

TEST(PresetBundleStoreFiles, TheDefaultCacheIsInThePrivateDataFolder)
{
    // Has to exist before the store, whose default constructor works out the cache path from the
    // data folder in force at that time.
    const TempHome home;
    const PresetBundleStore store;
    EXPECT_EQ(store.cacheURL(), home.dataHome() + QStringLiteral("/Vorn/preset_cache.json"));
    // No refresh has run, so the folder must already be there, open to its owner only, once the
    // store is built.
    EXPECT_EQ(TestFiles::mode(home.dataHome() + QStringLiteral("/Vorn")), 0700u);
}

}
