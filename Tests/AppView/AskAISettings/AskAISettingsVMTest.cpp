/*
 * Drives the settings screen and its server section against a local development server and an
 * in-memory keyring, and checks which requests go out, which key they carry and what the user is
 * told. A test edits preferences through the controller fixture, starts coroutine work on a view
 * model, then pumps the event loop with waitUntil until a flag settles. The section is built on
 * top of the screen, and a key saved in the section shows up as a higher key revision on the
 * screen. The last two tests build a screen of their own and replace model listing or microphone
 * access through its seams.
 */
#include "AskAI/AskAIControllerFixture.h"

#include "AppView/ViewModels/AskAISettings/AskAIScreenVM.h"
#include "AppView/ViewModels/AskAISettings/AskAIServerSectionVM.h"
#include "AskAI/AskAIController.h"

#include "Support/DevServer.h"
#include "Support/FakeTalkAI.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using Check = AskAIServerSectionVM::ConnectionCheck;

// A keyring the test can read, refuse and hold back.
struct FakeKeyring {
    // No value means that no key is stored; deleting a key returns to this state.
    std::optional<QString> stored;
    bool refuses = false;
    int writes = 0;
    int deletes = 0;

    // The argument is taken by value, so the coroutine owns a copy of the key and a later change
    // to stored cannot alter an answer already given.
    static QCoro::Task<std::optional<QString>> value(std::optional<QString> v) { co_return v; }
    static QCoro::Task<bool> answer(bool ok) { co_return ok; }

    // The callbacks capture this, so the keyring has to outlive the section that receives them.
    // They read stored and refuses when called, which lets a test change both after the section is
    // built.
    AskAIServerSectionVM::Seams seams()
    {
        AskAIServerSectionVM::Seams s;
        s.readKey = [this] { return value(stored); };
        // An attempt is counted even when it is refused, while stored changes only on success. The
        // answer reports the same outcome to the caller.
        s.writeKey = [this](QString key) {
            ++writes;
            if (!refuses)
                stored = key;
            return answer(!refuses);
        };
        s.deleteKey = [this] {
            ++deletes;
            if (!refuses)
                stored.reset();
            return answer(!refuses);
        };
        // Short enough to keep the tests quick, yet two edits made back to back without returning
        // to the event loop still fall into one pause and give one write.
        s.saveDelay = std::chrono::milliseconds(50);
        // Has to stay above the longest delay a test asks of a server that should still succeed,
        // which is 1.5 seconds in AnOlderTestLeavesANewerOneAlone.
        s.testDeadline = std::chrono::seconds(3);
        return s;
    }
};

// Writes a model folder under the server's models directory. The config is the same for each
// model, so the capabilities file alone makes the difference between a chat, vision, voice or
// embedding model.
void addModel(const DevServer& server, const QString& id, const QJsonObject& capabilities)
{
    const QString folder = server.basePath() + QStringLiteral("/models/") + id;
    TestFiles::writeText(folder + QStringLiteral("/config.json"), R"({"model_type": "llama"})");
    TestFiles::writeText(folder + QStringLiteral("/capabilities.json"), QJsonDocument(capabilities).toJson());
}

// The settings' view models against the development server posing as another
// Vorn server on 127.0.0.1.
class AskAISettingsRemote : public testing::Test {
protected:
    // The member order matters: the fixture needs the server's port, and the section refers to the
    // screen and the keyring. Destruction runs in reverse, so the section goes first.
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("remote-secret")}};
    AskAIControllerFixture fixture{server.port()};
    FakeKeyring keyring;
    std::unique_ptr<AskAIScreenVM> screen;
    std::unique_ptr<AskAIServerSectionVM> section;

    void SetUp() override
    {
        // Of these five, ghost is virtual and embedder is no chat model, so the lists keep alpha,
        // beta and seer. That is the 3 in the "Chat models available: 3" texts; adding a chat
        // model here changes those expectations too.
        addModel(server, "alpha", {{"model_type", "llm"}, {"gpu_power_limit_supported", true}});
        addModel(server, "beta", {{"model_type", "llm"}, {"realtime_voice", true}});
        addModel(server, "ghost", {{"model_type", "llm"}, {"virtual", true}});
        addModel(server, "embedder", {{"model_type", "embedding"}});
        addModel(server, "seer", {{"model_type", "vlm"}});
        keyring.stored = QStringLiteral("remote-secret");
        // The preferences are set before the controller starts, so it comes up already pointing at
        // the remote server.
        fixture.setPrefs([this](AskAIPrefs& prefs) {
            prefs.enabled = true;
            prefs.serverMode = AskAIServerMode::remote;
            prefs.remoteAddress = address();
        });
        fixture.startController();
        AskAIScreenVM::Seams seams;
        // The screen reads the same keyring the section writes to, so a key saved in the section
        // is the one the screen's next load finds.
        seams.readRemoteKey = [this] { return FakeKeyring::value(keyring.stored); };
        screen = std::make_unique<AskAIScreenVM>(*fixture.services, *fixture.controller, nullptr, std::move(seams));
        section = std::make_unique<AskAIServerSectionVM>(*screen, keyring.seams());
    }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

    // Changes the preference only, as typing does. Asking the server for its lists again takes a
    // separate commitRemoteAddress().
    void setAddress(const QString& text)
    {
        fixture.setPrefs([&](AskAIPrefs& prefs) { prefs.remoteAddress = text; });
    }

    Check test()
    {
        runTask(section->testConnection());
        return section->check();
    }

    // Counts what the server has recorded since the last clearRequests(), so a test that expects
    // an exact number clears the earlier loads first.
    qsizetype listRequests() { return server.requestsTo(QStringLiteral("GET"), QStringLiteral("/v1/models/status")).size(); }
};

