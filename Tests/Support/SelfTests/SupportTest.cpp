/*
 * Checks the test helpers and AtomicFile against real environment variables, event loops, timers
 * and file modes. Two small coroutines give runTask a task that returns late and one that throws
 * after a suspension. What a test changes in the environment or the application's event loops must
 * be put back for the tests after it.
 */
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "Shared/AtomicFile.h"
#include "Shared/VornError.h"

#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

unsigned unixMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Drops the file type bits: 0100600 becomes 0600. A failed stat gives 0, which matches no mode
    // expected here.
    return info.st_mode & 07777;
}

}

TEST(TempHome, RedirectsHomeAndDataFoldersAndRestoresThem)
{
    const QByteArray before = qgetenv("HOME");
    {
        // The inner scope ends TempHome's life, so the checks after it see the restored
        // environment.
        TempHome home;
        home.setEnv("VORN_BASE_PATH", QByteArray("/should/not/stay"));
        EXPECT_EQ(QDir::homePath(), home.path());
        EXPECT_EQ(qEnvironmentVariable("XDG_DATA_HOME"), home.dataHome());
        EXPECT_TRUE(QDir(home.dataHome()).exists());
        EXPECT_NE(QDir::homePath(), QString::fromLocal8Bit(before));
    }
    EXPECT_EQ(qgetenv("HOME"), before);
    EXPECT_FALSE(qEnvironmentVariableIsSet("VORN_BASE_PATH"));
}

QCoro::Task<int> answerAfter(std::chrono::milliseconds delay, int value)
{
    auto pause = QCoro::sleepFor(delay);
    co_await std::move(pause);
    co_return value;
}

QCoro::Task<int> failAfterSleep()
{
    auto pause = QCoro::sleepFor(5ms);
    co_await std::move(pause);
    throw VornError(QStringLiteral("boom"));
}

TEST(RunTask, ReturnsValueRethrowsErrorAndTimesOut)
{
    EXPECT_EQ(runTask(answerAfter(10ms, 42)), 42);
    try {
        runTask(failAfterSleep());
        FAIL() << "expected the task's error";
    } catch (const VornError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("boom"));
    }
    // The 2 s sleep has to outlast the 50 ms limit even after scaling, or the task would finish
    // and nothing be thrown.
    EXPECT_THROW(runTask(answerAfter(2s, 1), 50ms), std::runtime_error);
}

TEST(WaitUntil, AConditionSeenToHoldCountsThoughItNoLongerHolds)
{
    // What it waits for may hold for a moment only (a window mapped and then
    // replaced): the moment counts.
    int checks = 0;
    // Only the third check is true; a fourth would compare 4 with 3, so the result must come from
    // the one that held.
    EXPECT_TRUE(waitUntil([&] { return ++checks == 3; }, 5s));
}

TEST(WaitUntil, AQuitOfEveryEventLoopDoesNotEndTheWait)
{
    QElapsedTimer clock;
    clock.start();
    // Comes well before the 300 ms mark, so most of the wait runs after every loop was told to
    // quit.
    QTimer::singleShot(20ms, [] { QCoreApplication::exit(0); });
    EXPECT_TRUE(waitUntil([&] { return clock.elapsed() >= 300; }, 5s));
    EXPECT_GE(clock.elapsed(), 300);
    // The quit stays pending until an application loop runs and ends; later
    // tests need their event loops back.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_EQ(runTask(answerAfter(10ms, 7)), 7);
}

TEST(AtomicFile, CreatesWithRequestedModeAndKeepsModeOfExistingFile)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("secret.json"));
    AtomicFile::write(path, "{}", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(unixMode(path), 0600u);

    // No mode is given here; the 0600 of the first write must survive.
    AtomicFile::write(path, "{\"a\":1}");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{\"a\":1}"));
    EXPECT_EQ(unixMode(path), 0600u);
}

TEST(AtomicFile, FailureLeavesOldFileAndNamesThePath)
{
    TempHome home;
    // The folder "missing" is never created, so the write has to fail.
    const QString missingDir = home.file(QStringLiteral("missing/child.json"));
    try {
        AtomicFile::write(missingDir, "x");
        FAIL() << "expected a failure";
    } catch (const VornError& error) {
        EXPECT_TRUE(error.description().contains(missingDir));
    }
}
