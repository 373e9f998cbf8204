/*
 * Runs LocalHttpClient against real loopback sockets and checks both the replies it returns and
 * the raw bytes that reach the other end. ScriptedPeer lives on the test's own thread, so it
 * answers only while runTask or waitUntil runs the event loop. ThreadedPeer answers from a thread
 * of its own, for the one test that must see a request leave while no loop runs. The tests cover
 * connection reuse, reconnecting, failures, aborting and cookies shared through a jar.
 */
#include "Net/LocalHttpClient.h"

#include "Net/CachingCookieJar.h"

#include "Support/DevServer.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"

#include <QCoroTimer>
#include <QNetworkCookie>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A peer on a real loopback socket that answers each request it reads with the
// next scripted answer and records what came in.
class ScriptedPeer : public QObject {
public:
    // What to send for the request of that number (from 0); empty: stay silent.
    using Script = std::function<QByteArray(int request)>;
    // To be set before the first request. The peer then hangs up after each answer, with nothing
    // in the answer to announce it.
    bool closeAfterEachAnswer = false;

    explicit ScriptedPeer(Script script)
        : m_script(std::move(script))
    {
        // Without a port given, the system picks a free one; url() reads it back, so tests do not
        // collide over a fixed number.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so they are all taken here.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            }
        });
    }

    QUrl url(const QString& path = QStringLiteral("/x")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // Tells a reused connection from a new one: it goes up once for each socket accepted, not for
    // each request.
    int connections = 0;
    // Holds each request whole, head and body, in order of arrival over all connections. The index
    // is the number the script receives.
    QList<QByteArray> requests;

private:
    // Puts requests together from whatever pieces the socket delivers. Bytes are kept per socket
    // until a head and its full body are there; the loop then takes further complete requests from
    // the same buffer, and a remainder waits for the next readyRead.
    void readFrom(QTcpSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        for (qsizetype end; (end = pending.indexOf("\r\n\r\n")) >= 0;) {
            const QByteArray head = pending.left(end + 4);
            // Header names may come in any case, so the search runs on a lower-case copy.
            // Positions in it also fit `head`, as the length does not change.
            const qsizetype lengthAt = head.toLower().indexOf("content-length: ");
            // 16 is the length of "content-length: ". For "Content-Length: 7" the text from there
            // up to the line end is "7"; without the header the body counts as empty.
            const qsizetype length = lengthAt < 0 ? 0 : head.mid(lengthAt + 16, head.indexOf('\r', lengthAt) - lengthAt - 16).toLongLong();
            // The body is still on its way. Nothing has been removed from the buffer, so the next
            // call finds the same head again and starts over.
            if (pending.size() < end + 4 + length)
                return;
            requests.append(pending.left(end + 4 + length));
            pending.remove(0, end + 4 + length);
            // The request was appended just before, so the first one has the number 0.
            const QByteArray answer = m_script(int(requests.size()) - 1);
            // A silent answer still leaves the request recorded and the connection open, which is
            // how tests keep a client waiting.
            if (answer.isEmpty())
                continue;
            socket->write(answer);
            // disconnectFromHost lets the bytes already written go out before it closes, so the
            // answer is not lost.
            if (closeAfterEachAnswer)
                socket->disconnectFromHost();
        }
    }

    Script m_script;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// `extra` goes in ahead of Content-Length, so it must consist of full header lines, each ending in
// \r\n. The length tells the client where the body ends without the connection having to close.
QByteArray ok(const QByteArray& body, const QByteArray& extra = {})
{
    return "HTTP/1.1 200 OK\r\n" + extra + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

LocalHttpClient::Reply get(LocalHttpClient& client, const QUrl& url, QList<LocalHttpClient::Header> headers = {})
{
    return runTask(client.send({.url = url, .headers = std::move(headers)}));
}

} // namespace

TEST(LocalHttpClient, AsksTheDevelopmentServerOverOneKeptConnection)
{
    DevServer server;
    LocalHttpClient client(5s);
    const QUrl health(QStringLiteral("http://127.0.0.1:%1/health").arg(server.port()));
    const LocalHttpClient::Reply first = get(client, health);
    ASSERT_EQ(first.status, 200) << first.error.toStdString();
    const LocalHttpClient::Reply status =
        get(client, QUrl(QStringLiteral("http://127.0.0.1:%1/api/status").arg(server.port())), {{"Accept", "application/json"}});
    EXPECT_EQ(status.status, 200);
    EXPECT_TRUE(status.body.startsWith('{')) << status.body.constData();
    EXPECT_EQ(status.header("content-type"), "application/json");
}

TEST(LocalHttpClient, KeepsOneConnectionAndSendsTheRequestAsWritten)
{
    // The number in the body shows which request an answer belongs to.
    ScriptedPeer peer([](int request) { return ok("answer " + QByteArray::number(request)); });
    LocalHttpClient client(5s);
    EXPECT_EQ(get(client, peer.url(QStringLiteral("/a?b=c d")), {{"Accept", "application/json"}}).body, "answer 0");
    const LocalHttpClient::Reply posted =
        runTask(client.send({.method = "POST", .url = peer.url(QStringLiteral("/login")), .body = R"({"k":1})"}));
    EXPECT_EQ(posted.body, "answer 1");
    EXPECT_EQ(peer.connections, 1);
    ASSERT_EQ(peer.requests.size(), 2);
    // The space in the query must go out as %20. The port after the host changes from run to run,
    // so the comparison stops before it.
    EXPECT_TRUE(peer.requests[0].startsWith("GET /a?b=c%20d HTTP/1.1\r\nHost: 127.0.0.1:")) << peer.requests[0].constData();
    EXPECT_TRUE(peer.requests[0].contains("\r\nAccept: application/json\r\n"));
    EXPECT_TRUE(peer.requests[1].startsWith("POST /login HTTP/1.1\r\n"));
    // {"k":1} is 7 bytes long. The check also fixes Content-Length as the last header, directly
    // before the blank line and the body.
    EXPECT_TRUE(peer.requests[1].endsWith("Content-Length: 7\r\n\r\n{\"k\":1}")) << peer.requests[1].constData();
}

TEST(LocalHttpClient, OpensANewConnectionWhenTheServerEndedTheKeptOne)
{
    // The peer answers without saying so and then hangs up: the next request
    // either sees the close first or fails on the dead connection before any
    // answer; it must succeed either way.
    ScriptedPeer peer([](int request) { return ok(QByteArray::number(request)); });
    peer.closeAfterEachAnswer = true;
    LocalHttpClient client(5s);
    // The first round opens a connection; the second and third each find the kept one ended.
    for (int round = 0; round < 3; ++round) {
        const LocalHttpClient::Reply reply = get(client, peer.url());
        EXPECT_EQ(reply.status, 200) << reply.error.toStdString();
        // The peer counts the requests it answers, so a body equal to the round also shows that no
        // request was answered twice on the way.
        EXPECT_EQ(reply.body, QByteArray::number(round));
    }
    EXPECT_EQ(peer.connections, 3);
}

TEST(LocalHttpClient, FailsWithAReasonAndNeverAStatus)
{
    ScriptedPeer silent([](int) { return QByteArray(); });
    ScriptedPeer garbled([](int) { return QByteArray("SSH-2.0\r\n\r\n"); });
    // The short timeout is what ends the wait for the silent server. The one client is used for
    // all the cases in turn, so a failure must not spoil the next request.
    LocalHttpClient client(300ms);
    const struct {
        const char* name;
        QUrl url;
        QList<LocalHttpClient::Header> headers;
    } cases[] = {
        {"nobody listening", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(freeLoopbackPort())), {}},
        {"a silent server", silent.url(), {}},
        {"not HTTP", garbled.url(), {}},
        {"https", QUrl(QStringLiteral("https://127.0.0.1:1/")), {}},
        {"a line break in a header", silent.url(), {{"Authorization", "Bearer a\r\nX-Evil: 1"}}},
    };
    for (const auto& c : cases) {
        const LocalHttpClient::Reply reply = get(client, c.url, c.headers);
        // A status would mean that a server answered, so on failure it has to be absent, with the
        // reason in `error`.
        EXPECT_FALSE(reply.status.has_value()) << c.name;
        EXPECT_FALSE(reply.error.isEmpty()) << c.name;
    }
    // The refused header never reached the peer.
    for (const QByteArray& request : silent.requests)
        EXPECT_FALSE(request.contains("X-Evil")) << request.constData();
    // After the failures the client asks again as new.
    ScriptedPeer fine([](int) { return ok("fine"); });
    EXPECT_EQ(get(client, fine.url()).body, "fine");
}

