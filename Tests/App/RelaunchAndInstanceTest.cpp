// Relaunching and the single instance with real processes and sockets: the
// helper starts the program only once this process is gone, and a later
// start hands its arguments to the running one.
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "App/RelaunchHelper.h"
#include "App/SingleInstance.h"
#include "Config/AppConfig.h"
#include "Config/InstanceLock.h"
#include "Shared/ActivationToken.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A program that leaves a mark when it runs.
QString markingProgram(const TempHome& home, const QString& mark)
{
    // The name holds spaces, both kinds of quotes and $HOME, so a shell that parsed it instead of
    // receiving it as an argument would look for a different file.
    const QString path = home.file(QStringLiteral("re launched \"it's\" $HOME.sh"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The mark's path sits between single quotes in the script, so it must not contain one itself.
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
    // Closing writes out the buffered text, so the script is complete before anyone runs it.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

}

TEST(RelaunchHelper, StartsTheProgramOnlyAfterTheProcessHasEnded)
{
    TempHome home;
    const QString mark = home.file(QStringLiteral("mark"));
    QProcess waiting;
    // The sleep stands in for the application that is about to end; its 30 seconds outlast the
    // checks made while it should still be running.
    waiting.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(waiting.waitForStarted());

    // A path with spaces and quotes stays one argument: it never enters the script.
    RelaunchHelper::start(waiting.processId(), markingProgram(home, mark));
    EXPECT_FALSE(waitUntil([&] { return QFileInfo::exists(mark); }, 600ms)) << "started while the process still ran";
    waiting.kill();
    // Also reaps the child. Until then a killed process keeps its id as a zombie and can still
    // look present to a check by id.
    waiting.waitForFinished();
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(mark); }, 10s));
}

TEST(RelaunchHelper, GivesUpWhenTheProcessOutlivesItsTests)
{
    TempHome home;
    const QString mark = home.file(QStringLiteral("mark"));
    QProcess waiting;
    waiting.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(waiting.waitForStarted());
    QProcess helper;
    // Runs the script directly with a limit of 2, so the test can wait for the helper itself.
    // After -c and the script, "sh" becomes $0 and the program's path $1, which keeps the path out
    // of the script text.
    helper.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), RelaunchHelper::script(waiting.processId(), 2),
                                             QStringLiteral("sh"), markingProgram(home, mark)});
    ASSERT_TRUE(helper.waitForFinished(10000));
    // Giving up ends with code 0, so the missing mark below is what tells this case from a start.
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(mark));
    waiting.kill();
    waiting.waitForFinished();
}

// What the launcher gave the later start (nothing, or a Wayland token and an
// X11 startup id) goes over with its arguments, so the running one can bring
// a window forward with it.
class SingleInstanceHandOver : public ::testing::TestWithParam<ActivationToken> {};

