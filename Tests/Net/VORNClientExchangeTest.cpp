// How the client's exchanges behave over time and under load: each
// operation's time-out, replies cut short, overlapping calls, and replies
// that are always released.
#include "ClientHarness.h"
#include "Net/HttpResponseParser.h"

#include "Net/DTO/HFUpdateCheckResponse.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/LogsDTO.h"
#include "Net/DTO/StatsDTO.h"
#include "Net/DTO/UsageHistoryDTO.h"
#include "Net/DTO/WebSearchTestRequest.h"
#include "Net/DTO/WebSearchTestResponse.h"
#include "Net/VORNClientError.h"
#include "Net/VORNTransportError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

const QString kModels = QStringLiteral("/admin/api/models");
const QString kTimedOut = QStringLiteral("The request timed out.");

// The user's text of a call that must fail.
template<class T>
QString failureText(QCoro::Task<T> task)
{
    // A QCoro task can only be moved, so callers hand theirs over and cannot await it again.
    const std::exception_ptr failure = failureOf(std::move(task));
    // An ASSERT would not compile here, because it returns without a value and this function
    // returns a string.
    EXPECT_TRUE(failure) << "the call succeeded";
    return vornDescription(failure);
}

// Answers every request on a loopback port with the same bytes and then keeps
// the connection open: for replies the development server cannot send.
class CannedServer {
public:
    // Listens from construction on, on a free port that the system picks. Listening can fail, so
    // tests ask isListening() before they use port().
    explicit CannedServer(QByteArray reply, const QHostAddress& address = QHostAddress::LocalHost)
        : m_reply(std::move(reply))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The socket is also the context object, so the handler goes away together with
                // it.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_received += socket->readAll();
                    // A request may arrive in pieces, so the reply waits for the blank line that
                    // ends the headers. The socket stays open after the write: a client that was
                    // promised more bytes keeps waiting for them.
                    if (m_received.contains("\r\n\r\n"))
                        socket->write(m_reply);
                });
            }
        });
        m_server.listen(address);
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

private:
    QByteArray m_reply;
    QByteArray m_received;
    // Declared last and so destroyed first: the sockets are its children, and their handlers use
    // the two buffers above.
    QTcpServer m_server;
};

} // namespace

TEST(VORNClientExchange, OnlyTheUpdateCheckWaitsLongerThanTheDefault)
{
    ClientHarness harness;
    harness.client.setTimeoutScale(1.0 / 40); // 60 s becomes 1.5 s, the update check's 120 s becomes 3 s
    // 2.2 s lies between the two scaled limits: past the 1.5 s of the ordinary calls, within the 3
    // s of the update check.
    const QJsonObject slow{{"delay", 2.2}};
    harness.server->setFaults({{"POST /admin/api/hf/updates", slow}, {"POST /admin/api/web-search/test", slow},
                               {"GET " + kModels, slow}});

    // The first try meets a 401, so the repeat after the login must keep the longer limit too.
    EXPECT_NO_THROW(runTask(harness.client.checkHFUpdates({}, QString())));
    EXPECT_EQ(harness.countSent("POST", QStringLiteral("/admin/api/login")), 1);
    // Two requests: the refused first try and the repeat after the login.
    EXPECT_EQ(harness.countSent("POST", QStringLiteral("/admin/api/hf/updates")), 2);

    EXPECT_EQ(failureText(harness.client.testWebSearch(WebSearchTestRequest())), kTimedOut);
    EXPECT_EQ(failureText(harness.client.listModels()), kTimedOut);
}

TEST(VORNClientExchange, RepliesCutShortOrUnreadableReachTheUserAsText)
{
    // 4 MiB past the limit, which makes a body of 36 MiB when the limit is 32 MiB.
    const qsizetype kOverLimit = HttpResponseParser::kMaxBodyBytes + 4 * 1024 * 1024;
    const QString kTooLarge = QStringLiteral("The server's answer is larger than 32 MiB and was not read");
    struct Case {
        const char* name;
        QByteArray reply;
        QString expectedText;
        VORNErrorCategory category;
    };
    // The first reply promises 100 bytes and sends 4, so only the time-out can end it. The second
    // has a body of three bytes that are not UTF-8, so the user's text is the bare status.
    const std::vector<Case> cases = {
        {"headers, then silence", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"mo",
         kTimedOut, VORNErrorCategory::connection},
        {"error body not UTF-8", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 3\r\n\r\n\xff\xfe\xfd",
         QStringLiteral("HTTP 500"), VORNErrorCategory::request},
        // No admin reply is read past the tray's own limit, whether it says its length or not.
        {"a reply that says it is over 32 MiB",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(kOverLimit)
             + "\r\n\r\n" + QByteArray(kOverLimit, ' '),
         kTooLarge, VORNErrorCategory::request},
        {"a reply over 32 MiB until the close",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + QByteArray(kOverLimit, ' '),
         kTooLarge, VORNErrorCategory::request},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CannedServer server(test.reply);
        ASSERT_TRUE(server.isListening());
        VORNClient client(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("k"));
        // 60 s becomes 1 s, so the reply that falls silent costs the test about a second.
        client.setTimeoutScale(1.0 / 60);
        const std::exception_ptr failure = failureOf(client.listModels());
        ASSERT_TRUE(failure);
        EXPECT_EQ(vornDescription(failure), test.expectedText);
        // The category is read from the exception object, so the stored pointer has to be thrown
        // again to reach it.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            EXPECT_EQ(vornErrorCategory(error), test.category);
        }
    }
}