TEST(LocalHttpClient, AnAbortEndsTheRequestAndTheNextWaitsItsTurn)
{
    // Leaving request 0 unanswered holds the first task in its wait, so the second has to queue
    // behind it.
    ScriptedPeer peer([](int request) { return request == 0 ? QByteArray() : ok("second"); });
    LocalHttpClient client(10s);
    QList<QByteArray> order;
    // Each task is named before it is awaited: g++ 12 can destroy temporaries of a co_await operand twice.
    auto first = [&]() -> QCoro::Task<> {
        auto sending = client.send({.url = peer.url()});
        const LocalHttpClient::Reply reply = co_await std::move(sending);
        order.append(reply.status ? QByteArray("answered") : "cancelled: " + reply.error.toUtf8());
    };
    auto second = [&]() -> QCoro::Task<> {
        auto sending = client.send({.url = peer.url()});
        const LocalHttpClient::Reply reply = co_await std::move(sending);
        order.append(reply.body);
    };
    auto running = first();
    auto waiting = second();
    // Aborts only after the first request has reached the peer, so a request under way is what
    // gets ended. The second task has already been started but must not have sent anything yet.
    ASSERT_TRUE(waitUntil([&] { return peer.requests.size() == 1; }));
    EXPECT_TRUE(client.isBusy());
    client.abort();
    // Three seconds is well under the client's ten, so the first task can get here in time only
    // through the abort, not by timing out.
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }, 3s));
    EXPECT_TRUE(order[0].startsWith("cancelled")) << order[0].constData();
    EXPECT_EQ(order[1], "second");
}

