// The development server as a real child: start and stop, login and sessions,
// settings.json handling, the server log, and every fault the tests rely on.
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/SyncReply.h"
#include "Support/TestFiles.h"

#include "Shared/AtomicFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <ostream>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// The tests that need a protected server pass this as its configured key. The wrong keys in the
// login and bearer cases are measured against it, one of them being its first four characters.
const QString kKey = QStringLiteral("s3cret-key");
// Serves as the probe for admin access: with a key configured it answers 401 until a session
// cookie is sent, and without a key it answers 200 straight away.
const QString kActivity = QStringLiteral("/admin/api/activity");

// Blocks until the reply is in or the limit has passed. Tests that expect silence pass a short
// limit, since they have to sit it out in full.
SyncReply get(QNetworkAccessManager& nam, const QUrl& url, std::chrono::milliseconds limit = 10s)
{
    return awaitReply(nam.get(QNetworkRequest(url)), limit);
}

// Sends the body exactly as given, under a JSON content type even when it is not JSON, so that a
// test can post malformed input and see how the server rejects it.
SyncReply postJson(QNetworkAccessManager& nam, const QUrl& url, const QByteArray& body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return awaitReply(nam.post(request, body));
}

// With remember off, the key is left out of the body rather than sent as false. The same arguments
// give the same bytes each time, which the request log test relies on when it compares a recorded
// body with a second call.
QByteArray loginBody(const QString& key, bool remember = true)
{
    QJsonObject body{{QStringLiteral("api_key"), key}};
    if (remember)
        body.insert(QStringLiteral("remember"), true);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Text that does not parse gives an empty object without any error, so a typo in a literal shows
// up as settings or faults that have no effect.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

}

TEST(DevServer, StartsAnswersHealthAndStatusAndStopsCleanly)
{
    QNetworkAccessManager nam;
    DevServer server;
    ASSERT_TRUE(server.isRunning());

    const SyncReply health = get(nam, server.url(QStringLiteral("/health")));
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.json().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    // Matching the process id shows that the answer came from the child started here and not from
    // some other server on the same port.
    EXPECT_EQ(health.json().value(QStringLiteral("pid")).toInteger(), server.pid());

    const SyncReply status = get(nam, server.url(QStringLiteral("/api/status")));
    EXPECT_EQ(status.status, 200);
    // JSON has a single number type in Qt, so isDouble() also holds for a whole number such as 0.
    EXPECT_TRUE(status.json().value(QStringLiteral("total_requests")).isDouble());
    // A missing level turns into an empty object on the way down, so an absent list fails the
    // check instead of crashing the test.
    EXPECT_TRUE(status.json().value(QStringLiteral("active_models")).toObject().value(QStringLiteral("models")).isArray());

    EXPECT_EQ(get(nam, server.url(QStringLiteral("/no/such/path"))).status, 404);

    const DevServer::Exit exit = server.stop();
    EXPECT_TRUE(exit.normal);
    EXPECT_EQ(exit.code, 0);
    EXPECT_FALSE(server.isRunning());
}

// The parameter is the number of the signal to send.
class DevServerSignal : public ::testing::TestWithParam<int> {};

TEST_P(DevServerSignal, ExitsWithStatusZero)
{
    DevServer server;
    // The signal is sent directly instead of through stop(), so that the same expectations can be
    // run for SIGINT as well as SIGTERM.
    server.sendSignal(GetParam());
    const DevServer::Exit exit = server.waitForExit(5s);
    EXPECT_TRUE(exit.normal);
    EXPECT_EQ(exit.code, 0);
    EXPECT_TRUE(server.output().contains(QStringLiteral("shutting down"))) << server.output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, DevServerSignal, ::testing::Values(SIGTERM, SIGINT));