TEST_F(AskAISettingsRemote, LoadsTheListsWithTheStoredKey)
{
    screen->start();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_FALSE(screen->modelsUnavailable());
    ASSERT_TRUE(screen->models());
    // Compared as sets, because the order of the models is not what this test is about.
    EXPECT_EQ(QSet<QString>(screen->models()->begin(), screen->models()->end()),
              (QSet<QString>{"alpha", "beta", "seer"}));
    EXPECT_EQ(*screen->voiceModels(), QStringList{"beta"});
    EXPECT_EQ(*screen->visionModels(), QSet<QString>{"seer"});
    const QJsonObject sent = server.requestsTo("GET", "/v1/models/status").last();
    EXPECT_EQ(sent.value("headers").toObject().value("authorization").toString(), "Bearer remote-secret");
}

TEST_F(AskAISettingsRemote, TypingAnAddressAsksNothingUntilItIsCommitted)
{
    screen->start();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    server.clearRequests();
    // The last partial already has the form of a full address with a port, so it is the commit,
    // not a complete-looking text, that triggers a load.
    for (const QString& partial : {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("127.0.0.1:1")})
        setAddress(partial);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isLoading());
    setAddress(address());
    section->commitRemoteAddress();  // back to the loaded address: nothing new to ask
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(listRequests(), 0);
    setAddress(QStringLiteral("127.0.0.1:1"));
    section->commitRemoteAddress();
    // Checked without a pass of the event loop in between: the load has to begin inside the commit
    // itself. It then fails, and the failure shows as unavailable models.
    EXPECT_TRUE(screen->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_TRUE(screen->modelsUnavailable());
}

struct TestCase {
    const char* name;
    std::optional<QString> key;
    QJsonObject faults;
    // A function and not a string, because the server's port is known only once the test runs,
    // after the table of cases has been written.
    std::function<QString(int port)> expected;
    int requests = 1;  // how many the server receives: one unless a redirect is followed
};

class AskAIConnectionTest : public AskAISettingsRemote, public testing::WithParamInterface<TestCase> {};