TEST(LocalHttpClient, CarriesTheJarsCookies)
{
    ScriptedPeer peer([](int request) {
        return request == 0 ? ok("in", "Set-Cookie: session=abc; Path=/; HttpOnly\r\n") : ok("again");
    });
    QNetworkCookieJar jar;
    LocalHttpClient client(5s);
    client.setCookieJar(&jar);
    get(client, peer.url(QStringLiteral("/admin/api/login")));
    // The login was at /admin/api/login, but the cookie has Path=/, so it must also be found for
    // /x.
    ASSERT_EQ(jar.cookiesForUrl(peer.url()).size(), 1);
    get(client, peer.url(QStringLiteral("/admin/api/stats")));
    ASSERT_EQ(peer.requests.size(), 2);
    EXPECT_FALSE(peer.requests[0].contains("Cookie:"));
    EXPECT_TRUE(peer.requests[1].contains("\r\nCookie: session=abc\r\n")) << peer.requests[1].constData();
}

// The session the server hands out anew goes with the very next request,
// whichever client the answer came to: the tray's own client, or the admin
// client that shares its jar.
TEST(LocalHttpClient, SendsANewCookieFromTheServerWithTheNextRequest)
{
    for (const bool throughTheAdminClient : {false, true}) {
        // A new peer for each round starts the request numbers at 0 again, which the script
        // depends on.
        ScriptedPeer peer([](int request) {
            const QByteArray session = request == 0 ? "abc" : "def";  // requests 0 and 2 log in
            return request % 2 == 0 ? ok("in", "Set-Cookie: session=" + session + "; Path=/; HttpOnly\r\n") : ok("again");
        });
        CachingCookieJar jar;
        LocalHttpClient client(5s);
        client.setCookieJar(&jar);
        QNetworkAccessManager adminClient;
        // Goes straight to the loopback peer, whatever proxy the system has set up.
        adminClient.setProxy(QNetworkProxy::NoProxy);
        adminClient.setCookieJar(&jar);
        // setCookieJar makes the manager the jar's parent, and the manager is destroyed before the
        // jar here. Without this line it would delete an object on the stack.
        jar.setParent(nullptr);  // the stack owns it
        get(client, peer.url(QStringLiteral("/admin/api/login")));
        get(client, peer.url(QStringLiteral("/admin/api/stats")));
        if (throughTheAdminClient) {
            // The caller has to delete a reply from QNetworkAccessManager; the unique_ptr does so
            // at the end of this block.
            std::unique_ptr<QNetworkReply> reply(adminClient.get(QNetworkRequest(peer.url(QStringLiteral("/admin/api/login")))));
            ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        } else {
            get(client, peer.url(QStringLiteral("/admin/api/login")));
        }
        get(client, peer.url(QStringLiteral("/admin/api/stats")));
        // The peer counts over all connections, so the login sent by the admin client is number 2
        // as well and the last request is number 3.
        ASSERT_EQ(peer.requests.size(), 4) << throughTheAdminClient;
        EXPECT_TRUE(peer.requests[1].contains("\r\nCookie: session=abc\r\n")) << peer.requests[1].constData();
        EXPECT_TRUE(peer.requests[3].contains("\r\nCookie: session=def\r\n")) << peer.requests[3].constData();
    }
}