TEST(VORNClientExchange, AnIPv6HostIsReachedInBrackets)
{
    // Content-Length matches the 13 bytes of the body, so the reply is complete although the
    // server keeps the connection open.
    CannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n{\"models\":[]}", QHostAddress::LocalHostIPv6);
    if (!server.isListening())
        GTEST_SKIP() << "no IPv6 loopback here";
    // In a URL the colons of a bare ::1 would run into the one before the port, so the address
    // needs brackets there.
    VORNClient client(QStringLiteral("::1"), server.port());
    EXPECT_TRUE(runTask(client.listModels()).models.isEmpty());
}

TEST(VORNClientExchange, OverlappingCallsFinishIndependentlyAndNoneBlocksTheCaller)
{
    ClientHarness harness;
    harness.client.setTimeoutScale(1.0 / 20); // 60 s becomes 3 s
    // Logs in before the stall is set, so the stats call below starts with a session.
    runTask(harness.client.listModels());
    harness.server->setFaults({{"GET /admin/api/stats", QJsonObject{{"stall", true}}}});

    QElapsedTimer clock;
    clock.start();
    // A QCoro task runs at once up to its first suspension, so the clock measures just the part
    // that could hold up the caller.
    auto stalled = harness.client.getStats(QStringLiteral("session"), QString());
    EXPECT_LT(clock.elapsed(), 1000) << "starting a call returns at once";

    // While one call hangs, an expired session makes three others log in and repeat.
    harness.server->forgetSessions();
    // From here the log counts the three calls below and their logins.
    harness.server->clearRequests();
    // All three are started before the first is awaited; otherwise they would run one after
    // another and not overlap.
    auto first = harness.client.listModels();
    auto second = harness.client.getLogs(5);
    auto third = harness.client.listModels();
    EXPECT_NO_THROW(runTask(std::move(first)));
    EXPECT_NO_THROW(runTask(std::move(second)));
    EXPECT_NO_THROW(runTask(std::move(third)));
    const int logins = harness.countSent("POST", QStringLiteral("/admin/api/login"));
    // The number depends on timing: a call whose first try comes after another's login finds a
    // session and needs none of its own. One login makes 4 GET requests, three make 6.
    EXPECT_GE(logins, 1);
    EXPECT_LE(logins, 3);
    EXPECT_EQ(harness.countSent("GET", kModels) + harness.countSent("GET", QStringLiteral("/admin/api/logs")),
              3 + logins) << "every login is followed by exactly one repeat";
    EXPECT_FALSE(stalled.isReady()) << "the others did not wait for the stalled call";

    // Checked last, because waiting for the time-out earlier would have hidden whether the others
    // had to wait too.
    EXPECT_EQ(failureText(std::move(stalled)), kTimedOut);
}

TEST(VORNClientExchange, EveryReplyIsReleasedWhateverTheOutcome)
{
    ClientHarness harness;
    // Replies are children of the manager that made them, so a manager owned by the test lets it
    // look for leftovers. It is declared before the client and so outlives it.
    QNetworkAccessManager session;
    VORNClient client(QStringLiteral("127.0.0.1"), harness.server->port(), ClientHarness::kKey, &session);
    client.setTimeoutScale(1.0 / 60);
    // The three faults end a call in three ways: by time-out, by an HTTP error and by a body that
    // cannot be decoded.
    harness.server->setFaults({{"GET /admin/api/stats", QJsonObject{{"stall", true}}},
                               {"GET /admin/api/usage", QJsonObject{{"status", 500}}},
                               {"GET /admin/api/logs", QJsonObject{{"status", 200}, {"text", "not json"}}}});

    runTask(client.listModels()); // first try, login, repeat
    failureOf(client.getStats(QStringLiteral("session"), QString()));
    failureOf(client.getUsage(QStringLiteral("7d"), QString()));
    failureOf(client.getLogs(1));
    // With the sessions forgotten as well, the client has to log in again and is refused; the old
    // session would have hidden the wrong key.
    client.setApiKey(QStringLiteral("wrong"));
    harness.server->forgetSessions();
    failureOf(client.listModels()); // a first try and a refused login

    // deleteLater() takes effect only when its event is delivered. Without this line a reply
    // already due for deletion would still be found below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(session.findChildren<QNetworkReply*>().isEmpty());
}