TEST_P(AskAIConnectionTest, ReportsWhatTheServerSaid)
{
    // Replaces the key that SetUp stored. This has to come before start(), which loads the key
    // into the section.
    keyring.stored = GetParam().key;
    server.setFaults(GetParam().faults);
    section->start();
    ASSERT_TRUE(waitUntil([&] { return section->keyLoaded(); }));
    // Drops whatever was asked before, so the count below covers the connection test alone.
    server.clearRequests();
    test();
    EXPECT_EQ(listRequests(), GetParam().requests);
    const QString expected = GetParam().expected(server.port());
    // A success is reported in the sublabel and anything else in the warning, so the start of the
    // expected text decides which of the two is compared.
    if (expected.startsWith("Connected"))
        EXPECT_EQ(section->connectionSublabel(), expected);
    else
        EXPECT_EQ(section->connectionWarning(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Server, AskAIConnectionTest,
    testing::Values(
        TestCase{"connected", "remote-secret", {}, [](int) { return QStringLiteral("Connected. Chat models available: 3"); }},
        TestCase{"nokey", std::nullopt, {}, [](int) { return QStringLiteral("The server needs an API key."); }},
        TestCase{"wrongkey", "wrong", {}, [](int) { return QStringLiteral("The server did not accept this API key."); }},
        TestCase{"forbidden", "remote-secret", {{"GET /v1/models/status", QJsonObject{{"status", 403}}}},
                 [](int) { return QStringLiteral("The server did not accept this API key."); }},
        TestCase{"failing", "remote-secret",
                 {{"GET /v1/models/status", QJsonObject{{"status", 500}, {"text", "model switch in progress"}}}},
                 [](int) { return QStringLiteral("HTTP 500: model switch in progress"); }},
        // A server that trickles its answer runs into the overall deadline: the time-out row.
        TestCase{"trickling", "remote-secret", {{"GET /v1/models/status", QJsonObject{{"trickle", 0.05}}}},
                 [](int port) { return QStringLiteral("Couldn't reach 127.0.0.1:%1.").arg(port); }},
        // Something took the connection and answered, but not in HTTP: that is not "couldn't reach",
        // whether it closes the connection after its answer or keeps it open.
        TestCase{"nothttp", "remote-secret",
                 {{"GET /v1/models/status", QJsonObject{{"garbage", "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n"}}}},
                 [](int) { return QStringLiteral("Invalid response from server"); }},
        // The answer judged is the one to the request sent, and it is sent once.
        TestCase{"nothttpfirstonly", "remote-secret",
                 {{"GET /v1/models/status", QJsonObject{{"garbage", "SSH-2.0-OpenSSH_9.2p1\r\n"}, {"times", 1}}}},
                 [](int) { return QStringLiteral("Invalid response from server"); }},
        TestCase{"nothttpkeptopen", "remote-secret",
                 {{"GET /v1/models/status",
                   QJsonObject{{"garbage", "220 mail service ready\r\n"}, {"keep_open", true}}}},
                 [](int) { return QStringLiteral("Invalid response from server"); }},
        // Taken and closed without a byte: no answer came.
        TestCase{"closedatonce", "remote-secret", {{"GET /v1/models/status", QJsonObject{{"garbage", ""}}}},
                 [](int port) { return QStringLiteral("Couldn't reach 127.0.0.1:%1.").arg(port); }},
        // A redirect is an answer: the server was reached, and it says where it pointed.
        TestCase{"redirectedelsewhere", "remote-secret",
                 {{"GET /v1/models/status",
                   QJsonObject{{"garbage", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.2:9/v1/models/status\r\n"
                                           "Content-Length: 0\r\nConnection: close\r\n\r\n"}}}},
                 [](int) {
                     // The target is another host, and the case keeps the default of one request:
                     // the message names the target, but the key is not sent there.
                     return QStringLiteral("The server redirected to http://127.0.0.2:9/v1/models/status, which is "
                                           "not followed since the request carries the API key.");
                 }},
        TestCase{"redirectedinaloop", "remote-secret",
                 {{"GET /v1/models/status",
                   QJsonObject{{"garbage", "HTTP/1.1 302 Found\r\nLocation: /v1/models/status\r\n"
                                           "Content-Length: 0\r\nConnection: close\r\n\r\n"}}}},
                 [](int port) {
                     // The relative Location is resolved against the server, so the message shows
                     // a full URL. The 51 requests are the first one plus 50 followed redirects,
                     // which is Qt's default limit.
                     return QStringLiteral("The server redirected too many times, last to "
                                           "http://127.0.0.1:%1/v1/models/status.").arg(port);
                 },
                 51}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AskAISettingsRemote, AClosedPortCannotBeReached)
{
    // Listening without naming a port lets the system pick a free one. Closing the probe then
    // leaves a port number on which nothing answers.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closed = probe.serverPort();
    probe.close();
    setAddress(QStringLiteral("127.0.0.1:%1").arg(closed));
    section->start();
    ASSERT_TRUE(waitUntil([&] { return section->keyLoaded(); }));
    test();
    EXPECT_EQ(section->connectionWarning(), QStringLiteral("Couldn't reach 127.0.0.1:%1.").arg(closed));
    // An edit alone puts the check back to its initial state, so the old warning does not stand
    // beside a new address. Testing the empty address then gives a hint about the format, not a
    // failed connection.
    setAddress(QString());
    EXPECT_EQ(section->check(), Check{});
    test();
    EXPECT_EQ(section->connectionWarning(), "Enter a valid address, such as my-server.local:8000.");
}

TEST_F(AskAISettingsRemote, AnOlderTestLeavesANewerOneAlone)
{
    server.setFaults({{"GET /v1/models/status", QJsonObject{{"delay", 0.3}}}});
    section->start();
    ASSERT_TRUE(waitUntil([&] { return section->keyLoaded(); }));
    // The task starts running at the call and is kept in a variable, so that it can be finished
    // later, in a chosen order relative to the newer one.
    auto older = section->testConnection();
    ASSERT_TRUE(waitUntil([&] { return section->check().kind == Check::Kind::checking; }));
    // The older request has reached the server with its short delay; the newer
    // one gets a long delay, so the older answer always comes back first.
    const auto statusAsked = [&] {
        const QJsonArray seen = server.requests();
        return std::any_of(seen.begin(), seen.end(), [](const QJsonValue& request) {
            return request.toObject().value(QStringLiteral("path")).toString() == QLatin1String("/v1/models/status");
        });
    };
    ASSERT_TRUE(waitUntil(statusAsked));
    server.setFaults({{"GET /v1/models/status", QJsonObject{{"delay", 1.5}}}});
    // The same server written another way: the edit resets the row, and a second test starts.
    setAddress(QStringLiteral("http://") + address());
    ASSERT_EQ(section->check(), Check{});
    auto newer = section->testConnection();
    ASSERT_TRUE(waitUntil([&] { return section->check().kind == Check::Kind::checking; }));
    // The older answer comes after about 0.3 seconds while the newer one is held for 1.5, so at
    // this point the row must still say checking. If the older result were written, it would show
    // as connected here.
    runTask(std::move(older));
    EXPECT_EQ(section->check().kind, Check::Kind::checking) << "the newer test is still running";
    runTask(std::move(newer));
    EXPECT_EQ(section->connectionSublabel(), QStringLiteral("Connected. Chat models available: 3"));
}

TEST_F(AskAISettingsRemote, ALateResultAboutAnEditedAddressIsDropped)
{
    server.setFaults({{"GET /v1/models/status", QJsonObject{{"delay", 0.5}}}});
    section->start();
    ASSERT_TRUE(waitUntil([&] { return section->keyLoaded(); }));
    auto running = section->testConnection();
    ASSERT_TRUE(waitUntil([&] { return section->check().kind == Check::Kind::checking; }));
    // A trailing slash leads to the same server but still counts as an edit. The result on its way
    // belongs to the old text, so the row stays at its initial state even after the task has
    // ended.
    setAddress(address() + QStringLiteral("/"));
    EXPECT_EQ(section->check(), Check{});
    runTask(std::move(running));
    EXPECT_EQ(section->check(), Check{});

    // A test that outlives its section writes nothing.
    auto orphan = section->testConnection();
    // The 0.5 second delay is still in force, so the section is destroyed while its task waits for
    // the answer. Running the task to its end shows that it can finish without the section.
    section.reset();
    runTask(std::move(orphan));
}

TEST_F(AskAISettingsRemote, TheKeyFieldWaitsForTheStoredKeyAndSavesAfterAPause)
{
    // Until the stored key has been read the field ignores input, so text typed too early neither
    // shows up nor replaces the stored key.
    section->setApiKey(QStringLiteral("typed too early"));
    EXPECT_EQ(section->apiKey(), QString());
    section->start();
    ASSERT_TRUE(waitUntil([&] { return section->keyLoaded(); }));
    EXPECT_EQ(section->apiKey(), "remote-secret");

    const int revision = screen->keyRevision();
    // Both edits fall into one 50 ms pause, so only "new" is written: one write, and the revision
    // goes up by one.
    section->setApiKey(QStringLiteral("n"));
    section->setApiKey(QStringLiteral("new"));
    ASSERT_TRUE(waitUntil([&] { return screen->keyRevision() == revision + 1; }));
    EXPECT_EQ(keyring.stored, "new");
    EXPECT_EQ(keyring.writes, 1);
    EXPECT_FALSE(section->keyStoreWarning());

    // Clearing the field deletes the stored key instead of storing an empty one, so the keyring
    // ends up with no value.
    section->setApiKey(QString());
    ASSERT_TRUE(waitUntil([&] { return screen->keyRevision() == revision + 2; }));
    EXPECT_EQ(keyring.stored, std::nullopt);

    keyring.refuses = true;
    section->setApiKey(QStringLiteral("lost"));
    ASSERT_TRUE(waitUntil([&] { return section->keyStoreWarning().has_value(); }));
    // The revision rises even though the keyring refused the key. The warning, not the revision,
    // tells that the save failed.
    EXPECT_EQ(screen->keyRevision(), revision + 3);
}

TEST_F(AskAISettingsRemote, TestStoresAFreshKeyFirstAndUsesIt)
{
    keyring.stored.reset();
    section->start();
    ASSERT_TRUE(waitUntil([&] { return section->keyLoaded(); }));
    section->setApiKey(QStringLiteral("remote-secret"));
    // Runs at once, without waiting for the save pause. With the key still unsaved the server
    // would refuse the request, so the test has to store it first.
    test();
    EXPECT_EQ(keyring.stored, "remote-secret");
    EXPECT_EQ(section->check(), Check::connected(3));
}

TEST_F(AskAISettingsRemote, ClearTextHintNamesTheClipboardWhenAPromptReadsIt)
{
    setAddress(QStringLiteral("192.168.1.20"));
    const QString plain = *section->insecureHint();
    EXPECT_FALSE(plain.contains("clipboard"));
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.defaultSystemPrompt = "Explain {clipboard}"; });
    // The clipboard sentence is added after the plain hint and does not replace it. With the local
    // server selected below there is no hint at all.
    EXPECT_TRUE(section->insecureHint()->startsWith(plain));
    EXPECT_TRUE(section->insecureHint()->contains("clipboard travels unencrypted"));
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.serverMode = AskAIServerMode::thisMac; });
    EXPECT_FALSE(section->insecureHint());
}

