// Endpoint and storage changes of AppServices, end to end: the real supervisor
// runs the development server from a temporary base path.
#include "AppView/ServerTestRig.h"

#include "Config/JsonText.h"
#include "Config/ShellEnvWriter.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/VORNClient.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cerrno>

using namespace std::chrono_literals;

namespace {

using Supervised = ServerTestRig;
using Kind = ServerTestRig::Kind;
// A pointer to the rig's static lookup, so the tests can read one value by section and key, as in
// at(settings, "server", "port").
const auto at = &ServerTestRig::at;

// Opens a TCP connection on IPv4 loopback and waits up to a second for it. No request is sent, so
// true means that something listens on the port, not which program it is.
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
    // Picked while the server already holds its own port, so a free port cannot be the one in use.
    const int newPort = freeLoopbackPort();

    // Nothing told the server about the new port: the file still holds the old one.
    bool busySeen = false;
    // Connected before the call, because busy can rise and fall while the task runs. The |= keeps
    // a true once it was seen, where a plain assignment would end on the last false.
    QObject::connect(&s.services.lifecycle(), &ServerLifecycle::busyChanged, [&](bool busy) { busySeen |= busy; });
    runTask(s.services.applyServerEndpoint(std::nullopt, newPort));
    EXPECT_TRUE(busySeen) << "the change ran through the lifecycle queue";
    // The finished task is not taken as proof of a running server, so the state is polled. ASSERT
    // ends the test here because the checks below need a server that answers.
    ASSERT_TRUE(waitUntil([&] { return s.server.state().kind == Kind::running; }, 30s));
    EXPECT_EQ(s.server.port(), newPort);
    EXPECT_TRUE(answersOn(newPort));
    // The port has to agree in the supervisor, the listening socket, the settings file, the app's
    // config and the client. The last read goes through the client to the new port, so it shows
    // what the server itself uses.
    EXPECT_EQ(at(s.settings(s.base), "server", "port"), newPort);
    EXPECT_EQ(s.services.config().port, newPort);
    EXPECT_EQ(s.services.client().port(), newPort);
    const GlobalSettingsDTO shown = runTask(s.services.client().getGlobalSettings());
    EXPECT_EQ(shown.server.port, newPort);
}

TEST(AppServicesEndpoint, AStoppedServerGetsTheEndpointWrittenAndStaysStopped)
{
    Supervised s;
    const int newPort = freeLoopbackPort();
    runTask(s.services.applyServerEndpoint(QStringLiteral("localhost"), newPort));
    EXPECT_EQ(s.server.state().kind, Kind::stopped);
    EXPECT_EQ(at(s.settings(s.base), "server", "port"), newPort);
    EXPECT_EQ(at(s.settings(s.base), "server", "host"), "localhost");
    EXPECT_EQ(s.services.config().bindAddress, "localhost");
    EXPECT_EQ(s.server.port(), newPort);

    // Every interface without an API key: refused before anything is written.
    EXPECT_THROW(runTask(s.services.applyServerEndpoint(QStringLiteral("0.0.0.0"), std::nullopt)), VornError);
    // The host is still the one from the first call, so a refused call that had written its value
    // first would show up here.
    EXPECT_EQ(at(s.settings(s.base), "server", "host"), "localhost");
    AppConfig keyed = s.services.config();
    keyed.apiKey = QStringLiteral("a-key-of-ours");
    // The key is the one thing that differs between the refused call and the next, so the refusal
    // is shown to depend on it.
    s.services.setConfig(keyed);
    runTask(s.services.applyServerEndpoint(QStringLiteral("0.0.0.0"), std::nullopt));
    EXPECT_EQ(at(s.settings(s.base), "server", "host"), "0.0.0.0");
}

