/*
 * Runs a real AppControlServer on a Unix socket in a temporary home and talks to it as a client
 * process would: one JSON line in, one JSON line out. ControlFixture starts the server and hands
 * it a TestHandler, which records each command and answers with fixed values, so a test can tell a
 * handled command from an error the server wrote itself. The tests then vary the bytes sent, the
 * delays and deadlines, clients that hold their connection, the user on the other end, and the
 * life of the socket file from start to stop.
 */
#include "ServerTestSupport.h"

#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "Server/AppControlHandling.h"
#include "Server/AppControlServer.h"
#include "Server/PosixError.h"

#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Command = AppControlServer::Command;

namespace {

// Notes the command before it pauses, so a test sees what arrived even when the reply comes too
// late. The pid 4242 and port 9000 are its marks: the error replies the server makes itself carry
// port 8000 and no pid.
class TestHandler : public QObject, public AppControlHandling {
public:
    QList<Command> seen;
    std::chrono::milliseconds delay {0};

    QCoro::Task<AppControlServer::Response> handleAppControl(Command command) override
    {
        seen.append(command);
        if (delay.count() > 0) {
            auto pause = QCoro::sleepFor(delay);
            co_await std::move(pause);
        }
        co_return AppControlServer::Response {true, AppControlServer::wireName(command), QStringLiteral("running"),
                                              4242, QStringLiteral("127.0.0.1"), 9000, std::nullopt};
    }
};

// An empty reply fails the first check. EXPECT is used because the function returns a value, and
// ASSERT works in void functions only. The count makes sure that no raw line feed sits inside the
// line.
QJsonObject replyObject(const QByteArray& reply)
{
    EXPECT_TRUE(reply.endsWith('\n')) << reply.constData();
    EXPECT_EQ(reply.count('\n'), 1);
    return QJsonDocument::fromJson(reply).object();
}

// Member order matters: the path is made from the home, and destruction runs backwards, so the
// server goes first, then its handler, then the folder with the socket.
struct ControlFixture : ::testing::Test {
    TempHome home;
    QString socketPath = QDir(home.path()).filePath(QStringLiteral("support/control.sock"));
    TestHandler handler;
    AppControlServer server {socketPath};

    void SetUp() override
    {
        server.setHandler(&handler);
        server.setReadDeadline(300ms);
        server.start();
    }
};

struct RequestCase {
    const char* name;
    QByteArray request;
    bool closeWrite;
    QJsonObject expected;   // members the reply must have
    bool handled;           // whether the handler saw a command
};

QJsonObject ownError(const QString& status, const QString& messagePrefix)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("status"), status}, {QStringLiteral("state"), QStringLiteral("unknown")},
            {QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), 8000},
            {QStringLiteral("message"), messagePrefix}};
}

const QJsonObject kHandled {{QStringLiteral("ok"), true}, {QStringLiteral("status"), QStringLiteral("status")},
                            {QStringLiteral("state"), QStringLiteral("running")}, {QStringLiteral("pid"), 4242},
                            {QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), 9000}};

// A request ends at its first line feed or when the client closes its writing side, and unknown
// members are ignored. Command names are matched by exact case, so START is a readable request
// with an unknown name and is quoted back, while a missing or non-string command is an invalid
// request. The handler sees neither.
const RequestCase kRequests[] = {
    {"line", "{\"command\":\"status\"}\n", false, kHandled, true},
    {"no_line_feed_then_close", "{\"command\":\"status\"}", true, kHandled, true},
    {"extra_members_and_trailing_bytes", "{\"command\":\"status\",\"x\":1}\nignored", false, kHandled, true},
    {"empty_connection", "", true, ownError("error", "Invalid request: "), false},
    {"other_case", "{\"command\":\"START\"}\n", false, ownError("error", "Unknown command: START"), false},
    {"no_command", "{\"verb\":\"start\"}\n", false, ownError("error", "Invalid request: "), false},
    {"number_command", "{\"command\":5}\n", false, ownError("error", "Invalid request: "), false},
    {"not_an_object", "[\"status\"]\n", false, ownError("error", "Invalid request: "), false},
};

class ControlRequests : public ControlFixture, public ::testing::WithParamInterface<RequestCase> {};

}