// A load superseded by a newer key never writes, even when it fails last.
TEST(AskAIScreenLoads, OnlyTheNewestLoadWrites)
{
    AskAIControllerFixture fixture{1};
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.enabled = true; });
    fixture.startController();
    QList<AskAIEndpoint> asked;
    AskAIScreenVM::Seams seams;
    seams.listModels = [&](AskAIEndpoint endpoint) -> QCoro::Task<QList<ModelDTO>> {
        asked << endpoint;
        // Taken before the sleep, because asked grows when the second load starts. The first load
        // sleeps 300 ms and then throws; the second returns "fresh" after 10 ms.
        const int index = int(asked.size());
        co_await QCoro::sleepFor(std::chrono::milliseconds(index == 1 ? 300 : 10));
        if (index == 1)
            throw std::runtime_error("late failure");
        ModelDTO dto;
        dto.id = "fresh";
        co_return QList<ModelDTO>{dto};
    };
    AskAIScreenVM screen(*fixture.services, *fixture.controller, nullptr, std::move(seams));
    screen.start();
    // The change of server state starts the second load while the first is still asleep.
    fixture.services->setServerState(ServerProcess::State::running(42));
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 2 && !screen.isLoading(); }));
    EXPECT_EQ(screen.models(), QStringList{"fresh"});
    // Waits 400 ms, past the first load's 300, so its failure has happened by the time the list is
    // checked again. It must neither empty the list nor mark the models as unavailable.
    runTask(QCoro::sleepFor(std::chrono::milliseconds(400)));
    EXPECT_EQ(screen.models(), QStringList{"fresh"});
    EXPECT_FALSE(screen.modelsUnavailable());
}

