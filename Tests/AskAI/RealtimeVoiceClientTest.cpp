/*
 * Runs a realtime voice client against a local server over a real connection and checks the events
 * it delivers and the traffic the server recorded. The fixture starts the server with a key and
 * hooks each client to one list of events, and the tests wait on that list rather than for fixed
 * times. script() changes how the server behaves and so comes before connecting; record() asks
 * what it has seen. An empty entry in the list is a lost or refused connection, which a close by
 * the client itself must not produce.
 */
#include "AskAI/RealtimeVoiceClient.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/SyncReply.h"
#include "RedirectingServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Event = RealtimeVoiceEvent;

// A client on the development server's realtime endpoint, with every event it
// delivers kept in order (nothing for a failure report).
class RealtimeVoiceClientTest : public testing::Test {
protected:
    // A new server for each test, so scripted behaviour and counts do not leak into the next.
    void SetUp() override { server = std::make_unique<DevServer>(DevServer::Options {.apiKey = key}); }

    std::unique_ptr<RealtimeVoiceClient> makeClient(std::optional<QString> apiKey,
                                                    RealtimeVoiceClient::Timing timing = {})
    {
        QUrl url = server->url(QStringLiteral("/v1/realtime"));
        // The server's address is an HTTP one; the same port takes the WebSocket upgrade, so just
        // the scheme changes.
        url.setScheme(QStringLiteral("ws"));
        url.setQuery(QStringLiteral("model=voice"));
        auto client = std::make_unique<RealtimeVoiceClient>(url, apiKey, timing);
        // Set before the caller connects, so no event is missed. The callback writes into the
        // fixture, so a client must not outlive its test.
        client->onEvent = [this](std::optional<Event> event) { events.push_back(std::move(event)); };
        return client;
    }

    // Returns after the first event, which may also be a failure, so a test that needs the session
    // checks the front entry. The list must be empty beforehand, or the wait ends before this
    // client has reported anything.
    std::unique_ptr<RealtimeVoiceClient> connected(RealtimeVoiceClient::Timing timing = {})
    {
        auto client = makeClient(key, timing);
        client->connect();
        EXPECT_TRUE(waitUntil([&] { return !events.empty(); }));
        return client;
    }

    QJsonObject record()
    {
        return awaitReply(nam.get(QNetworkRequest(server->url(QStringLiteral("/__dev/realtime"))))).json();
    }