TEST_P(ControlRequests, AnswersOneLine)
{
    const RequestCase& c = GetParam();
    const QJsonObject reply = replyObject(exchange(socketPath, c.request, c.closeWrite));
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
        if (it.key() == QLatin1String("message"))
            EXPECT_TRUE(reply.value(it.key()).toString().startsWith(it.value().toString())) << reply.value(it.key()).toString().toStdString();
        else
            EXPECT_EQ(reply.value(it.key()), it.value()) << it.key().toStdString();
    }
    // Absent optionals are left out, not sent as null.
    EXPECT_EQ(reply.contains(QStringLiteral("pid")), c.expected.contains(QStringLiteral("pid")));
    EXPECT_EQ(reply.contains(QStringLiteral("message")), c.expected.contains(QStringLiteral("message")));
    EXPECT_EQ(handler.seen.isEmpty(), !c.handled);
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlRequests, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlFixture, SocketIsPrivateAndRemovedOnStop)
{
    struct stat folder {}, socket {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(socketPath).absolutePath()).constData(), &folder), 0);
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &socket), 0);
    // The mask drops the file type bits. 0700 on the folder and 0600 on the socket leave access to
    // the owner alone.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(socket.st_mode & 0777, 0600u);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    server.stop();
    EXPECT_FALSE(QFileInfo::exists(socketPath));
    server.stop();  // a second stop does nothing
    EXPECT_FALSE(server.isRunning());
}

TEST_F(ControlFixture, SlowHandlerTimesOutAndLaterCommandsStillWork)
{
    // The handler takes 800 ms and the server waits 150 ms, so the reply is written while the
    // command is still running.
    handler.delay = 800ms;
    server.setReplyWait(150ms);
    const QJsonObject late = replyObject(exchange(socketPath, "{\"command\":\"stop\"}\n"));
    EXPECT_EQ(late.value(QStringLiteral("status")).toString(), QStringLiteral("timeout"));
    EXPECT_EQ(late.value(QStringLiteral("message")).toString(), QStringLiteral("Command timed out"));
    // The command still completes on the main thread; its late reply is dropped.
    EXPECT_TRUE(waitUntil([&] { return handler.seen == QList<Command> {Command::stop}; }));
    handler.delay = 0ms;
    server.setReplyWait(5s);
    // The condition never holds, so this waits the full 900 ms, longer than the handler's 800 ms.
    // The late reply falls into that time and must not turn up as the answer to the next command.
    waitUntil([] { return false; }, 900ms);
    EXPECT_EQ(replyObject(exchange(socketPath, "{\"command\":\"status\"}\n")).value(QStringLiteral("status")).toString(),
              QStringLiteral("status"));
}

TEST_F(ControlFixture, SilentClientDoesNotHoldUpTheNext)
{
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::connect(silent, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    const auto started = std::chrono::steady_clock::now();
    const QJsonObject reply = replyObject(exchange(socketPath, "{\"command\":\"status\"}\n"));
    EXPECT_EQ(reply.value(QStringLiteral("ok")).toBool(), true);
    // The silent client is still connected here. The limit leaves ample room for the read deadline
    // of 300 ms, but none for a wait without end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    ::close(silent);
}

// What a client that holds its connection sends after connecting.
enum class Holding { nothing, oneByte, aByteEvery150ms };

// Connections that connect and then send little or nothing, open until the end of the test.
struct HoldingClients {
    std::mutex lock;
    std::vector<int> fds;
    std::atomic<bool> ending {false};
    std::thread opener;

    HoldingClients(const QString& socketPath, int count, Holding holding)
    {
        // A connect waits while the listen queue is full, so they open on a thread of their own.
        opener = std::thread([this, socketPath, count, holding] {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(socketPath);
            std::copy(path.begin(), path.end(), address.sun_path);
            for (int index = 0; index < count && !ending; ++index) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
                    ::close(fd);
                    return;
                }
                // An open brace without a line feed leaves the request unfinished. MSG_NOSIGNAL
                // matters in both sends: the server may have closed the connection, and SIGPIPE
                // would end the whole test process.
                if (holding != Holding::nothing)
                    (void)::send(fd, "{", 1, MSG_NOSIGNAL);
                const std::lock_guard<std::mutex> guard(lock);
                fds.push_back(fd);
            }
            // A space after the brace keeps the text a possible beginning of JSON, and a byte
            // every 150 ms means that the connection does not look idle for long. The sleep
            // happens outside the lock, so opened() is not held up by it.
            while (holding == Holding::aByteEvery150ms && !ending) {
                std::this_thread::sleep_for(150ms);
                const std::lock_guard<std::mutex> guard(lock);
                for (const int fd : fds)
                    (void)::send(fd, " ", 1, MSG_NOSIGNAL);
            }
        });
    }
    ~HoldingClients()
    {
        // The order counts: the flag ends the loops, join waits for the thread, and only then are
        // the descriptors closed, as until then the thread may still add to them or send on them.
        // After the join no lock is needed.
        ending = true;
        opener.join();
        for (const int fd : fds)
            ::close(fd);
    }
    std::size_t opened()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return fds.size();
    }
};

