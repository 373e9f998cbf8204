// Endpoint and storage changes of AppServices, end to end: the real supervisor
// runs the development server from a temporary base path.
#include "AppView/ServerTestRig.h"

#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/VORNClient.h"

#include <QDir>
#include <QJsonArray>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cerrno>

using namespace std::chrono_literals;

namespace {

using Supervised = ServerTestRig;
using Kind = ServerTestRig::Kind;
// The rig's function is static, so its address is an ordinary function pointer and can be called
// without a rig.
const auto at = &ServerTestRig::at;

// Checks only that a TCP connection is accepted, not that HTTP is answered. It blocks for up to
// one second.
bool answersOn(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    return socket.waitForConnected(1000);
}

}

TEST(AppServicesEndpoint, ARunningServerComesBackOnTheNewPortEvenWhenItDidNotSaveIt)
{
    Supervised s;
    s.startAndWait();
    const int newPort = freeLoopbackPort();

    // Nothing told the server about the new port: the file still holds the old one.
    bool busySeen = false;
    // The signal also reports false when the work ends, so the flag gathers the values with |= and
    // keeps an earlier true. The connection has to exist before the change starts.
    QObject::connect(&s.services.lifecycle(), &ServerLifecycle::busyChanged, [&](bool busy) { busySeen |= busy; });
    runTask(s.services.applyServerEndpoint(std::nullopt, newPort));
    EXPECT_TRUE(busySeen) << "the change ran through the lifecycle queue";
    // The task's end is not taken as proof that the server is up, so the state is awaited. The
    // test stops here on failure, because the checks below talk to a running server.
    ASSERT_TRUE(waitUntil([&] { return s.server.state().kind == Kind::running; }, 30s));
    EXPECT_EQ(s.server.port(), newPort);
    EXPECT_TRUE(answersOn(newPort));
    // The new port has to agree in every place that holds it: the supervisor, the open socket, the
    // settings file, the app's config and the client.
    EXPECT_EQ(at(s.settings(s.base), "server", "port"), newPort);
    EXPECT_EQ(s.services.config().port, newPort);
    EXPECT_EQ(s.services.client().port(), newPort);
    // This goes through the app's own client, so it fails if the client still points at the old
    // port, and the answer is what the server itself believes.
    const GlobalSettingsDTO shown = runTask(s.services.client().getGlobalSettings());
    EXPECT_EQ(shown.server.port, newPort);
}

TEST(AppServicesEndpoint, AStoppedServerGetsTheEndpointWrittenAndStaysStopped)
{
    Supervised s;
    const int newPort = freeLoopbackPort();
    // Both values are given here. In the later calls std::nullopt for the port means that it stays
    // as it is.
    runTask(s.services.applyServerEndpoint(QStringLiteral("localhost"), newPort));
    EXPECT_EQ(s.server.state().kind, Kind::stopped);
    EXPECT_EQ(at(s.settings(s.base), "server", "port"), newPort);
    EXPECT_EQ(at(s.settings(s.base), "server", "host"), "localhost");
    EXPECT_EQ(s.services.config().bindAddress, "localhost");
    EXPECT_EQ(s.server.port(), newPort);

    // Every interface without an API key: refused before anything is written.
    EXPECT_THROW(runTask(s.services.applyServerEndpoint(QStringLiteral("0.0.0.0"), std::nullopt)), VornError);
    // The host from the earlier call is still in the file, which shows the refusal came before the
    // write.
    EXPECT_EQ(at(s.settings(s.base), "server", "host"), "localhost");
    // Setting a key on a copy of the config and handing it back is the only thing that changes
    // between the refused call and the accepted one, so the key is what decides.
    AppConfig keyed = s.services.config();
    keyed.apiKey = QStringLiteral("a-key-of-ours");
    s.services.setConfig(keyed);
    runTask(s.services.applyServerEndpoint(QStringLiteral("0.0.0.0"), std::nullopt));
    EXPECT_EQ(at(s.settings(s.base), "server", "host"), "0.0.0.0");
}

namespace {

// One row for each way the folder can travel: a plain rename, or a copy after the rename fails.
struct MoveCase {
    const char* name;
    bool crossDevice;
};

class AppServicesBasePathMove : public testing::TestWithParam<MoveCase> {};

}