namespace {

// A peer in a thread of its own, reading while the test's thread runs no event
// loop: it answers the first request and hands on the bytes of the second.
class ThreadedPeer {
public:
    // Port 0 in the zeroed address lets the system choose, and getsockname then reads the choice
    // back for url(). The thread starts only once the socket listens; if a step fails, the port
    // stays 0 and no thread runs.
    ThreadedPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // Shutting down the listener comes first so that a thread still blocked in accept can return,
    // otherwise the join would hang. The descriptor is closed only after the join, when the thread
    // no longer uses it.
    ~ThreadedPeer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        // The thread was not started if the constructor gave up early, and joining it then would
        // throw.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(m_port)); }
    // May be called only once for each peer, since a promise hands out its future a single time.
    std::future<QByteArray> secondRequest() { return m_second.get_future(); }

private:
    // Serves one connection and two requests, then closes. A request ends at its blank line,
    // because the requests here are GETs without a body; bytes after that stay in `pending`.
    void serve()
    {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        QByteArray pending;
        for (int answered = 0; connection >= 0 && answered < 2;) {
            pollfd readable {connection, POLLIN, 0};
            char buffer[4096];
            // A poll that gets nothing within 10 seconds counts as 0 bytes, the same as a closed
            // connection, so the thread cannot wait forever and the destructor's join comes to an
            // end.
            const ssize_t got = ::poll(&readable, 1, 10000) == 1 ? ::recv(connection, buffer, sizeof buffer, 0) : 0;
            if (got <= 0)
                break;
            pending.append(buffer, got);
            const qsizetype end = pending.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            // The bytes are passed on before the answer is sent, so the test learns of the request
            // whether or not the client is able to read.
            if (++answered == 2)
                m_second.set_value(pending.left(end + 4));
            pending.remove(0, end + 4);
            const QByteArray answer = ok(answered == 1 ? "one" : "two");
            ::send(connection, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
        }
        if (connection >= 0)
            ::close(connection);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    // Set from the peer's thread. The destructor joins that thread before the members go, so the
    // promise is still there when serve() uses it.
    std::promise<QByteArray> m_second;
};

} // namespace

// A request on the kept connection leaves as it is sent, not on the socket's
// next turn of the event loop (the tray polls every second all day).
TEST(LocalHttpClient, ARequestOnTheKeptConnectionLeavesAtOnce)
{
    ThreadedPeer peer;
    std::future<QByteArray> second = peer.secondRequest();
    LocalHttpClient client(5s);
    // The first request opens the connection and leaves it idle, which is the state the test is
    // about.
    ASSERT_EQ(get(client, peer.url()).body, "one");
    auto sending = client.send({.url = peer.url()});  // runs up to its wait for the answer
    // wait_for blocks this thread without running an event loop, so the bytes can reach the peer
    // only if send() itself wrote them to the socket.
    ASSERT_EQ(second.wait_for(3s), std::future_status::ready) << "the request waited for the event loop";
    EXPECT_TRUE(second.get().startsWith("GET /x HTTP/1.1\r\n"));
    // Only now does the loop run again and let the client read the second answer.
    EXPECT_EQ(runTask(std::move(sending)).body, "two");
}