TEST(DevServer, CreatesPrivateSettingsWithDefaultsAndLogsEachRequest)
{
    QNetworkAccessManager nam;
    DevServer server;
    // This request has to come before the log is examined, as it produces the line searched for
    // below. Its query is there only to prove that it is dropped from that line.
    ASSERT_EQ(get(nam, server.url(QStringLiteral("/health?probe=1"))).status, 200);

    const QJsonObject settings = TestFiles::readJsonObject(server.settingsPath());
    EXPECT_EQ(TestFiles::mode(server.settingsPath()), 0600u);
    EXPECT_EQ(settings[QStringLiteral("server")][QStringLiteral("host")].toString(), QStringLiteral("127.0.0.1"));
    // The file names the port this instance really runs on, so a reader of settings.json can find
    // the server.
    EXPECT_EQ(settings[QStringLiteral("server")][QStringLiteral("port")].toInt(), server.port());
    EXPECT_EQ(settings[QStringLiteral("auth")][QStringLiteral("api_key")].toString(), QString());
    EXPECT_EQ(settings[QStringLiteral("version")].toString(), QStringLiteral("1.0"));

    // The server's log format, on stdout and in the log file; the query stays out.
    const QRegularExpression line(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - vorn\.http - INFO - "GET /health" 200 \d+ms$)"),
        QRegularExpression::MultilineOption);
    const QString logFile = QString::fromUtf8(TestFiles::readText(server.basePath() + QStringLiteral("/logs/server.log")));
    // The multiline option lets ^ and $ match at every line break. Without it the pattern would
    // have to match the whole output, start-up messages included.
    EXPECT_TRUE(line.match(server.output()).hasMatch()) << server.output().toStdString();
    EXPECT_TRUE(line.match(logFile).hasMatch()) << logFile.toStdString();
    EXPECT_FALSE(server.output().contains(QStringLiteral("probe=1")));
}

TEST(DevServer, RewritesSettingsByMergingAndKeepsUnknownKeysAndMode)
{
    // Each section tests a different merge rule: "server" holds an unknown flag, "mystery" is
    // wholly unknown, "logging" is only partly filled, and "version" is a number where the default
    // is the text "1.0".
    const QJsonObject written = object(R"({
        "server": {"host": "127.0.0.1", "experimental_flag": true},
        "auth": {"api_key": "k"},
        "mystery": {"nested": {"list": [1, 2], "deep": {"x": "y"}}},
        "logging": {"format": "custom"},
        "version": 2})");
    DevServer server({.settings = written});
    // The umask can only be read by setting it, so it is set to 0 and put back at once. Nothing
    // may create a file between the two calls, because the mask belongs to the whole process.
    const mode_t mask = ::umask(0);
    ::umask(mask);

    const QJsonObject now = TestFiles::readJsonObject(server.settingsPath());
    // Rewritten: the server added its own missing keys...
    EXPECT_TRUE(now[QStringLiteral("cache")][QStringLiteral("ssd_cache_dir")].isString());
    // The new key lands beside the custom "format" checked further down, so the merge works inside
    // a section and does not replace it.
    EXPECT_TRUE(now[QStringLiteral("logging")][QStringLiteral("log_dir")].isString());
    // ...and kept everything else, nested unknown keys and a non-string version included.
    EXPECT_EQ(now[QStringLiteral("mystery")], written[QStringLiteral("mystery")]);
    // Equality of the whole section also means that nothing was added to it: the port, absent from
    // the written text, stays absent from the file.
    EXPECT_EQ(now[QStringLiteral("server")], written[QStringLiteral("server")]);
    EXPECT_EQ(now[QStringLiteral("auth")], written[QStringLiteral("auth")]);
    EXPECT_EQ(now[QStringLiteral("logging")][QStringLiteral("format")].toString(), QStringLiteral("custom"));
    // Had the default text "1.0" replaced the number, toInt() would return 0 here.
    EXPECT_EQ(now[QStringLiteral("version")].toInt(), 2);
    // An existing file keeps its ordinary mode and is not narrowed to the 0600 of a newly created
    // one. With a mask of 022 the expected mode is 0644.
    EXPECT_EQ(TestFiles::mode(server.settingsPath()), 0666u & ~mask);
}