TEST(AskAIScreenModes, VoiceWithoutTheMicrophoneOpensTheGuide)
{
    AskAIControllerFixture fixture{1};
    fixture.startController();
    AskAIScreenVM::MicrophoneState mic = AskAIScreenVM::MicrophoneState::denied;
    AskAIScreenVM::Seams seams;
    // Captures mic by reference, so the later change to authorized is what refreshMicrophone()
    // reads.
    seams.readMicrophone = [&] { return mic; };
    FakeTalkAI talk;
    AskAIScreenVM screen(*fixture.services, *fixture.controller, &talk, std::move(seams));

    screen.setVoiceEnabled(true);
    // The wish for voice mode is stored although the microphone is denied; the guide opens in
    // addition and does not block the setting.
    EXPECT_TRUE(fixture.store.prefs().talk.enabled);
    EXPECT_TRUE(screen.showsMicrophoneGuide());
    screen.setShowsMicrophoneGuide(false);
    screen.setVoiceEnabled(false);
    EXPECT_FALSE(screen.showsMicrophoneGuide());
    mic = AskAIScreenVM::MicrophoneState::authorized;
    screen.refreshMicrophone();
    screen.setVoiceEnabled(true);
    EXPECT_FALSE(screen.showsMicrophoneGuide());

    screen.setTextEnabled(true);
    ASSERT_TRUE(fixture.hotKey->held);
    // While a new shortcut is being recorded the current one is released, and it is taken again
    // afterwards. The talk side must see exactly one suspension and one resumption, in that order.
    screen.setHotKeyRecording(true);
    EXPECT_FALSE(fixture.hotKey->held);
    screen.setHotKeyRecording(false);
    EXPECT_TRUE(fixture.hotKey->held);
    EXPECT_EQ(talk.appliedWhileSuspended, (QList<bool>{true, false}));
    EXPECT_FALSE(talk.isHotKeySuspended());
}

}