TEST_P(AppServicesBasePathMove, MovesTheFolderRecordsItRewritesPathsAndRestartsThere)
{
    Supervised s;
    if (GetParam().crossDevice) {
        // Replaced before the move begins, so the rename fails with EXDEV and the folder has to be
        // copied. The expectations below are the same for both cases.
        s.services.renameFolder = [](const QByteArray&, const QByteArray&) {
            errno = EXDEV;
            return -1;
        };
    }
    s.startAndWait();
    const QString oldBase = s.base;
    const QString newBase = s.home.file(QStringLiteral("moved/vorn"));
    // The PID is optional and may be read only once the server runs. It is kept to prove later
    // that a new process took over.
    const qint32 oldPid = *s.server.childPID();

    // The base is passed with a trailing slash, and the checks below expect it without one.
    // "/extra" lies outside the base and must come through unchanged.
    runTask(s.services.applyStorageChanges(newBase + QStringLiteral("/"), std::nullopt,
                                           QStringList{newBase + QStringLiteral("/models"), QStringLiteral("/extra")},
                                           std::nullopt, std::nullopt),
            60s);
    ASSERT_TRUE(waitUntil([&] { return s.server.state().kind == Kind::running; }, 30s));
    EXPECT_NE(*s.server.childPID(), oldPid);
    EXPECT_EQ(s.server.basePath(), newBase);
    EXPECT_FALSE(QFileInfo::exists(oldBase));
    EXPECT_TRUE(QFileInfo::exists(newBase + QStringLiteral("/models/m1/config.json")));
    // The new base is recorded in two places, the pointer file, with a closing newline, and this
    // process's environment.
    EXPECT_EQ(TestFiles::readText(AppConfig::appSupportURL() + QStringLiteral("/base-path")), newBase.toUtf8() + "\n");
    EXPECT_EQ(qEnvironmentVariable("VORN_BASE_PATH"), newBase);
    EXPECT_EQ(s.services.config().basePath, newBase);
    EXPECT_EQ(s.services.config().effectiveModelDirs(), (QStringList{newBase + QStringLiteral("/models"), "/extra"}));
    const QJsonObject settings = s.settings(newBase);
    EXPECT_EQ(at(settings, "model", "model_dirs").toArray(), (QJsonArray{newBase + QStringLiteral("/models"), "/extra"}));
    // The cache and log folders were not among the arguments. They follow because paths under the
    // old base are rewritten in the settings file.
    EXPECT_EQ(at(settings, "cache", "ssd_cache_dir"), newBase + QStringLiteral("/cache"));
    EXPECT_EQ(at(settings, "logging", "log_dir"), newBase + QStringLiteral("/logs"));
    const GlobalSettingsDTO shown = runTask(s.services.client().getGlobalSettings());
    EXPECT_EQ(shown.basePath, newBase) << "the restarted server runs on the new base";
}

// The last argument names each case after its row. GoogleTest accepts only letters, digits and
// underscores in such names, so the row names have no spaces.
INSTANTIATE_TEST_SUITE_P(Devices, AppServicesBasePathMove,
                         testing::Values(MoveCase{"SameDevice", false}, MoveCase{"CrossDevice", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppServicesStorage, RefusalsLeaveTheServerAndTheFilesAsTheyWere)
{
    Supervised s;
    s.startAndWait();
    const qint32 pid = *s.server.childPID();
    // Returns the text of the refusal, or an empty string when the call went through, so an
    // unexpected success fails the comparison. Each call also carries a free port, which must not
    // rescue a refused storage change.
    const auto messageOf = [&](std::optional<QString> base, std::optional<QStringList> dirs) {
        try {
            runTask(s.services.applyStorageChanges(base, std::nullopt, dirs, freeLoopbackPort(), std::nullopt));
        } catch (const VornError& error) {
            return error.description();
        }
        return QString();
    };

    // The same base and directories, spelt otherwise, with a new port.
    EXPECT_EQ(messageOf(s.base + QStringLiteral("/."), QStringList{" " + s.base + "/models/", ""}), "Base path is unchanged.");
    EXPECT_EQ(s.server.state().kind, Kind::running);
    EXPECT_EQ(*s.server.childPID(), pid);

    // A destination with six entries: counted, four named, the rest elided. The server stays stopped.
    const QString full = s.home.file(QStringLiteral("full"));
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        TestFiles::writeText(full + QLatin1Char('/') + QLatin1String(name), "x");
    EXPECT_EQ(messageOf(full, std::nullopt),
              full + " (6 items: a, b, c, d, …) already exists and isn't empty. Pick an unused folder.");
    EXPECT_TRUE(QFileInfo::exists(s.base + QStringLiteral("/models/m1/config.json")));
    EXPECT_EQ(s.services.config().basePath, s.base);
    // Unlike the first refusal, this one comes after the server was stopped for the move, and
    // nothing starts it again.
    EXPECT_EQ(s.server.state().kind, Kind::stopped);
    EXPECT_FALSE(QFileInfo::exists(AppConfig::appSupportURL() + QStringLiteral("/base-path")));
}

TEST(AppServicesStorage, AMoveToTheDefaultFolderForgetsThePointerAndAMissingBaseIsCreated)
{
    Supervised s;
    // With the old folder gone there is nothing to move, so the change has to create the new base
    // itself.
    QDir(s.base).removeRecursively();
    // Records a base first, so that there is something to forget. Otherwise the two absence checks
    // below would hold even if the change cleared nothing.
    AppConfig::persistBasePath(s.base);
    const QString defaultBase = QDir::home().filePath(QStringLiteral(".vorn"));
    runTask(s.services.applyStorageChanges(QStringLiteral("~/.vorn"), std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt),
            60s);
    EXPECT_TRUE(QFileInfo(defaultBase).isDir());
    EXPECT_FALSE(QFileInfo::exists(AppConfig::appSupportURL() + QStringLiteral("/base-path")));
    EXPECT_FALSE(qEnvironmentVariableIsSet("VORN_BASE_PATH"));
    EXPECT_EQ(s.services.config().basePath, defaultBase);
    // A storage change starts the server even when it was stopped.
    ASSERT_TRUE(waitUntil([&] { return s.server.state().kind == Kind::running; }, 30s));
}