// settings.json kept elsewhere behind a symbolic link stays a link through the
// start-up merge and a settings patch: the file it points to is rewritten.
TEST(DevServer, WritesSettingsThroughASymbolicLink)
{
    // Both folders are declared before the server, so they are destroyed after it and outlast its
    // use of them.
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    const QString link = base.filePath(QStringLiteral("settings.json"));
    const QString target = elsewhere.filePath(QStringLiteral("settings.json"));
    TestFiles::writeText(target, R"({"auth": {"api_key": ""}, "mystery": 1})",
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // The link must exist before the server starts, because the start-up merge is the first write
    // under test.
    ASSERT_TRUE(QFile::link(target, link));
    DevServer server({.basePath = base.path()});

    const struct {
        const char* name;
        std::function<void()> write;
        // Tells from the settings read back whether this row's write has reached the file.
        std::function<bool(const QJsonObject&)> written;
    } writes[] = {
        {"start-up merge", [] {},
         [](const QJsonObject& now) { return now[QStringLiteral("logging")][QStringLiteral("log_dir")].isString(); }},
        {"settings patch",
         [&] {
             QNetworkAccessManager nam;
             // ASSERT_EQ leaves only this lambda, not the test, so after a failure here the checks
             // in the loop still run.
             ASSERT_EQ(postJson(nam, server.url(QStringLiteral("/admin/api/global-settings")),
                                R"({"log_level": "debug"})").status, 200);
         },
         [](const QJsonObject& now) {
             return now[QStringLiteral("server")][QStringLiteral("log_level")].toString().toLower() == QStringLiteral("debug");
         }},
    };
    // The order of the rows matters. The first has nothing to do, since the merge took place while
    // the server was starting, and it must be checked before the patch changes the file again.
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        write.write();
        const QJsonObject now = TestFiles::readJsonObject(link);
        // Writing a new file and renaming it over the link would leave a plain file here and the
        // target untouched.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
        EXPECT_TRUE(write.written(now)) << TestFiles::readText(target).toStdString();
        EXPECT_EQ(now[QStringLiteral("mystery")].toInt(), 1);
        // Owner read and write plus group read, as the target was created: 0600 + 0040 = 0640. A
        // replaced file that took default permissions would differ.
        EXPECT_EQ(TestFiles::mode(target), 0640u);
        // A temporary file could be left beside the link or beside its target, so both folders are
        // searched. The names begin with a dot, hence the hidden filter.
        for (const QString& folder : {base.path(), elsewhere.path()})
            EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".store-*")}, QDir::Files | QDir::Hidden), QStringList())
                << "a temporary file is left in " << folder.toStdString();
    }
}

TEST(DevServer, RefusesToStartOnSettingsThatAreNotJsonAndLeavesThem)
{
    // Cut off right after the colon, like a file whose writing was interrupted.
    const QByteArray broken("{\"auth\": {\"api_key\": ");
    QTemporaryDir base;
    const QString settings = base.filePath(QStringLiteral("settings.json"));
    AtomicFile::write(settings, broken);
    try {
        // The constructor throws when the child exits during start-up, and its message carries
        // both the exit status and what the server printed.
        DevServer server({.basePath = base.path()});
        FAIL() << "expected the start to fail";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("exited during startup (status 2)"), std::string::npos) << message;
        EXPECT_NE(message.find("is not valid JSON"), std::string::npos) << message;
    }
    // Compared byte for byte, so the user's damaged text is still there to be repaired by hand.
    EXPECT_EQ(TestFiles::readText(settings), broken);
}

struct LoginCase {
    const char* name;
    std::optional<QByteArray> body;  // absent: no login at all
    // Not looked at when there is no body; the NoLogin case holds 0 here as a filler.
    int loginStatus;
    int adminStatus;                 // of an admin path afterwards
};

// GoogleTest finds this by argument lookup and prints the case name in failures, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const LoginCase& c, std::ostream* out) { *out << c.name; }

class DevServerLogin : public ::testing::TestWithParam<LoginCase> {};

TEST_P(DevServerLogin, SessionCookieOpensAdminPaths)
{
    const LoginCase& c = GetParam();
    QNetworkAccessManager nam;
    DevServer server({.apiKey = kKey});
    if (c.body) {
        const SyncReply login = postJson(nam, server.url(QStringLiteral("/admin/api/login")), *c.body);
        EXPECT_EQ(login.status, c.loginStatus) << login.body.toStdString();
        // Compares two truth values, so the cookie must be present on success and absent on
        // refusal. For WrongKey both sides are false.
        EXPECT_EQ(login.header("set-cookie").contains("vorn_session="), c.loginStatus == 200);
        if (c.loginStatus == 200) {
            EXPECT_TRUE(login.header("set-cookie").contains("HttpOnly"));
        }
    }
    // The session travels in the cookie jar of the access manager, so this request must use the
    // same one as the login. After a failed login the jar holds no session and the answer is 401.
    EXPECT_EQ(get(nam, server.url(kActivity)).status, c.adminStatus);
}

