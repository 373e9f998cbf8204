// Relaunching and the single instance with real processes and sockets: the
// helper starts the program only once this process is gone, and a later
// start hands its arguments to the running one.
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "App/RelaunchHelper.h"
#include "App/SingleInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// A program that leaves a mark when it runs.
QString markingProgram(const TempHome& home, const QString& mark)
{
    const QString path = home.file(QStringLiteral("re launched \"it's\" $HOME.sh"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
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
    waiting.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(waiting.waitForStarted());

    // A path with spaces and quotes stays one argument: it never enters the script.
    RelaunchHelper::start(waiting.processId(), markingProgram(home, mark));
    EXPECT_FALSE(waitUntil([&] { return QFileInfo::exists(mark); }, 600ms)) << "started while the process still ran";
    waiting.kill();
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
    helper.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), RelaunchHelper::script(waiting.processId(), 2),
                                             QStringLiteral("sh"), markingProgram(home, mark)});
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(mark));
    waiting.kill();
    waiting.waitForFinished();
}

TEST(SingleInstance, ALaterStartHandsItsArgumentsToTheRunningOneOverAUserOnlySocket)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("private/instance.sock"));
    SingleInstance running(path);
    QList<QStringList> received;
    running.received = [&](const QStringList& arguments) { received << arguments; };
    ASSERT_FALSE(running.forwardToRunningInstance({QStringLiteral("vorn")})) << "the first start becomes the running one";

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u) << "others can reach the socket";
    ASSERT_EQ(::stat(QFile::encodeName(home.file(QStringLiteral("private"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The later start blocks on its exchange, so it runs beside this loop.
    bool forwarded = false;
    std::thread second([&] {
        SingleInstance another(path);
        forwarded = another.forwardToRunningInstance({QStringLiteral("vorn"), QStringLiteral("vornapp://main")});
    });
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 10s));
    second.join();
    EXPECT_TRUE(forwarded);
    EXPECT_EQ(received, (QList<QStringList> {{QStringLiteral("vorn"), QStringLiteral("vornapp://main")}}));

    running.close();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(SingleInstance, ASocketFileLeftByAnEndedProcessIsTakenOver)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("instance.sock"));
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance running(path);
    EXPECT_FALSE(running.forwardToRunningInstance({QStringLiteral("vorn")}));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
}