namespace {

// The name becomes the suffix of the test's name, so gtest needs it to be unique and made of
// letters, digits or underscores.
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
        // Fails the way rename does between two file systems: -1 with errno set to EXDEV. The move
        // must then reach the same end state without a rename, which is why both cases share every
        // expectation below.
        s.services.renameFolder = [](const QByteArray&, const QByteArray&) {
            errno = EXDEV;
            return -1;
        };
    }
    s.startAndWait();
    const QString oldBase = s.base;
    const QString newBase = s.home.file(QStringLiteral("moved/vorn"));
    // Dereferenced without a check, which relies on startAndWait having left a child process.
    const qint32 oldPid = *s.server.childPID();

    // The trailing slash must be gone from every place the new base is recorded. Of the two model
    // directories one lies inside the new base and one outside it, and both must be kept in this
    // order.
    runTask(s.services.applyStorageChanges(newBase + QStringLiteral("/"), std::nullopt,
                                           QStringList{newBase + QStringLiteral("/models"), QStringLiteral("/extra")},
                                           std::nullopt, std::nullopt),
            60s);
    ASSERT_TRUE(waitUntil([&] { return s.server.state().kind == Kind::running; }, 30s));
    // A different process id shows that the server was replaced; the running state alone would
    // also fit one that had not stopped.
    EXPECT_NE(*s.server.childPID(), oldPid);
    EXPECT_EQ(s.server.basePath(), newBase);
    EXPECT_FALSE(QFileInfo::exists(oldBase));
    EXPECT_TRUE(QFileInfo::exists(newBase + QStringLiteral("/models/m1/config.json")));
    // The pointer file holds the path and a single newline, so the comparison covers the exact
    // bytes.
    EXPECT_EQ(TestFiles::readText(AppConfig::appSupportURL() + QStringLiteral("/base-path")), newBase.toUtf8() + "\n");
    EXPECT_EQ(qEnvironmentVariable("VORN_BASE_PATH"), newBase);
    EXPECT_EQ(s.services.config().basePath, newBase);
    EXPECT_EQ(s.services.config().effectiveModelDirs(), (QStringList{newBase + QStringLiteral("/models"), "/extra"}));
    const QJsonObject settings = s.settings(newBase);
    EXPECT_EQ(at(settings, "model", "model_dirs").toArray(), (QJsonArray{newBase + QStringLiteral("/models"), "/extra"}));
    // The call names neither the cache nor the log folder, yet both paths must follow the base.
    EXPECT_EQ(at(settings, "cache", "ssd_cache_dir"), newBase + QStringLiteral("/cache"));
    EXPECT_EQ(at(settings, "logging", "log_dir"), newBase + QStringLiteral("/logs"));
    // The file was checked above; this asks the restarted server, which could still have been
    // launched with the old base.
    const GlobalSettingsDTO shown = runTask(s.services.client().getGlobalSettings());
    EXPECT_EQ(shown.basePath, newBase) << "the restarted server runs on the new base";
}

// The generator turns the parameter into a readable suffix, CrossDevice for instance. Without it
// gtest would number the cases 0 and 1.
INSTANTIATE_TEST_SUITE_P(Devices, AppServicesBasePathMove,
                         testing::Values(MoveCase{"SameDevice", false}, MoveCase{"CrossDevice", true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct Refusal {
    const char* name;
    QString base;      // the Base Path asked for; "@BASE@" and "@HOME@" are replaced
    QString message;   // the same replacements
};

// Takes the text by value because QString::replace edits in place. With a home of /tmp/h,
// "@HOME@/full" becomes /tmp/h/full, while "~/.vorn" has no marker and reaches the call under test
// with its tilde.
QString filled(QString text, const ServerTestRig& s)
{
    return text.replace(QStringLiteral("@BASE@"), s.base).replace(QStringLiteral("@HOME@"), QDir::homePath());
}

}

TEST(AppServicesStorage, RefusalsLeaveTheServerRunningAndTheFilesAsTheyWere)
{
    Supervised s;
    s.startAndWait();
    const qint32 pid = *s.server.childPID();
    // Kept as raw bytes, so that even a rewrite with equal values but another layout would be
    // noticed.
    const QByteArray settingsBefore = TestFiles::readText(s.base + QStringLiteral("/settings.json"));
    // Returns the error's text, or an empty string when nothing was thrown, so a call that goes
    // through fails the comparison with the expected message. Each call also offers a new port,
    // which must not be saved when the rest is refused.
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

    // Six entries are more than the message names: a to d are listed, e and f are covered by the
    // ellipsis.
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        TestFiles::writeText(s.home.file(QStringLiteral("full/")) + QLatin1String(name), "x");
    // A shim folder with something of the user's in it is not ours to clear.
    ShellEnvWriter::ensureCLIShim(QStringLiteral(VORN_BUNDLE_DIR), {});
    TestFiles::writeText(QDir::home().filePath(QStringLiteral(".vorn/bin/mine")), "x");
    // The count is of entries directly inside the folder. For ~/.vorn that gives one item, bin,
    // however many files bin holds.
    const Refusal refusals[] = {
        {"six entries: counted, four named, the rest elided", "@HOME@/full",
         "@HOME@/full (6 items: a, b, c, d, …) already exists and isn't empty. Pick an unused folder."},
        {"a bin folder that is not only our shims", "~/.vorn",
         "@HOME@/.vorn (1 item: bin) already exists and isn't empty. Pick an unused folder."},
        {"inside the folder that moves", "@BASE@/inner", "Move failed: @BASE@/inner is inside the current base path."},
        {"a place nothing can be written to", "/proc/vorn-nowhere/base", "Move failed: You can't write to /proc."},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        EXPECT_EQ(messageOf(filled(refusal.base, s), std::nullopt), filled(refusal.message, s));
    }

    EXPECT_EQ(s.server.state().kind, Kind::running) << "a refused move stopped the server";
    // The same process id rules out a stop and restart that the running state alone would hide.
    EXPECT_EQ(*s.server.childPID(), pid);
    EXPECT_TRUE(QFileInfo::exists(s.base + QStringLiteral("/models/m1/config.json")));
    EXPECT_FALSE(QFileInfo::exists(s.base + QStringLiteral("/inner")));
    EXPECT_EQ(TestFiles::readText(s.base + QStringLiteral("/settings.json")), settingsBefore);
    EXPECT_EQ(s.services.config().basePath, s.base);
    EXPECT_FALSE(QFileInfo::exists(AppConfig::appSupportURL() + QStringLiteral("/base-path")));
}

TEST(AppServicesStorage, AMoveKeepsEverythingTheFileSaysAndChangesOnlyItsPaths)
{
    TempHome home;
    const QString base = home.file(QStringLiteral("base"));
    const QString moved = home.file(QStringLiteral("moved"));
    // Keys out of alphabetical order, a real that is whole, an integer past
    // what a double holds, and keys only the server knows.
    const QByteArray input = R"({"version": "1.0", "zeta": {"r": 2.0, "big": 9007199254740993, "tiny": 1e-7},
        "server": {"port": 8123, "host": "127.0.0.1", "auto_start_on_launch": true, "max_concurrent": 4},
        "model": {"model_dir": "@BASE@/models", "model_dirs": ["@BASE@/models"], "keep": [1.0, 2, -0.5]},
        "auth": {"api_key": ""}, "huggingface": {"endpoint": ""},
        "cache": {"ssd_cache_dir": "@BASE@/cache", "enabled": false},
        "logging": {"log_dir": "@BASE@/logs", "level": "info"}, "alpha": null})";
    // The input is const and replace edits in place, so a copy is filled in and the markers stay
    // for the expected text. Read as a double, 9007199254740993 would come back as
    // 9007199254740992.
    TestFiles::writeText(base + QStringLiteral("/settings.json"), QByteArray(input).replace("@BASE@", base.toUtf8()));
    AppServices services(ServerTestRig::configFor(base, 8123), nullptr);

    runTask(services.applyStorageChanges(moved, std::nullopt, std::nullopt, std::nullopt, std::nullopt), 60s);

    // The same input with the new base filled in, so key order, number forms and unknown keys must
    // all match and the paths are the one difference allowed.
    const QByteArray expected = JsonText::pretty(JsonText::parse(QByteArray(input).replace("@BASE@", moved.toUtf8())));
    EXPECT_EQ(TestFiles::readText(moved + QStringLiteral("/settings.json")).toStdString(), expected.toStdString());
}