INSTANTIATE_TEST_SUITE_P(Cases, DevServerLogin, ::testing::Values(
    LoginCase{"RightKey", loginBody(kKey), 200, 200},
    LoginCase{"RightKeyWithoutRemember", loginBody(kKey, false), 200, 200},
    LoginCase{"WrongKey", loginBody(QStringLiteral("nope")), 401, 401},
    LoginCase{"KeyPrefix", loginBody(kKey.left(4)), 401, 401},
    LoginCase{"NoLogin", std::nullopt, 0, 401},
    LoginCase{"BodyNotJson", QByteArray("api_key="), 400, 401},
    LoginCase{"KeyNotText", QByteArray(R"({"api_key": 7})"), 400, 401}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DevServer, ForgottenSessionsNoLongerOpenAdminPaths)
{
    QNetworkAccessManager nam;
    DevServer server({.apiKey = kKey});
    ASSERT_EQ(postJson(nam, server.url(QStringLiteral("/admin/api/login")), loginBody(kKey)).status, 200);
    // Proves that the session worked beforehand; otherwise the 401 below could come from a login
    // that never took hold.
    ASSERT_EQ(get(nam, server.url(kActivity)).status, 200);
    // The client keeps its cookie and goes on sending it. Only the server's memory of the session
    // is gone, much as after a restart.
    server.forgetSessions();
    EXPECT_EQ(get(nam, server.url(kActivity)).status, 401);
}

TEST(DevServer, WithoutConfiguredKeyAdminPathsAreOpen)
{
    QNetworkAccessManager nam;
    DevServer server;
    EXPECT_EQ(get(nam, server.url(kActivity)).status, 200);
    EXPECT_EQ(get(nam, server.url(QStringLiteral("/api/status"))).status, 200);
}

TEST(DevServer, StatusWithConfiguredKeyTakesBearerKey)
{
    QNetworkAccessManager nam;
    DevServer server({.apiKey = kKey});
    // No header at all is refused just like a wrong key.
    EXPECT_EQ(get(nam, server.url(QStringLiteral("/api/status"))).status, 401);
    for (const auto& [bearer, expected] : {std::pair{kKey, 200}, std::pair{QStringLiteral("wrong"), 401}}) {
        QNetworkRequest request(server.url(QStringLiteral("/api/status")));
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        EXPECT_EQ(awaitReply(nam.get(request)).status, expected);
    }
}

struct FaultCase {
    const char* name;
    // A key is a path with an optional method in front, and a trailing * matches by prefix.
    // "times" limits how many requests are hit; without it the fault stays.
    const char* faults;              // the path faults, as JSON
    QString path;                    // requested twice
    int first;                       // statuses seen; 0 = no answer within the limit
    int second;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// The same faults can be set on a running server or handed over in its environment, and both ways
// must behave alike.
enum class FaultSource { Runtime, Environment };

void PrintTo(FaultSource source, std::ostream* out) { *out << (source == FaultSource::Runtime ? "runtime" : "environment"); }

class DevServerPathFault : public ::testing::TestWithParam<std::tuple<FaultCase, FaultSource>> {};

TEST_P(DevServerPathFault, IsObserved)
{
    const auto& [c, source] = GetParam();
    QNetworkAccessManager nam;
    DevServer::Options options;
    // The environment is fixed once the child starts, so this has to happen before the server is
    // constructed, while the runtime faults can only follow it.
    if (source == FaultSource::Environment)
        options.env.insert(QStringLiteral("VORN_DEV_PATH_FAULTS"), QString::fromUtf8(c.faults));
    DevServer server(std::move(options));
    if (source == FaultSource::Runtime)
        server.setFaults(object(c.faults));

    // Two requests in a row separate lasting faults from counted ones: with "times" at 1 the first
    // gets 401 and the second 200.
    for (const int expected : {c.first, c.second}) {
        QElapsedTimer clock;
        clock.start();
        const SyncReply reply = get(nam, server.url(c.path), 1500ms);
        EXPECT_EQ(reply.status, expected) << reply.body.toStdString();
        EXPECT_EQ(reply.timedOut, expected == 0);
        if (expected == 0) {
            // Status 0 alone could also come from a connection that broke at once. The elapsed
            // time shows that the request really hung, with 100 ms of slack below the 1500 ms
            // limit.
            EXPECT_GE(clock.elapsed(), 1400);
        }
    }
    // The final request goes to a path none of the cases touch, so it shows that the server still
    // answers others after two stalled requests.
    server.setFaults({});
    EXPECT_EQ(get(nam, server.url(QStringLiteral("/api/status"))).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, DevServerPathFault, ::testing::Combine(::testing::Values(
    FaultCase{"Status500", R"({"GET /admin/api/activity": {"status": 500}})", kActivity, 500, 500},
    FaultCase{"Status401Once", R"({"/admin/api/activity": {"status": 401, "times": 1}})", kActivity, 401, 200},
    FaultCase{"OtherMethodUntouched", R"({"POST /admin/api/activity": {"status": 500}})", kActivity, 200, 200},
    FaultCase{"Prefix", R"({"/admin/*": {"status": 503}})", kActivity, 503, 503},
    FaultCase{"Stall", R"({"/admin/api/activity": {"stall": true}})", kActivity, 0, 0}),
    ::testing::Values(FaultSource::Runtime, FaultSource::Environment)),
    [](const auto& info) {
        // Five faults times two sources give ten tests, with names such as StallRuntime. The
        // suffix is needed because GoogleTest insists on unique names.
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == FaultSource::Runtime ? "Runtime" : "Environment");
    });

TEST(DevServer, HealthAnswersLateOrWithInjectedStatus)
{
    struct Case { const char* variable; const char* value; int status; qint64 atLeastMs; };
    for (const Case& c : {Case{"VORN_DEV_HEALTH_STATUS", "503", 503, 0}, Case{"VORN_DEV_HEALTH_DELAY", "1", 200, 950}}) {
        SCOPED_TRACE(c.variable);
        QNetworkAccessManager nam;
        // Readiness is set to listening because /health is itself the faulty path here: in the
        // first case it answers 503.
        DevServer server({.env = {{QString::fromLatin1(c.variable), QString::fromLatin1(c.value)}},
                          .ready = DevServer::Ready::Listening});
        // Started after the server is up, so that start-up time cannot count towards the delay.
        // The lower bound of 950 ms leaves a little room for timer rounding.
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(get(nam, server.url(QStringLiteral("/health"))).status, c.status);
        EXPECT_GE(clock.elapsed(), c.atLeastMs);
    }
}

TEST(DevServer, ExitsWithInjectedCodeAfterDelay)
{
    DevServer server({.env = {{QStringLiteral("VORN_DEV_EXIT_AFTER"), QStringLiteral("1")},
                              {QStringLiteral("VORN_DEV_EXIT_CODE"), QStringLiteral("3")}}});
    ASSERT_TRUE(server.isRunning());
    const DevServer::Exit exit = server.waitForExit(10s);
    EXPECT_TRUE(exit.normal);
    // No signal is sent in this test, so the code can only come from the server ending by itself.
    EXPECT_EQ(exit.code, 3);
}

TEST(DevServer, IgnoresSigtermWhenAskedAndIsKilled)
{
    QNetworkAccessManager nam;
    DevServer server({.env = {{QStringLiteral("VORN_DEV_IGNORE_SIGTERM"), QStringLiteral("1")}}});
    server.sendSignal(SIGTERM);
    // An answer after the signal shows that the process is not merely slow to exit but still
    // serving.
    EXPECT_EQ(get(nam, server.url(QStringLiteral("/health"))).status, 200);
    // Running out of time is reported as an exception, and the child is left running for stop() to
    // deal with.
    EXPECT_THROW(server.waitForExit(500ms), std::runtime_error);

    // The short grace period passes without an exit, after which the child is killed. That is why
    // the exit does not count as normal, unlike in the first test.
    const DevServer::Exit exit = server.stop(300ms);
    EXPECT_FALSE(exit.normal);
    EXPECT_TRUE(server.output().contains(QStringLiteral("ignoring SIGTERM")));
}

TEST(DevServer, WritesStartupNoticeAndPowerCapMarkerAndBindsLoopback)
{
    // A clean stop lifts the cap and removes the marker; a killed server leaves it.
    for (const auto& [signal, markerStays] : {std::pair{SIGTERM, false}, std::pair{SIGKILL, true}}) {
        SCOPED_TRACE(signal);
        QTemporaryDir temp;
        const QString notice = temp.filePath(QStringLiteral("vorn-startup-test.txt"));
        // The settings ask for all interfaces, yet the output checked below must show the loopback
        // address, so the configured host does not widen what the server listens on.
        DevServer server({.settings = object(R"({"server": {"host": "0.0.0.0"}})"),
                          .env = {{QStringLiteral("VORN_STARTUP_NOTICE_PATH"), notice},
                                  {QStringLiteral("VORN_DEV_STARTUP_NOTICE"), QStringLiteral("Only this computer.\n")},
                                  {QStringLiteral("VORN_DEV_POWER_CAP"), QStringLiteral("1")}}});
        const QString marker = server.basePath() + QStringLiteral("/gpu_power_cap.active");
        EXPECT_EQ(TestFiles::readText(notice), QByteArray("Only this computer.\n"));
        // The marker holds the process id and a newline, which ties it to the server that set the
        // cap.
        EXPECT_EQ(TestFiles::readText(marker), QByteArray::number(server.pid()) + '\n');
        EXPECT_TRUE(server.output().contains(QStringLiteral("listening on 127.0.0.1 port"))) << server.output().toStdString();

        server.sendSignal(signal);
        // The marker can only be judged once the process is gone; checked earlier, a clean stop
        // might not have removed it yet.
        server.waitForExit(5s);
        EXPECT_EQ(QFile::exists(marker), markerStays);
    }
}

TEST(DevServer, RequestLogRecordsWhatTheClientSent)
{
    QNetworkAccessManager nam;
    DevServer server({.apiKey = kKey});
    // Drops whatever was recorded during start-up, so that the count of exactly one record below
    // holds.
    server.clearRequests();
    QNetworkRequest request(server.url(QStringLiteral("/admin/api/login?a=1&a=two%20words")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Vorn-Test", "yes");
    ASSERT_EQ(awaitReply(nam.post(request, loginBody(kKey))).status, 200);

    const QJsonArray seen = server.requests();  // the control calls themselves are not recorded
    ASSERT_EQ(seen.size(), 1);
    const QJsonObject record = seen.first().toObject();
    EXPECT_EQ(record[QStringLiteral("method")].toString(), QStringLiteral("POST"));
    EXPECT_EQ(record[QStringLiteral("path")].toString(), QStringLiteral("/admin/api/login"));
    // The query is kept as a list of pairs, so a repeated name keeps both values and their order,
    // and %20 is decoded to a space. An object could hold only one "a".
    EXPECT_EQ(record[QStringLiteral("query")].toArray(), QJsonDocument::fromJson(R"([["a", "1"], ["a", "two words"]])").array());
    // Header names are recorded in lower case: X-Vorn-Test was sent and x-vorn-test is looked up.
    EXPECT_EQ(record[QStringLiteral("headers")][QStringLiteral("x-vorn-test")].toString(), QStringLiteral("yes"));
    EXPECT_EQ(record[QStringLiteral("headers")][QStringLiteral("content-type")].toString(), QStringLiteral("application/json"));
    EXPECT_EQ(record[QStringLiteral("body")].toString().toUtf8(), loginBody(kKey));

    server.clearRequests();
    EXPECT_TRUE(server.requests().isEmpty());
}

// Tests wait on this count to know that a slow reply has gone out.
TEST(DevServer, CountsARequestAsBeingAnsweredUntilItsReplyHasGoneOutInFull)
{
    QNetworkAccessManager nam;
    DevServer server;
    EXPECT_EQ(server.replying(), 0);
    // Limited to one request, so the later calls to the server are not slowed down as well.
    server.setFaults(object(R"({"GET /health": {"trickle": 0.005, "times": 1}})"));
    // The helper get() would block until the reply is complete, so the request is started by hand.
    // The caller owns the reply, and it is declared after the access manager so that it is deleted
    // first.
    std::unique_ptr<QNetworkReply> slow(nam.get(QNetworkRequest(server.url(QStringLiteral("/health")))));
    ASSERT_TRUE(waitUntil([&] { return server.replying() == 1; }));
    EXPECT_FALSE(slow->isFinished());
    ASSERT_TRUE(waitUntil([&] { return slow->isFinished(); }));
    EXPECT_EQ(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Waited for and not checked at once, because the client may have the last byte shortly before
    // the server lowers its count.
    EXPECT_TRUE(waitUntil([&] { return server.replying() == 0; }));
    EXPECT_TRUE(server.waitUntilAnswered());
}

TEST(DevServer, ControlPathsAnswerOnlyWithTheControlVariable)
{
    QNetworkAccessManager nam;
    DevServer server({.control = false});
    // The answer is the same 404 as for an unknown path, so the control interface does not show
    // that it exists.
    EXPECT_EQ(get(nam, server.url(QStringLiteral("/__dev/requests"))).status, 404);
    EXPECT_EQ(postJson(nam, server.url(QStringLiteral("/__dev/forget-sessions")), "{}").status, 404);
    // The refusal surfaces as an exception, so a test cannot mistake a server without control
    // paths for one that saw no requests.
    EXPECT_THROW(server.requests(), std::runtime_error);
}

TEST(DevServer, ScriptFormTakesBasePathFromEnvironment)
{
    QNetworkAccessManager nam;
    DevServer server({.apiKey = kKey, .form = DevServer::Form::Script});
    EXPECT_EQ(get(nam, server.url(QStringLiteral("/health"))).status, 200);
    EXPECT_EQ(postJson(nam, server.url(QStringLiteral("/admin/api/login")), loginBody(kKey)).status, 200);
    EXPECT_TRUE(TestFiles::readJsonObject(server.settingsPath())[QStringLiteral("logging")].isObject());
}

TEST(DevServer, BadFaultVariableFailsStartWithServersMessage)
{
    try {
        DevServer server({.env = {{QStringLiteral("VORN_DEV_PATH_FAULTS"), QStringLiteral("{oops")}}});
        FAIL() << "expected the start to fail";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // The same exit status as for broken settings, so only the text tells the two causes
        // apart.
        EXPECT_NE(message.find("exited during startup (status 2)"), std::string::npos) << message;
        EXPECT_NE(message.find("VORN_DEV_PATH_FAULTS is not valid JSON"), std::string::npos) << message;
    }
}

// The accuracy screen promises results that outlast a launch: the development
// server keeps them in its base path, as the real server does, until a reset.
TEST(DevServer, KeepsAccuracyResultsInTheBasePathAcrossARestart)
{
    QTemporaryDir base;
    // The folder name is the model id queued below, and it is in place before the first server
    // starts.
    TestFiles::writeText(base.filePath(QStringLiteral("models/Qwen3-8B-4bit/config.json")), R"({"model_type": "llama"})");
    QNetworkAccessManager nam;
    const QString results = QStringLiteral("/admin/api/bench/accuracy/results");
    // Takes the server as an argument because each of the three instances has its own address. An
    // answer that is not JSON gives an empty list.
    const auto listed = [&](DevServer& server) {
        return QJsonDocument::fromJson(get(nam, server.url(results)).body).object()[QStringLiteral("results")].toArray();
    };
    QJsonArray before;
    {
        // The inner blocks end each server before the next one starts, so two never share the base
        // path at once.
        DevServer server({.basePath = base.path(), .env = {{QStringLiteral("VORN_DEV_WORK_SPEED"), QStringLiteral("50")}}});
        const SyncReply added = postJson(nam, server.url(QStringLiteral("/admin/api/bench/accuracy/queue/add")),
                                         R"({"model_id": "Qwen3-8B-4bit", "benchmarks": {"truthfulqa": 10},
                                             "batch_size": 1, "enable_thinking": false})");
        ASSERT_EQ(added.status, 200) << added.body.toStdString();
        QElapsedTimer waited;
        waited.start();
        // The work runs in the background, so the list is polled every 100 ms for up to 20
        // seconds. The last list read stays in "before", and on a timeout it is empty and fails
        // the size check.
        while ((before = listed(server)).isEmpty() && waited.elapsed() < 20000)
            QThread::msleep(100);
        ASSERT_EQ(before.size(), 1);
    }
    {
        DevServer restarted({.basePath = base.path()});
        // Whole entries are compared, so a result that came back with a changed or missing field
        // would also fail.
        EXPECT_EQ(listed(restarted), before);
        EXPECT_EQ(postJson(nam, restarted.url(results + QStringLiteral("/reset")), "{}").status, 200);
    }
    // A third start is needed to show that the reset removed the stored results and not just those
    // in memory.
    DevServer afterReset({.basePath = base.path()});
    EXPECT_TRUE(listed(afterReset).isEmpty());
}