// One instance claims and listens on this thread while a second claims from another thread, and
// the first must receive the second's arguments and token unchanged. The file modes are read
// between the two, once listen() has created the socket.
TEST_P(SingleInstanceHandOver, ALaterStartHandsItsArgumentsAndItsLaunchersTokenToTheRunningOneOverAUserOnlySocket)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("private/instance.sock"));
    const QString lock = home.file(QStringLiteral("private/instance.lock"));
    SingleInstance running(path, lock);
    QList<QStringList> received;
    std::optional<ActivationToken> token;
    running.received = [&](const QStringList& arguments, const ActivationToken& given) {
        received << arguments;
        token = given;
    };
    // The claim comes before listen(), because only the holder of the lock may listen.
    ASSERT_EQ(running.claim({QStringLiteral("vorn")}), SingleInstance::Claim::primary)
        << "the first start becomes the running one";
    ASSERT_TRUE(running.listen());

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // 0077 covers the group and other bits, so any access for them fails the check; the directory
    // below must be exactly 0700.
    EXPECT_EQ(info.st_mode & 0077, 0u) << "others can reach the socket";
    ASSERT_EQ(::stat(QFile::encodeName(home.file(QStringLiteral("private"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // An empty part of the token becomes nullopt, so the launcher's variable is left out instead
    // of being set to nothing.
    const auto variable = [](const QString& value) { return value.isEmpty() ? std::nullopt : std::optional(value.toUtf8()); };
    // The environment belongs to the whole process, so it is set before the second thread starts
    // and reads it.
    home.setEnv("XDG_ACTIVATION_TOKEN", variable(GetParam().wayland));
    home.setEnv("DESKTOP_STARTUP_ID", variable(GetParam().startupId));
    // The later start blocks on its exchange, so it runs beside this loop.
    std::atomic<SingleInstance::Claim> claim = SingleInstance::Claim::primary;
    std::thread second([&] {
        SingleInstance another(path, lock);
        claim = another.claim({QStringLiteral("vorn"), QStringLiteral("vornapp://main")});
    });
    // This wait keeps the event loop turning so the running instance can take the connection.
    // Joining the thread first would block that loop while the other side waits for its answer.
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 10s));
    second.join();
    EXPECT_EQ(claim, SingleInstance::Claim::handedOver);
    EXPECT_EQ(received, (QList<QStringList> {{QStringLiteral("vorn"), QStringLiteral("vornapp://main")}}));
    ASSERT_TRUE(token);
    EXPECT_EQ(token->wayland, GetParam().wayland);
    EXPECT_EQ(token->startupId, GetParam().startupId);

    running.close();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(InstanceLock::isHeld(lock)) << "the lock lasts as long as the instance, past its socket";
}

// The first row has no token at all, the second has both parts, one with a space in it to show
// that the text arrives whole.
INSTANTIATE_TEST_SUITE_P(Tokens, SingleInstanceHandOver,
                         ::testing::Values(ActivationToken {},
                                           ActivationToken {QStringLiteral("e1c4-wayland token"),
                                                            QStringLiteral("launcher-42_TIME1234")}));

TEST(SingleInstance, ASocketFileLeftByAnEndedProcessIsTakenOver)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("instance.sock"));
    // An ordinary file is enough to occupy the path; nobody holds the lock, and that is what marks
    // it as left over.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance running(path, home.file(QStringLiteral("instance.lock")));
    EXPECT_EQ(running.claim({QStringLiteral("vorn")}, 2s), SingleInstance::Claim::primary);
    ASSERT_TRUE(running.listen());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The plain file has to be gone: the path now names a real socket.
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
}

TEST(SingleInstance, AnInstanceThatHoldsTheLockButDoesNotAnswerIsNeverReplaced)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("instance.sock"));
    const QString lock = home.file(QStringLiteral("instance.lock"));
    // The holder listens but its main thread never takes the connection.
    SingleInstance stuck(path, lock);
    ASSERT_EQ(stuck.claim({QStringLiteral("vorn")}), SingleInstance::Claim::primary);
    ASSERT_TRUE(stuck.listen());

    SingleInstance later(path, lock);
    const auto started = std::chrono::steady_clock::now();
    // claim() blocks this thread, the same one that would serve the first instance's connections,
    // so no answer can come. It has to report noAnswer instead of taking over.
    EXPECT_EQ(later.claim({QStringLiteral("vorn")}, 1500ms), SingleInstance::Claim::noAnswer);
    // The bound is 100 ms below the 1500 ms limit, which leaves room for timer rounding but still
    // catches an early return.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1400ms) << "gave up before its time";
    EXPECT_FALSE(later.listen()) << "a process without the lock listens";
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode)) << "the running instance's socket was removed";
}

TEST(InstanceLock, IsHeldByOneOwnerAtATimeAndNeverByItsChildren)
{
    TempHome home;
    const QString lock = home.file(QStringLiteral("Vorn/instance.lock"));
    EXPECT_FALSE(InstanceLock::isHeld(lock));
    InstanceLock held = InstanceLock::tryAcquire(lock);
    ASSERT_TRUE(held.isLocked());
    EXPECT_TRUE(InstanceLock::isHeld(lock));
    // Even a second attempt from the same process is refused while the first object holds the
    // lock.
    EXPECT_FALSE(InstanceLock::tryAcquire(lock).isLocked());

    // A child started while the lock is held (the server, the relaunch helper)
    // does not keep it once the holder lets go.
    QProcess child;
    // Started between acquiring and releasing, the only span in which a child could inherit the
    // lock's descriptor. It is still alive at the check after release(), so a copy in its hands
    // would show.
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    held.release();
    EXPECT_FALSE(InstanceLock::isHeld(lock)) << "a child inherited the lock";
    child.kill();
    child.waitForFinished();
    EXPECT_EQ(InstanceLock::path(), QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("instance.lock")));
}
