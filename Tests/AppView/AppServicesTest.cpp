// The service container: fields that signal only on a real change, the mirror
// of a real supervised server, the shared cookie jar and the one lifecycle
// queue that keeps server operations from overlapping.
#include "Support/DevServer.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "AppView/AppServices.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/VORNClient.h"

#include <QCoroTimer>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Counts the emissions of one argument-less signal.
class SignalCount {
public:
    template<typename Object>
    SignalCount(Object* object, void (Object::*signal)())
    {
        // m_context is the receiver, so the connection goes away with the counter and the lambda
        // can't run on a destroyed object.
        QObject::connect(object, signal, &m_context, [this] { ++m_count; });
    }
    int count() const { return m_count; }

private:
    QObject m_context;
    int m_count = 0;
};

// The modelDirs row of fieldCases() repeats this one directory and adds a second, so its
// assignment is a real change from this base.
AppConfig baseConfig()
{
    AppConfig config;
    config.basePath = QStringLiteral("/tmp/base");
    config.modelDir = QStringLiteral("/tmp/base/models");
    config.modelDirs = {config.modelDir};
    return config;
}

// Both assignments must change the value, since the test expects exactly one more signal after
// each.
struct FieldCase {
    const char* name;
    std::function<void(AppServices&)> assignFirst;   // a value that differs from the initial one
    std::function<void(AppServices&)> assignSecond;  // another, different again
    void (AppServices::*signal)();
};

// The table is built once and its lambdas capture nothing, so a row can be applied to whichever
// container is passed in. Each config row copies the current config before changing one field. The
// second assignment therefore keeps the first one's change: port 9001 stays when the API key
// becomes "k".
const std::vector<FieldCase>& fieldCases()
{
    static const std::vector<FieldCase> cases {
        {"modelDetailID", [](AppServices& s) { s.setModelDetailID(QStringLiteral("m1")); },
         [](AppServices& s) { s.setModelDetailID(std::nullopt); }, &AppServices::modelDetailIDChanged},
        {"modelDetailPage", [](AppServices& s) { s.setModelDetailPage(ModelSettingsPage::memory); },
         [](AppServices& s) { s.setModelDetailPage(ModelSettingsPage::advanced); }, &AppServices::modelDetailPageChanged},
        {"askAIPage", [](AppServices& s) { s.setAskAIPage(AskAIPage::presets); },
         [](AppServices& s) { s.setAskAIPage(AskAIPage::voiceAdvanced); }, &AppServices::askAIPageChanged},
        {"requestedSection", [](AppServices& s) { s.setRequestedSection(AppSection::models); },
         [](AppServices& s) { s.setRequestedSection(AppSection::server); }, &AppServices::requestedSectionChanged},
        {"requestedServerAnchor", [](AppServices& s) { s.setRequestedServerAnchor(ServerAnchor::usageHistory); },
         [](AppServices& s) { s.setRequestedServerAnchor(ServerAnchor::defaultProfile); },
         &AppServices::requestedServerAnchorChanged},
        {"serverState", [](AppServices& s) { s.setServerState(ServerProcess::State::running(42)); },
         [](AppServices& s) { s.setServerState(ServerProcess::State::running(43)); }, &AppServices::serverStateChanged},
        {"config.port", [](AppServices& s) { AppConfig c = s.config(); c.port = 9001; s.setConfig(c); },
         [](AppServices& s) { AppConfig c = s.config(); c.apiKey = QStringLiteral("k"); s.setConfig(c); },
         &AppServices::configChanged},
        {"config.modelDirs", [](AppServices& s) { AppConfig c = s.config(); c.modelDirs = {QStringLiteral("/tmp/base/models"), QStringLiteral("/m2")}; s.setConfig(c); },
         [](AppServices& s) { AppConfig c = s.config(); c.hfEndpoint = QStringLiteral("https://h"); s.setConfig(c); },
         &AppServices::configChanged},
    };
    return cases;
}

// Every signal of the container, so a test sees which ones fired.
struct AllSignals {
    explicit AllSignals(AppServices& services)
    {
        std::vector<void (AppServices::*)()> seen;
        for (const FieldCase& field : fieldCases()) {
            // Two rows share configChanged. Connecting it twice would count one emission as two
            // and spoil total(), so the eight rows give seven counters.
            if (std::find(seen.begin(), seen.end(), field.signal) != seen.end())
                continue;
            seen.push_back(field.signal);
            spies.push_back(std::make_unique<SignalCount>(&services, field.signal));
        }
    }
    int total() const
    {
        int sum = 0;
        for (const auto& spy : spies)
            sum += spy->count();
        return sum;
    }
    // Held by pointer because each counter's connection captures its address, which must not move
    // when the vector grows.
    std::vector<std::unique_ptr<SignalCount>> spies;
};

}