    // A failed assertion here leaves this function and not the test, which goes on with the
    // server's usual behaviour.
    void script(const QJsonObject& patch)
    {
        QNetworkRequest request(server->url(QStringLiteral("/__dev/realtime")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        ASSERT_EQ(awaitReply(nam.post(request, QJsonDocument(patch).toJson())).status, 200);
    }

    // Waits until the server has seen every connection end, then lets the
    // client's side of the closing run, so anything it would report has arrived.
    void settle()
    {
        EXPECT_TRUE(waitUntil([&] { return record()[QStringLiteral("open")].toInt() == 0; }));
        QCoreApplication::processEvents();
    }

    // An optional equals nullopt when it is empty, so this counts the failure reports and no
    // others.
    int failures() const { return int(std::count(events.begin(), events.end(), std::nullopt)); }

    // Picks the events of one kind in the order they arrived and skips failures. The result holds
    // copies, so events that arrive later do not disturb it.
    template<typename T>
    std::vector<T> eventsOf() const
    {
        std::vector<T> found;
        for (const auto& event : events)
            if (event)
                if (const T* payload = std::get_if<T>(&event->payload))
                    found.push_back(*payload);
        return found;
    }

    static QJsonObject message(const char* type) { return {{QStringLiteral("type"), QString::fromLatin1(type)}}; }

    const QString key = QStringLiteral("voice-key");
    std::unique_ptr<DevServer> server;
    QNetworkAccessManager nam;
    std::vector<std::optional<Event>> events;
};

TEST_F(RealtimeVoiceClientTest, SendsTheBearerHeaderOnlyForAKey)
{
    struct Case {
        std::optional<QString> key;
        QByteArray header;
        bool admitted;
    };
    // An empty key and no key are different values but must act alike: no header, and the server
    // refuses.
    const Case cases[] = {
        {key, "Bearer voice-key", true},
        {QString(), "", false},
        {std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        // The request list belongs to the server and outlives a pass of the loop, so it is cleared
        // for the count of one below to hold.
        server->clearRequests();
        events.clear();
        auto client = makeClient(c.key);
        client->connect();
        ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
        // A refused handshake is the one failure report; an accepted one announces the session.
        EXPECT_EQ(events.front().has_value(), c.admitted);
        const QJsonArray seen = server->requests();
        ASSERT_EQ(seen.size(), 1);
        const QJsonObject headers = seen.first()[QStringLiteral("headers")].toObject();
        // A header that was not sent reads as an empty string, which the last two cases expect.
        EXPECT_EQ(headers.value(QStringLiteral("authorization")).toString().toUtf8(), c.header);
        client->close();
    }
}

TEST_F(RealtimeVoiceClientTest, DeliversTheSessionAndAReplyInOrder)
{
    auto client = connected();
    ASSERT_TRUE(events.front());
    EXPECT_EQ(events.front()->payload, Event::Payload(Event::SessionCreated {
                                           QStringLiteral("You are a helpful voice assistant."), {true, true}}));
    // Audio has to be appended before the commit, since committing an empty buffer is an error;
    // the response is asked for last.
    client->send({{QStringLiteral("type"), QStringLiteral("input_audio_buffer.append")},
                  {QStringLiteral("audio"), QString::fromLatin1(QByteArray(1920, '\0').toBase64())}});
    client->send(message("input_audio_buffer.commit"));
    client->send(message("response.create"));
    ASSERT_TRUE(waitUntil([&] { return !eventsOf<Event::ResponseDone>().empty(); }));

    const auto started = eventsOf<Event::ResponseStarted>();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(eventsOf<Event::ResponseDone>().front().itemID, started.front().itemID);
    // The transcript comes in pieces. It is trimmed for the comparison but measured untrimmed for
    // the audio, because spaces get their share of tone too: 57 characters would be 57 * 2400 =
    // 136,800 bytes.
    QString spoken;
    for (const auto& piece : eventsOf<Event::Transcript>())
        spoken += piece.text;
    EXPECT_EQ(spoken.trimmed(), QStringLiteral("Hello from the development server, speaking for the test."));
    qsizetype audioBytes = 0;
    for (const auto& audio : eventsOf<Event::Audio>())
        audioBytes += audio.pcm.size();
    // 50 ms of tone per character at 24 kHz, 16-bit.
    EXPECT_EQ(audioBytes, qsizetype(spoken.size()) * 1200 * 2);
    // Nothing arrives before the reply's item, nothing after its end.
    EXPECT_TRUE(std::holds_alternative<Event::ResponseStarted>(events[1]->payload));
    // The session announcement is entry 0, so the reply has to begin at entry 1 and its end has to
    // be the last entry.
    EXPECT_TRUE(std::holds_alternative<Event::ResponseDone>(events.back()->payload));
    EXPECT_EQ(failures(), 0);
}

TEST_F(RealtimeVoiceClientTest, ReportsTurnErrorsWithoutClosing)
{
    auto client = connected();
    // Three mistakes in a row: a commit with nothing appended, a response with nothing to answer,
    // and a truncation of an unknown item. The errors are checked by position, so they must come
    // back in the order of the messages.
    client->send(message("input_audio_buffer.commit"));
    client->send(message("response.create"));
    client->send({{QStringLiteral("type"), QStringLiteral("conversation.item.truncate")},
                  {QStringLiteral("item_id"), QStringLiteral("nobody")},
                  {QStringLiteral("content_index"), 0}, {QStringLiteral("audio_end_ms"), 10}});
    ASSERT_TRUE(waitUntil([&] { return eventsOf<Event::Error>().size() == 3; }));
    const auto errors = eventsOf<Event::Error>();
    EXPECT_EQ(errors[0].code, QStringLiteral("input_audio_buffer_commit_empty"));
    EXPECT_EQ(errors[1].code, QStringLiteral("input_audio_buffer_empty"));
    EXPECT_EQ(errors[2].code, QStringLiteral("item_not_found"));
    // An error about one turn is an ordinary event; the connection stays open and no failure is
    // reported.
    EXPECT_FALSE(client->isClosed());
    EXPECT_EQ(failures(), 0);
}

TEST_F(RealtimeVoiceClientTest, PingsAndSendsAnEmptySessionUpdateEverySixthPing)
{
    // The short interval brings twelve pings in well under a second.
    auto client = connected({.pingInterval = 30ms});
    // Twelve pings are enough for two session updates, so the rhythm is seen to repeat.
    ASSERT_TRUE(waitUntil([&] { return record()[QStringLiteral("pings")].toInt() >= 12; }));
    client->close();
    // A ping sent just before the close may still be on its way to the server.
    settle();
    const QJsonObject seen = record();
    const int pings = seen[QStringLiteral("pings")].toInt();
    int keepAlives = 0;
    // The test itself sends no message, so whatever the server has recorded here came from the
    // client's own timer.
    for (const QJsonValue& m : seen[QStringLiteral("messages")].toArray()) {
        EXPECT_EQ(m[QStringLiteral("type")].toString(), QStringLiteral("session.update"));
        EXPECT_EQ(m[QStringLiteral("session")].toObject(), QJsonObject {});
        ++keepAlives;
    }
    // Whole-number division: 13 pings still mean 2 updates. Both numbers come from one record,
    // taken after the connection ended, so they cannot drift apart.
    EXPECT_EQ(keepAlives, pings / 6);
    // After close() nothing more is sent.
    settle();
    EXPECT_EQ(record()[QStringLiteral("pings")].toInt(), pings);
    EXPECT_EQ(failures(), 0);
}

TEST_F(RealtimeVoiceClientTest, AServerDropIsReportedExactlyOnce)
{
    // Set before connecting, so the server already knows that it has to drop this connection in
    // the middle of the reply.
    script({{QStringLiteral("drop_mid_reply"), true}});
    auto client = connected();
    client->send({{QStringLiteral("type"), QStringLiteral("input_audio_buffer.append")},
                  {QStringLiteral("audio"), QString::fromLatin1(QByteArray(1920, '\0').toBase64())}});
    client->send(message("input_audio_buffer.commit"));
    client->send(message("response.create"));
    // Waits for at least one failure, not exactly one, so that a second report shows up as a wrong
    // count at the end and not as a timeout here.
    ASSERT_TRUE(waitUntil([&] { return failures() > 0; }));
    EXPECT_TRUE(client->isClosed());
    client->send(message("response.create"));  // silently skipped
    // Closing a connection that is already lost must not add a second report, and settle() gives a
    // late one time to arrive.
    client->close();
    settle();
    EXPECT_EQ(failures(), 1);
    EXPECT_EQ(events.back(), std::nullopt);
}

TEST_F(RealtimeVoiceClientTest, ClosingTwiceReportsNothing)
{
    auto client = connected();
    client->close();
    client->close();
    settle();
    EXPECT_EQ(failures(), 0);
    // The one entry is the session announcement from connecting.
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(RealtimeVoiceClientTest, ASessionLimitIsAnErrorEventThenTheDrop)
{
    // The first connection runs into the limit and the second does not, though nothing is scripted
    // in between.
    script({{QStringLiteral("session_limit"), 1}});
    auto first = makeClient(key);
    first->connect();
    // The failure is waited for first, so finding the error right after it shows that the client
    // delivered the reason before the end.
    ASSERT_TRUE(waitUntil([&] { return failures() == 1; }));
    ASSERT_EQ(eventsOf<Event::Error>().size(), 1u);
    EXPECT_EQ(eventsOf<Event::Error>().front().code, QStringLiteral("session_limit"));
    // connected() waits for the list to fill, so the first client's entries have to go.
    events.clear();
    auto second = connected();
    EXPECT_TRUE(std::holds_alternative<Event::SessionCreated>(events.front()->payload));
    second->close();
}

}

TEST(RealtimeVoiceClientRedirect, TheKeyIsNotSentWhereARedirectLeads)
{
    RedirectingServer servers;
    // The client gets its key for this address; the server there answers with a redirect.
    RealtimeVoiceClient client(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/realtime?model=voice").arg(servers.port())),
                               QStringLiteral("voice-key"));
    std::vector<std::optional<RealtimeVoiceEvent>> events;
    client.onEvent = [&](std::optional<RealtimeVoiceEvent> event) { events.push_back(std::move(event)); };
    client.connect();
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    // The redirect ends as a failure report and not as a session.
    EXPECT_FALSE(events.front().has_value()) << "the connection failed";
    // An empty list passes too: where no request arrived, no key did.
    for (const QByteArray& head : servers.reached)
        EXPECT_FALSE(head.contains("voice-key")) << head.toStdString();
}
