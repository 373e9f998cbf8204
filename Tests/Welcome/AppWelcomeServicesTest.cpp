/*
 * Real server processes are started through the wizard's services to check which side ends them.
 * The shared helper adopts a saved configuration, then creates, binds and starts a server that the
 * services still own. The tests then hand the server over, reap it or discard it, and confirm the
 * outcome by asking the system about the process id.
 */
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "AppView/AppServices.h"
#include "Net/VORNClient.h"
#include "Welcome/AppWelcomeServices.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// Signal 0 delivers nothing and only asks whether the process can be signalled. The pid > 0 guard
// matters because kill treats zero and negative numbers as process groups. A child that has ended
// but was not waited for still counts as existing.
bool exists(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// Declaration order matters: the temporary home comes before the configuration defaults, and app
// before the services built on it.
struct WizardServices : ::testing::Test {
    TempHome home;
    AppServices app {AppConfig::defaults(), nullptr};
    AppWelcomeServices services {app, [] { return PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)); }};

    ServerProcess* startOne()
    {
        AppConfig config = app.config();
        config.basePath = home.file(QStringLiteral("base"));
        config.port = freeLoopbackPort();
        config.save();
        services.adoptConfig(config);
        ServerProcess* server = services.createServer(config);
        services.bind(server);
        runTask(services.start(server));
        return server;
    }
};

}

TEST_F(WizardServices, TheClientFollowsTheAdoptedConfigurationAndStartsGoThroughTheLifecycle)
{
    ServerProcess* server = startOne();
    EXPECT_EQ(app.server(), server);
    EXPECT_EQ(app.lifecycle().server(), server);
    EXPECT_EQ(app.client().port(), app.config().port);
    EXPECT_EQ(app.client().host(), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(server->childPID().has_value());

    // Handed over: no longer the wizard's to reap.
    std::unique_ptr<ServerProcess> taken = services.release(server);
    EXPECT_EQ(taken.get(), server);
    AppWelcomeServices::reapAllOwned();
    EXPECT_TRUE(exists(*server->childPID()));
    runTask(taken->stop(2s));
}

TEST_F(WizardServices, ServersNotHandedOverAreReapedAtExitAndWhenDiscarded)
{
    ServerProcess* first = startOne();
    ASSERT_TRUE(first->childPID().has_value());
    // Copied beforehand, so the later check needs nothing from the server object.
    const qint64 firstPid = *first->childPID();
    // What the exit hook runs when a signal ends the process mid-start.
    AppWelcomeServices::reapAllOwned();
    EXPECT_TRUE(waitUntil([&] { return !exists(firstPid); }, 5s)) << "the server outlived the reaping";

    ServerProcess* second = startOne();
    ASSERT_TRUE(second->childPID().has_value());
    const qint64 secondPid = *second->childPID();
    runTask(services.discard(second));
    EXPECT_EQ(app.server(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !exists(secondPid); }, 5s));
    EXPECT_EQ(services.release(second), nullptr) << "a discarded server is still held";
}