TEST(AppServices, EachFieldSignalsOnlyWhenItsValueReallyChanges)
{
    for (const FieldCase& field : fieldCases()) {
        SCOPED_TRACE(field.name);
        // A new container per row, so the first assignment is compared with the initial value and
        // not with what an earlier row left.
        AppServices services(baseConfig(), nullptr);
        SignalCount own(&services, field.signal);
        AllSignals all(services);

        field.assignFirst(services);
        EXPECT_EQ(own.count(), 1);
        field.assignFirst(services);  // the same value again: stored silently
        EXPECT_EQ(own.count(), 1);
        field.assignSecond(services);
        EXPECT_EQ(own.count(), 2);
        // own and all both listen to this field's signal, so its two emissions already make up the
        // whole total. A third would come from elsewhere.
        EXPECT_EQ(all.total(), 2) << "another field signalled";
    }
}

TEST(AppServices, StartsWithNothingRequestedAndTheClientOnTheConfiguredEndpoint)
{
    AppConfig config = baseConfig();
    // A wildcard address and a second one: the config keeps the text as given, while the client is
    // expected on loopback, 127.0.0.1.
    config.bindAddress = QStringLiteral("0.0.0.0, 10.0.0.2");
    config.port = 8123;
    config.apiKey = QStringLiteral("key");
    AppServices services(config, nullptr);
    EXPECT_EQ(services.config(), config);
    EXPECT_EQ(services.serverState(), ServerProcess::State::stopped());
    EXPECT_FALSE(services.requestedSection() || services.requestedServerAnchor() || services.modelDetailID()
                 || services.modelDetailPage() || services.askAIPage());
    EXPECT_EQ(services.client().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(services.client().port(), 8123);
    EXPECT_EQ(services.client().apiKey(), QStringLiteral("key"));
    EXPECT_NE(services.askAI(), nullptr) << "the standard factories build the Ask AI controller";
}

TEST(AppServices, MirrorsTheBoundServerAndFollowsItsEndpoint)
{
    TempHome home;
    const QString base = home.file(QStringLiteral("base"));
    const int port = freeLoopbackPort();
    QTcpServer holder;  // makes start() fail at once, without a child
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, static_cast<quint16>(port)));
    ServerProcess first(PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)), QStringLiteral("127.0.0.1"), port, base);
    ServerProcess second(PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)), QStringLiteral("127.0.0.1"), port, base);
    ServerProcess::Timing timing;
    timing.healthTimeout = 0.5;
    first.setTiming(timing);
    second.setTiming(timing);

    AppConfig config = baseConfig();
    config.apiKey = QStringLiteral("key");
    AppServices services(config, &first);
    EXPECT_EQ(services.server(), &first);
    EXPECT_EQ(services.lifecycle().server(), &first);

    // A state change of the bound server whose port moved: state, config and client follow.
    first.reconfigure(QStringLiteral("localhost"), port, std::nullopt);
    // The counters are attached after reconfigure(), so they count what start() brings about.
    SignalCount configSpy(&services, &AppServices::configChanged);
    SignalCount stateSpy(&services, &AppServices::serverStateChanged);
    first.start();
    // Read straight after start() with no event loop in between: the held port makes the failure
    // immediate, and the mirror must follow within the same call.
    EXPECT_EQ(services.serverState().kind, ServerProcess::State::Kind::failed);
    EXPECT_EQ(stateSpy.count(), 1);
    EXPECT_EQ(services.config().bindAddress, QStringLiteral("localhost"));
    EXPECT_EQ(configSpy.count(), 1);
    // The config takes over the server's "localhost" while the client still goes to 127.0.0.1. The
    // API key set in the config must survive the update.
    EXPECT_EQ(services.client().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(services.client().apiKey(), QStringLiteral("key"));

    // Rebinding: only the new server is mirrored; binding none keeps the last state.
    services.bind(&second);
    // Binding copies the new server's state at once: the mirror goes from failed back to stopped
    // without the second server doing anything.
    EXPECT_EQ(services.serverState(), ServerProcess::State::stopped());
    // Created after bind(), whose own state change would otherwise be counted.
    AllSignals all(services);
    first.reconfigure(std::nullopt, port, std::nullopt);
    first.start();
    EXPECT_EQ(all.total(), 0) << "a server no longer bound was mirrored";
    services.bind(nullptr);
    // The port is still held, so this start can't succeed. With nothing bound, the mirror must
    // stay at stopped.
    second.start();
    EXPECT_EQ(services.serverState(), ServerProcess::State::stopped());
    EXPECT_EQ(services.lifecycle().server(), nullptr);
}

TEST(AppServices, TheClientsLoginCookieLandsInTheSharedJar)
{
    DevServer server({.apiKey = QStringLiteral("secret-key")});
    AppConfig config = baseConfig();
    config.port = server.port();
    config.apiKey = QStringLiteral("secret-key");
    AppServices services(config, nullptr);
    EXPECT_TRUE(services.cookieJar().cookiesForUrl(server.baseUrl()).isEmpty());
    EXPECT_EQ(services.network().cookieJar(), &services.cookieJar());

    (void)runTask(services.client().listModels());
    // Asked for under an admin path, not the one the client called, so the cookie must be valid
    // across the server's paths.
    EXPECT_FALSE(services.cookieJar().cookiesForUrl(server.url(QStringLiteral("/admin/api/stats"))).isEmpty());
}