TEST(AppServicesStorage, TheVornCommandOutlivesMovesAwayFromAndBackToTheDefaultFolder)
{
    Supervised s;
    s.services.cliShimBundle = QStringLiteral(VORN_BUNDLE_DIR);
    const QString shim = ShellEnvWriter::cliShimURL();
    ShellEnvWriter::ensureCLIShim(QStringLiteral(VORN_BUNDLE_DIR), {});
    // The reference for both moves. It must not be empty, or it could match a shim that came out
    // empty.
    const QByteArray shimText = TestFiles::readText(shim);
    ASSERT_FALSE(shimText.isEmpty());

    // ~/.vorn holds only the shims: it counts as empty.
    runTask(s.services.applyStorageChanges(QStringLiteral("~/.vorn"), std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt),
            60s);
    EXPECT_EQ(s.services.config().basePath, QDir::home().filePath(QStringLiteral(".vorn")));
    EXPECT_TRUE(QFileInfo::exists(QDir::home().filePath(QStringLiteral(".vorn/models/m1/config.json"))));
    EXPECT_EQ(TestFiles::readText(shim), shimText);
    // The second move should start from a running server, not from the middle of the first one's
    // restart.
    s.waitRunning();

    // Away again: the whole folder goes, bin included, and the shims are written anew.
    const QString away = s.home.file(QStringLiteral("away"));
    runTask(s.services.applyStorageChanges(away, std::nullopt, std::nullopt, std::nullopt, std::nullopt), 60s);
    EXPECT_TRUE(QFileInfo::exists(away + QStringLiteral("/models/m1/config.json")));
    EXPECT_EQ(TestFiles::readText(shim), shimText) << "the vorn command went with the move";
    QProcess vorn;
    // Equal text does not prove that the shim still leads to a working tool, so it is run as well.
    vorn.start(shim, {QStringLiteral("--help")});
    ASSERT_TRUE(vorn.waitForFinished(20000));
    EXPECT_TRUE(vorn.readAllStandardOutput().startsWith("usage: vorn")) << "the shim did not reach the tool";
    s.waitRunning();
}

TEST(AppServicesStorage, AMoveToTheDefaultFolderForgetsThePointerAndAMissingBaseIsCreated)
{
    Supervised s;
    // Removed while the server is stopped, so there is no folder to move and the target has to be
    // created instead.
    QDir(s.base).removeRecursively();
    // Records a base outside the default first, so the missing file and variable below show that
    // the change cleared them.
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