struct HoldingCase {
    const char* name;
    Holding holding;
    int clients;
};

void PrintTo(const HoldingCase& c, std::ostream* os) { *os << c.name; }

class HeldConnections : public ControlFixture, public ::testing::WithParamInterface<HoldingCase> {};

TEST_P(HeldConnections, HoldUpACommandOnlyBriefly)
{
    // Far above the two seconds allowed below, so the test cannot pass by waiting for even one
    // held connection to run into its deadline.
    server.setReadDeadline(5s);
    HoldingClients clients(socketPath, GetParam().clients, GetParam().holding);
    // Waits for eight at most, as with 20 clients the later ones may still be queueing to connect:
    // 1 client gives min(1, 8) = 1, 20 give 8.
    ASSERT_TRUE(waitUntil([&] { return clients.opened() >= std::size_t(std::min(GetParam().clients, 8)); }));
    const auto started = std::chrono::steady_clock::now();
    const QJsonObject reply = replyObject(exchange(socketPath, "{\"command\":\"status\"}\n", false, 20s));
    EXPECT_EQ(reply.value(QStringLiteral("status")).toString(), QStringLiteral("status"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

INSTANTIATE_TEST_SUITE_P(Clients, HeldConnections,
                         ::testing::Values(HoldingCase {"idle_1", Holding::nothing, 1},
                                           HoldingCase {"idle_20", Holding::nothing, 20},
                                           HoldingCase {"one_byte_1", Holding::oneByte, 1},
                                           HoldingCase {"one_byte_20", Holding::oneByte, 20},
                                           HoldingCase {"dripping_1", Holding::aByteEvery150ms, 1},
                                           HoldingCase {"dripping_20", Holding::aByteEvery150ms, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlFixture, HandlerGoneGetsItsOwnReply)
{
    AppControlServer orphan(QDir(home.path()).filePath(QStringLiteral("other/control.sock")));
    {
        // The handler is gone before the server starts. The server must notice that and answer for
        // itself, not call into a destroyed object.
        TestHandler shortLived;
        orphan.setHandler(&shortLived);
    }
    orphan.start();
    const QJsonObject reply = replyObject(exchange(orphan.socketPath(), "{\"command\":\"status\"}\n"));
    EXPECT_EQ(reply.value(QStringLiteral("message")).toString(), QStringLiteral("App control handler unavailable"));
}

TEST_F(ControlFixture, AnotherUsersConnectionIsRefused)
{
    // The peer's user id is compared with the one allowed; here nobody is this user.
    server.setAllowedPeerUid(::geteuid() + 1);
    EXPECT_TRUE(exchange(socketPath, "{\"command\":\"status\"}\n").isEmpty());
    EXPECT_TRUE(handler.seen.isEmpty());
}

TEST_F(ControlFixture, AnotherUserCannotReachTheSocket)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QByteArray path = QFile::encodeName(socketPath);
    const pid_t child = ::fork();
    if (child == 0) {
        // Group before user: once the root user id is given up, the right to change the group is
        // gone too. Exit code 3 marks a failed switch, 0 a connection made and 1 a refused one;
        // _exit skips the destructors and exit handlers, which belong to the parent.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::copy(path.begin(), path.end(), address.sun_path);
        ::_exit(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the connection of user nobody was not refused";
}

TEST_F(ControlFixture, LiveSocketOfAnotherInstanceIsKept)
{
    AppControlServer second(socketPath);
    try {
        // The file at this path has a listener, so start() must report EADDRINUSE and leave it
        // alone. The last check shows that the first server still answers.
        second.start();
        FAIL() << "a second instance took over a live socket";
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), EADDRINUSE);
    }
    EXPECT_EQ(replyObject(exchange(socketPath, "{\"command\":\"status\"}\n")).value(QStringLiteral("ok")).toBool(), true);
}

TEST_F(ControlFixture, StopRemovesOnlyItsOwnSocketFile)
{
    // Another instance has since replaced the file at the same path.
    ::unlink(QFile::encodeName(socketPath).constData());
    AppControlServer newer(socketPath);
    newer.start();
    // The path now leads to the socket of newer, so stop() has to tell its own file from a later
    // one by more than the name.
    server.stop();
    EXPECT_TRUE(QFileInfo::exists(socketPath));
    newer.stop();
    EXPECT_FALSE(QFileInfo::exists(socketPath));
}

TEST(AppControlServerStart, StaleSocketIsReplacedAndPathLimitHolds)
{
    TempHome home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("s"));
    QDir().mkpath(folder);
    // A socket file left by a crashed run: bound once, never listened on again.
    const QString stale = QDir(folder).filePath(QStringLiteral("control.sock"));
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(stale);
        std::copy(path.begin(), path.end(), address.sun_path);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    AppControlServer replaced(stale);
    EXPECT_NO_THROW(replaced.start());
    replaced.stop();

    // sun_path holds 108 bytes with its terminating zero.
    for (const auto& [length, fits] : {std::pair {107, true}, std::pair {108, false}}) {
        const QString prefix = folder + QLatin1Char('/');
        // Fills up with x to the exact size in bytes, as the limit counts encoded bytes, not
        // characters: after a prefix of 30 bytes, 77 x make 107.
        const QString path = prefix + QString(length - static_cast<int>(QFile::encodeName(prefix).size()), QLatin1Char('x'));
        ASSERT_EQ(QFile::encodeName(path).size(), length);
        AppControlServer sized(path);
        if (fits) {
            EXPECT_NO_THROW(sized.start()) << length;
        } else {
            try {
                sized.start();
                ADD_FAILURE() << "a path of " << length << " bytes was accepted";
            } catch (const PosixError& error) {
                EXPECT_EQ(error.code(), ENAMETOOLONG);
            }
            EXPECT_FALSE(sized.isRunning());
        }
    }
}

TEST(AppControlServerReply, LineKeepsFieldOrderAndLeavesOutAbsentMembers)
{
    using Response = AppControlServer::Response;
    // The rows leave out message, then pid, then pid again with a message full of characters to
    // escape. The raw strings hold the escapes as sent; the real line feed comes from the ordinary
    // literal after them.
    const std::pair<Response, QByteArray> cases[] = {
        {{true, QStringLiteral("ok"), QStringLiteral("running"), 4242, QStringLiteral("127.0.0.1"), 8000, std::nullopt},
         R"({"ok":true,"status":"ok","state":"running","pid":4242,"host":"127.0.0.1","port":8000})" "\n"},
        {{true, QStringLiteral("stopped"), QStringLiteral("stopped"), std::nullopt, QStringLiteral("::1"), 9000,
          QStringLiteral("Vorn stopped")},
         R"({"ok":true,"status":"stopped","state":"stopped","host":"::1","port":9000,"message":"Vorn stopped"})" "\n"},
        {{false, QStringLiteral("error"), QStringLiteral("unknown"), std::nullopt, QStringLiteral("127.0.0.1"), 8000,
          QStringLiteral("Unknown command: \"x\"\\\n")},
         R"({"ok":false,"status":"error","state":"unknown","host":"127.0.0.1","port":8000,"message":"Unknown command: \"x\"\\\n"})" "\n"},
    };
    for (const auto& [response, line] : cases) {
        // Compared as bytes, because the order of members is lost once the line is read into a
        // QJsonObject. The line feed inside the third message must be sent as an escape, or it
        // would end the line early.
        EXPECT_EQ(response.toLine(), line);
        // And it is valid JSON that reads back the same values.
        const QJsonObject back = QJsonDocument::fromJson(response.toLine()).object();
        EXPECT_EQ(back.value(QStringLiteral("message")).toString(), response.message.value_or(QString()));
    }
}