namespace {

// Records the order in which queued operations run and the busy changes.
struct QueueProbe {
    explicit QueueProbe(ServerLifecycle& queue)
    {
        QObject::connect(&queue, &ServerLifecycle::busyChanged, &context, [this](bool on) { busy << on; });
    }
    // The coroutine reads this, name and fail through the closure, so the returned function must
    // stay alive until the coroutine ends, and the probe as well.
    std::function<QCoro::Task<>()> step(const QString& name, bool fail = false)
    {
        return [this, name, fail]() -> QCoro::Task<> {
            events << name + QStringLiteral(" begins");
            // The suspension lets the event loop run something else. If operations could overlap,
            // "B begins" would show up before "A ends".
            co_await QCoro::sleepFor(20ms);
            events << name + QStringLiteral(" ends");
            // Thrown after the end is recorded, so a failing step still leaves both of its events.
            if (fail)
                throw VornError(name + QStringLiteral(" failed"));
        };
    }
    QObject context;
    QStringList events;
    QList<bool> busy;
};

}

TEST(ServerLifecycle, OperationsRunOneAfterAnotherInTheOrderAskedAndAnErrorFreesTheTurn)
{
    ServerLifecycle queue;
    QueueProbe probe(queue);
    EXPECT_FALSE(queue.isBusy());

    QStringList errors;
    // The task is taken by value and so lives in this coroutine's frame. Errors are caught here,
    // which keeps a failure of one operation from ending the test and records the order in which
    // they arrive.
    const auto collect = [&](QCoro::Task<> task) -> QCoro::Task<> {
        try {
            co_await task;
        } catch (const VornError& error) {
            errors << error.description();
        }
    };
    auto a = collect(queue.run(probe.step(QStringLiteral("A"), true)));
    EXPECT_TRUE(queue.isBusy()) << "busy from the moment an operation is asked for";
    auto b = collect(queue.run(probe.step(QStringLiteral("B"))));
    // It sits between B and D to show that a refusal, like A's failure, passes the turn on.
    auto c = collect(queue.stop());  // no server: refused in its turn
    auto d = collect(queue.run(probe.step(QStringLiteral("D"))));
    ASSERT_TRUE(waitUntil([&] { return !queue.isBusy(); }));

    EXPECT_EQ(probe.events, (QStringList {"A begins", "A ends", "B begins", "B ends", "D begins", "D ends"}));
    // A's error comes first because the refusal waits for its turn behind A and B.
    EXPECT_EQ(errors, (QStringList {"A failed", "Managed server is unavailable."}));
    // A drop to idle between two operations, or after A's failure, would add further false and
    // true entries.
    EXPECT_EQ(probe.busy, (QList<bool> {true, false})) << "busy once for the whole run of operations";
}

TEST(ServerLifecycle, WithoutAServerStartStopAndRestartAreRefused)
{
    ServerLifecycle queue;
    EXPECT_THROW(runTask(queue.start()), ServerLifecycle::NoServerError);
    EXPECT_THROW(runTask(queue.stop()), ServerLifecycle::NoServerError);
    EXPECT_THROW(runTask(queue.restart()), ServerLifecycle::NoServerError);
    // A refused operation must also give its turn back, or the queue would stay busy for good.
    EXPECT_FALSE(queue.isBusy());
}

TEST(ServerLifecycle, AStartAskedForDuringAStopWaitsForItOnTheRealServer)
{
    TempHome home;
    const QString base = home.file(QStringLiteral("base"));
    const int port = freeLoopbackPort();
    ServerProcess server(PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)), QStringLiteral("127.0.0.1"), port, base);
    ServerLifecycle queue;
    queue.setServer(&server);
    ASSERT_EQ(runTask(queue.start()).kind, ServerProcess::StartResult::Kind::started);
    // The start result can arrive before the server is healthy, so the running state is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return server.state().kind == ServerProcess::State::Kind::running; }, 30s));
    // Kept to prove later that the second start made a new child process.
    const std::optional<qint32> first = server.childPID();

    // Two surfaces at once: the tray stops, the control socket starts.
    // The lambdas outlive their coroutines, which refer to their captures.
    QStringList seen;
    const auto stopThen = [&]() -> QCoro::Task<> {
        auto stop = queue.stop();
        co_await stop;
        // Read as soon as the stop completes, with the start already queued. Any name but
        // "stopped" would mean the start had cut in.
        seen << server.state().name();
    };
    const auto startThen = [&]() -> QCoro::Task<> {
        auto start = queue.start();
        const ServerProcess::StartResult result = co_await start;
        seen << (result.kind == ServerProcess::StartResult::Kind::started ? QStringLiteral("started")
                                                                          : QStringLiteral("not started"));
    };
    // The order of these two calls matters: a QCoro task runs at once up to its first suspension,
    // so the stop is queued ahead of the start.
    auto stopping = stopThen();
    auto starting = startThen();
    // Each coroutine adds one entry as its last step, so two entries mean both have finished.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }, 30s));
    EXPECT_EQ(seen, (QStringList {"stopped", "started"})) << "the start ran into the stop";
    EXPECT_NE(server.childPID(), first);
    // Ends the child process before the server object and its temporary home go out of scope.
    runTask(queue.stop());
}
