#include "ReleaseSigner.h"

#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"
#include "Shared/ProcessStat.h"
#include "Updater/FolderInUse.h"
#include "Updater/InstallerError.h"
#include "Config/InstanceLock.h"
#include "Updater/UpdateInstaller.h"
#include "Updater/UpdateManifest.h"
#include "Updater/UpdateTrial.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <variant>

#include <csignal>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString kFlag = QLatin1String(UpdateInstaller::workerFlag);

// A temporary installation in a home of its own: the live folder of 1.0.0 and
// a staged 2.0.0 beside it, each of whose executables appends "<version>
// <arguments>" to a marker file and then holds the single-instance lock.
class TemporaryInstall : public testing::Test {
protected:
    TemporaryInstall()
        : site(temporarySite(root.path(), signer))
        , marker(root.filePath(QStringLiteral("started")))
    {
        signer.makeApp(site.liveApp, QStringLiteral("1.0.0"), marker);
        signer.makeApp(site.stagedApp(), QStringLiteral("2.0.0"), marker);
    }

    // A staged 2.0.0 whose program is of `program`'s kind.
    void stageProgram(ReleaseSigner::Program program)
    {
        QDir(site.stagedApp()).removeRecursively();
        signer.writeApp(site.stagedApp(), QStringLiteral("2.0.0"), marker, program);
        signer.signManifest(site.stagedApp(), QStringLiteral("2.0.0"));  // as staging leaves it
    }

    QString versionAt(const QString& app) const
    {
        return QString::fromUtf8(TestFiles::readText(QDir(app).filePath(QStringLiteral("Contents/Resources/about.txt"))))
            .trimmed();
    }

    // The marker's lines once one appeared (started programs write it themselves).
    QStringList started() const
    {
        waitUntil([&] { return TestFiles::readText(marker).endsWith('\n'); });
        return startedSoFar();
    }

    QStringList startedSoFar() const
    {
        return QString::fromUtf8(TestFiles::readText(marker)).split(u'\n', Qt::SkipEmptyParts);
    }

    // Every version is a Vorn of this tree at its start: its program is the real one.
    void makeTheLiveProgramReal() const
    {
        const QString program = UpdateInstaller::executableIn(site.liveApp);
        QFile::remove(program);
        ASSERT_EQ(::link(VORN_BUNDLE_DIR "/Contents/MacOS/vorn", QFile::encodeName(program).constData()), 0);
    }

    // A process that ends after `seconds`.
    qint32 parentFor(QProcess& process, const char* seconds)
    {
        process.start(QStringLiteral("sleep"), {QLatin1String(seconds)});
        EXPECT_TRUE(process.waitForStarted());
        return qint32(process.processId());
    }

    TempHome home;  // the instance lock the started versions take is this home's
    ReleaseSigner signer;
    QTemporaryDir root;
    UpdateSite site;
    QString marker;
};

struct ParseCase {
    const char* name;
    QStringList arguments;  // {live}, {staged} and {root} stand for the installation's paths
    std::variant<std::monostate, qint32, const char*> outcome;  // no worker, its parent, or the error text
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class WorkerCommandLine : public TemporaryInstall, public testing::WithParamInterface<ParseCase> {};

const ParseCase parseCases[] = {
    {"worker", {"/x/vorn", kFlag, "123", "{live}", "{staged}"}, 123},
    {"plus_sign", {"/x/vorn", kFlag, "+123", "{live}", "{staged}"}, 123},
    {"plain_start", {"/x/vorn"}, std::monostate {}},
    {"url_start", {"/x/vorn", "vornapp://main"}, std::monostate {}},
    {"flag_first", {kFlag, "/x/vorn", "123", "{live}", "{staged}"}, std::monostate {}},
    {"flag_third", {"/x/vorn", "123", kFlag, "{live}", "{staged}"}, std::monostate {}},
    {"six_arguments", {"/x/vorn", kFlag, "123", "{live}", "{staged}", "extra"}, "Invalid updater worker arguments"},
    {"flag_alone", {"/x/vorn", kFlag}, "Invalid updater worker arguments"},
    {"pid_one", {"/x/vorn", kFlag, "1", "{live}", "{staged}"}, "Invalid updater parent PID: 1"},
    {"pid_zero", {"/x/vorn", kFlag, "0", "{live}", "{staged}"}, "Invalid updater parent PID: 0"},
    {"pid_negative", {"/x/vorn", kFlag, "-5", "{live}", "{staged}"}, "Invalid updater parent PID: -5"},
    {"pid_not_decimal", {"/x/vorn", kFlag, "12a", "{live}", "{staged}"}, "Invalid updater parent PID: 12a"},
    {"pid_overflow", {"/x/vorn", kFlag, "99999999999", "{live}", "{staged}"},
     "Invalid updater parent PID: 99999999999"},
    {"pid_empty", {"/x/vorn", kFlag, "", "{live}", "{staged}"}, "Invalid updater parent PID: "},
    {"relative_path", {"/x/vorn", kFlag, "123", "Vorn", "{staged}"},
     "Invalid updater bundle paths: paths must be local files"},
    {"staged_elsewhere", {"/x/vorn", kFlag, "123", "{live}", "{root}/other/.Vorn-update.app"},
     "Invalid updater bundle paths: bundles must share a parent directory"},
    {"staged_without_dot", {"/x/vorn", kFlag, "123", "{live}", "{root}/Vorn-update.app"},
     "Invalid updater bundle paths: staged bundle must be named .Vorn-update.app"},
    {"staged_through_dot_dot", {"/x/vorn", kFlag, "123", "{live}", "{root}/X/../.Vorn-update.app"}, 123},
    {"live_not_an_app", {"/x/vorn", kFlag, "123", "{root}/jobs", "{staged}"},
     "Invalid updater bundle paths: live bundle must be an app"},
    {"live_is_the_staged", {"/x/vorn", kFlag, "123", "{staged}", "{staged}"},
     "Invalid updater bundle paths: live bundle must be an app"},
};

TEST_P(WorkerCommandLine, isParsedAndCheckedBeforeAnythingRuns)
{
    QStringList arguments = GetParam().arguments;
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("{live}"), site.liveApp)
            .replace(QStringLiteral("{staged}"), site.stagedApp())
            .replace(QStringLiteral("{root}"), root.path());
    QDir().mkpath(site.jobsFolder);

    std::variant<std::monostate, qint32, QString> seen;
    try {
        if (const auto request = UpdateInstaller::workerRequest(arguments)) {
            seen = request->parentPID;
            EXPECT_EQ(request->liveApp, site.liveApp);
            EXPECT_EQ(request->stagedApp, site.stagedApp());
        }
    } catch (const InstallerError& error) {
        seen = error.description();
    }
    std::visit([&](const auto& expected) {
        using T = std::decay_t<decltype(expected)>;
        if constexpr (std::is_same_v<T, const char*>)
            EXPECT_EQ(std::get<QString>(seen), QString::fromUtf8(expected));
        else
            EXPECT_EQ(std::get<T>(seen), expected);
    }, GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(Arguments, WorkerCommandLine, testing::ValuesIn(parseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemporaryInstall, theWorkerWaitsForItsParentSwapsAndStartsTheNewVersion)
{
    QProcess parent;
    const UpdateInstaller::WorkerRequest request {parentFor(parent, "1"), site.liveApp, site.stagedApp()};
    UpdateTrial::recordFailed(site.liveApp, QStringLiteral("2.0.0"));  // an earlier try that did not start

    EXPECT_EQ(UpdateInstaller::runWorker(request), 0);
    EXPECT_FALSE(UpdateTrial::failedVersion(site.liveApp));  // it starts here after all

    EXPECT_TRUE(UpdateInstaller::waitForProcessExit(request.parentPID, 0ms));  // it had ended
    EXPECT_EQ(versionAt(site.liveApp), QStringLiteral("Vorn 2.0.0"));
    EXPECT_EQ(versionAt(site.stagedApp()), QStringLiteral("Vorn 1.0.0"));
    EXPECT_EQ(started(), QStringList {QStringLiteral("2.0.0 ")});
}

struct TrialCase {
    const char* name;
    ReleaseSigner::Program newVersion;
    bool staysLive;
    // Still runs when the wait is over: this tree's Vorn is then the previous
    // version too, and the same program runs from another folder meanwhile.
    bool outlivesTheWait = false;
};

void PrintTo(const TrialCase& c, std::ostream* os) { *os << c.name; }

class NewVersionThatDoesNotComeUp : public TemporaryInstall, public testing::WithParamInterface<TrialCase> {
protected:
    void SetUp() override { stageProgram(GetParam().newVersion); }

    // The tried version's program in a folder of its own (linked to the same
    // file), started with a home of its own: another Vorn of this user.
    void startTheSameProgramElsewhere()
    {
        const QString app = elsewhere.filePath(QStringLiteral("Vorn"));
        signer.writeApp(app, QStringLiteral("2.0.0"), {}, GetParam().newVersion);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), elsewhere.path());
        for (const char* folder : {"DATA", "CONFIG", "CACHE", "STATE"})
            environment.insert(QStringLiteral("XDG_%1_HOME").arg(QLatin1String(folder)),
                               elsewhere.filePath(QStringLiteral("home-%1").arg(QLatin1String(folder))));
        other.setProcessEnvironment(environment);
        other.start(UpdateInstaller::executableIn(app), {});
        ASSERT_TRUE(other.waitForStarted());
    }

    bool otherStillRuns() const
    {
        const auto pid = pid_t(other.processId());
        return pid > 1 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)) && !ProcessStat::isZombie(pid);
    }

    // The previous version came up in the tried one's place: it runs from the
    // live folder, holds the instance lock and answers a second start.
    void thePreviousVersionAnswers() const
    {
        EXPECT_FALSE(FolderInUse::byRunningProgram(site.stagedApp())) << "the tried version still runs";
        ASSERT_TRUE(waitUntil([&] {
            return FolderInUse::byRunningProgram(site.liveApp) && InstanceLock::isHeld(InstanceLock::path());
        }, 60s)) << workerLog();
        QProcess quit;  // as the desktop entry's Quit does
        quit.start(UpdateInstaller::executableIn(site.liveApp), {QStringLiteral("--quit")});
        ASSERT_TRUE(quit.waitForFinished(30000));
        EXPECT_EQ(quit.exitCode(), 0) << quit.readAllStandardError().toStdString();
        EXPECT_TRUE(waitUntil([&] { return !FolderInUse::byRunningProgram(site.liveApp); }, 30s));
    }

    void TearDown() override
    {
        // Whatever a failed run left of the tried version, and the other Vorn.
        UpdateInstaller::endProgramOnTrial(std::nullopt, UpdateInstaller::executableIn(site.stagedApp()), 0ms);
        UpdateInstaller::endProgramOnTrial(std::nullopt, UpdateInstaller::executableIn(site.liveApp), 0ms);
        other.kill();
        other.waitForFinished();
    }

    // What the worker and the versions it started said: a file, as a journal
    // is, for a pipe closed once the worker ends would end a started version
    // at its first word.
    QString workerLogPath() const { return root.filePath(QStringLiteral("worker.log")); }
    std::string workerLog() const { return TestFiles::readText(workerLogPath()).toStdString(); }

    QTemporaryDir elsewhere;
    QProcess other;

    // The previous version's program, wherever its folder lies now.
    bool previousVersionIsWhole() const
    {
        for (const QString& app : {site.liveApp, site.stagedApp()}) {
            if (versionAt(app) == QStringLiteral("Vorn 1.0.0"))
                return QFileInfo(UpdateInstaller::executableIn(app)).isExecutable();
        }
        return false;
    }
};

// A staged version that passed every check may still not start here: it may
// crash while it makes its windows, after it took the single-instance lock,
// or once its event loop runs; it may hang, or come up too late. Only a
// version that says it came up stays; any other is ended, swapped back out,
// remembered, and the previous one started.
TEST_P(NewVersionThatDoesNotComeUp, staysLiveOnlyOnceItHasReallyStarted)
{
    const bool outlives = GetParam().outlivesTheWait;
    if (outlives)
        makeTheLiveProgramReal();
    QProcess worker;
    worker.setProcessChannelMode(QProcess::MergedChannels);
    worker.setStandardOutputFile(workerLogPath());
    worker.start(QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn"),
                 {kFlag, QString::number(::getpid() + 100000), site.liveApp, site.stagedApp()});
    if (outlives)
        startTheSameProgramElsewhere();
    ASSERT_TRUE(worker.waitForFinished(90000));
    const bool cameUp = GetParam().staysLive;
    EXPECT_EQ(worker.exitCode(), cameUp ? 0 : 1) << workerLog();

    EXPECT_EQ(versionAt(site.liveApp), cameUp ? QStringLiteral("Vorn 2.0.0") : QStringLiteral("Vorn 1.0.0"));
    EXPECT_TRUE(previousVersionIsWhole());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral(".Vorn-update.trial"))));
    // Remembered, so the next start neither keeps it staged nor offers it again by itself.
    EXPECT_EQ(UpdateTrial::failedVersion(site.liveApp),
              cameUp ? std::nullopt : std::optional(QStringLiteral("2.0.0")));
    if (cameUp) {
        QProcess quit;  // as the desktop entry's Quit does
        quit.start(UpdateInstaller::executableIn(site.liveApp), {QStringLiteral("--quit")});
        ASSERT_TRUE(quit.waitForFinished(30000));
    } else if (outlives) {
        thePreviousVersionAnswers();
        EXPECT_TRUE(otherStillRuns()) << "a Vorn of another folder was ended";
    } else {
        EXPECT_TRUE(waitUntil([&] { return startedSoFar().contains(QStringLiteral("1.0.0 ")); }, 10s))
            << startedSoFar().join(u'|').toStdString();
    }
    EXPECT_TRUE(waitUntil([] { return !InstanceLock::isHeld(InstanceLock::path()); }, 30s));
}

using Program = ReleaseSigner::Program;

INSTANTIATE_TEST_SUITE_P(
    Programs, NewVersionThatDoesNotComeUp,
    testing::Values(TrialCase {"starts_normally", Program::vorn, true},
                    TrialCase {"exits_1_at_once", Program::vornExitsAtOnce, false},
                    TrialCase {"aborts_1_5_s_after_the_lock", Program::vornAbortsAfterTheLock, false},
                    TrialCase {"aborts_after_the_event_loop_starts", Program::vornAbortsInTheLoop, false},
                    TrialCase {"hangs_after_the_lock", Program::vornHangsAfterTheLock, false, true},
                    TrialCase {"comes_up_after_the_bound", Program::vornComesUpLate, false, true},
                    TrialCase {"exits_without_the_lock", Program::quits, false},
                    TrialCase {"missing", Program::missing, false},
                    TrialCase {"not_executable", Program::notExecutable, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Where a SIGKILL (a logout ends every process at once) meets the real worker:
// strace holds it for a few seconds at one step, and the test kills it there.
// The last three meet the starts after a worker was killed: two at once, one
// killed inside its own exchange, and one that finds the worker's pid taken by
// another process.
enum class KillPoint {
    none,
    afterTheRecord,
    insideTheFirstExchange,
    duringTheWait,
    afterTheSwapBack,
    twoStartsAtOnce,
    insideTheRecoveryExchange,
    workerPidTakenByAnother,
};

struct RecoveryCase {
    const char* name;
    KillPoint kill;
    ReleaseSigner::Program newVersion;
    const char* liveAfterNextStart;  // about.txt of the live folder once the next start is done
};

void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.name; }

class InterruptedUpdate : public TemporaryInstall, public testing::WithParamInterface<RecoveryCase> {
protected:
    // The worker under strace, held 8 s at the row's step.
    QStringList tracedWorker() const
    {
        static const QHash<KillPoint, const char*> injections {
            {KillPoint::afterTheRecord, "inject=rename,linkat:delay_exit=8000000:when=1"},
            {KillPoint::insideTheFirstExchange, "inject=renameat2:delay_enter=8000000:when=1"},
            {KillPoint::duringTheWait, "inject=clock_nanosleep:delay_enter=8000000:when=1"},
            {KillPoint::afterTheSwapBack, "inject=renameat2:delay_exit=8000000:when=2"},
        };
        QStringList arguments {QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null")};
        if (const char* injection = injections.value(GetParam().kill))
            arguments << QStringLiteral("-e") << QLatin1String(injection);
        return arguments << QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn") << kFlag
                         << QString::number(::getpid() + 100000) << site.liveApp << site.stagedApp();
    }

    // True once the worker has reached the step it is held at.
    bool heldAtItsStep(qint64 worker) const
    {
        const QByteArray syscall = TestFiles::readText(QStringLiteral("/proc/%1/syscall").arg(worker));
        const bool newVersionRan = startedSoFar().contains(QStringLiteral("2.0.0 "));
        switch (GetParam().kill) {
        case KillPoint::afterTheRecord:
            return QFileInfo::exists(trialRecord());
        case KillPoint::insideTheFirstExchange:
            return syscall.startsWith("316 ");  // renameat2
        case KillPoint::duringTheWait:
            return newVersionRan && syscall.startsWith("230 ");  // clock_nanosleep between its looks at the record
        case KillPoint::afterTheSwapBack:
            return newVersionRan && versionAt(site.liveApp) == QStringLiteral("Vorn 1.0.0");
        default:
            break;
        }
        return false;
    }

    static bool meetsTheStarts(KillPoint point) { return point >= KillPoint::twoStartsAtOnce; }

    // What a worker killed during the wait leaves: 2.0.0 (of `newVersion`)
    // live, 1.0.0 (which only notes that it started) at the staged path, and
    // the record naming `worker`.
    void leaveAnAbandonedTrial(Program newVersion, qint64 worker, const char* startTime)
    {
        stageProgram(newVersion);
        QDir(site.liveApp).removeRecursively();
        signer.writeApp(site.liveApp, QStringLiteral("1.0.0"), marker, Program::quits);
        signer.signManifest(site.liveApp, QStringLiteral("1.0.0"));
        UpdateInstaller::atomicSwap(site.liveApp, site.stagedApp());
        writeTrialRecord(worker, startTime);
    }

    void writeTrialRecord(qint64 worker, const char* startTime) const
    {
        QJsonObject record {{QStringLiteral("worker"), worker},
                            {QStringLiteral("tried"), QStringLiteral("2.0.0")},
                            {QStringLiteral("previous"), QStringLiteral("1.0.0")}};
        if (startTime)
            record.insert(QStringLiteral("worker_start_time"), QLatin1String(startTime));
        TestFiles::writeText(trialRecord(), QJsonDocument(record).toJson());
    }

    // The pid of a process that has ended and been reaped.
    static qint64 endedProcess()
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }

    // Two starts of the live program let go at the same moment: each waits
    // on a shared lock of a file the test holds exclusively, then execs it,
    // with every step on the trial record and the two manifests held 300 ms
    // (a slow disk), so that both read them together.
    void startTwoAtOnce()
    {
        const QString barrier = root.filePath(QStringLiteral("barrier"));
        TestFiles::writeText(barrier, "");
        QFile held(barrier);
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        ASSERT_EQ(::flock(held.handle(), LOCK_EX), 0);
        QProcess first;
        QProcess second;
        for (QProcess* start : {&first, &second}) {
            start->start(QStringLiteral("flock"),
                         {QStringLiteral("--no-fork"), QStringLiteral("--shared"), barrier, QStringLiteral("strace"),
                          QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-P"),
                          trialRecord(), QStringLiteral("-P"), manifestOf(site.liveApp), QStringLiteral("-P"),
                          manifestOf(site.stagedApp()), QStringLiteral("-e"),
                          QStringLiteral("inject=all:delay_exit=300000"),
                          UpdateInstaller::executableIn(site.liveApp)});
            ASSERT_TRUE(start->waitForStarted());
        }
        ASSERT_TRUE(waitUntil([&] {
            return TestFiles::readText(QStringLiteral("/proc/%1/syscall").arg(first.processId())).startsWith("73 ") &&
                   TestFiles::readText(QStringLiteral("/proc/%1/syscall").arg(second.processId())).startsWith("73 ");
        }));
        held.close();
        EXPECT_TRUE(first.waitForFinished(30000));
        EXPECT_TRUE(second.waitForFinished(30000));
    }

    // A start under strace, held inside its exchange and killed there.
    void killAStartInsideItsExchange()
    {
        QProcess strace;
        strace.start(QStringLiteral("strace"),
                     {QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                      QStringLiteral("inject=renameat2:delay_enter=8000000:when=1"),
                      UpdateInstaller::executableIn(site.liveApp)});
        ASSERT_TRUE(strace.waitForStarted());
        qint64 start = 0;
        ASSERT_TRUE(waitUntil([&] {
            start = TestFiles::readText(QStringLiteral("/proc/%1/task/%1/children").arg(strace.processId()))
                        .trimmed().toLongLong();
            return start > 1 &&
                   TestFiles::readText(QStringLiteral("/proc/%1/syscall").arg(start)).startsWith("316 ");
        }, 30s));
        ::kill(pid_t(start), SIGKILL);
        ASSERT_TRUE(strace.waitForFinished(30000));
    }

    // The starts of the row after a worker was killed.
    void meetTheStarts()
    {
        switch (GetParam().kill) {
        case KillPoint::twoStartsAtOnce:
            for (int run = 0; run < 20; ++run) {
                if (run > 0) {  // as the last run began
                    UpdateInstaller::atomicSwap(site.liveApp, site.stagedApp());
                    writeTrialRecord(endedProcess(), nullptr);
                }
                startTwoAtOnce();
                ASSERT_EQ(versionAt(site.liveApp), QStringLiteral("Vorn 1.0.0")) << "run " << run;
                ASSERT_FALSE(QFileInfo::exists(trialRecord())) << "run " << run;
            }
            break;
        case KillPoint::insideTheRecoveryExchange:
            killAStartInsideItsExchange();
            break;
        default:
            break;
        }
    }

    QString trialRecord() const { return root.filePath(QStringLiteral(".Vorn-update.trial")); }

    static QString manifestOf(const QString& app)
    {
        return QDir(app).filePath(QLatin1String(UpdateManifest::fileName));
    }

    // The next start of this tree's Vorn from the live folder, which quits at once.
    void theNextStartLeaves(const char* liveVersion) const
    {
        makeTheLiveProgramReal();
        QProcess next;
        next.start(UpdateInstaller::executableIn(site.liveApp), {QStringLiteral("--quit")});
        ASSERT_TRUE(next.waitForFinished(30000)) << next.readAllStandardError().toStdString();

        EXPECT_EQ(versionAt(site.liveApp), QLatin1String(liveVersion));
        EXPECT_FALSE(QFileInfo::exists(trialRecord()));
    }
};

TEST_P(InterruptedUpdate, theNextStartRunsThePreviousVersionUnlessTheNewOneHadStarted)
{
    if (meetsTheStarts(GetParam().kill)) {
        QProcess other;  // holds the pid the record names, once it is not the worker's
        other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(other.waitForStarted());
        if (GetParam().kill == KillPoint::workerPidTakenByAnother)
            leaveAnAbandonedTrial(GetParam().newVersion, other.processId(), "1");
        else
            leaveAnAbandonedTrial(GetParam().newVersion, endedProcess(), nullptr);
        meetTheStarts();
        if (HasFatalFailure())
            return;
        theNextStartLeaves(GetParam().liveAfterNextStart);
        other.kill();
        other.waitForFinished();
        return;
    }
    makeTheLiveProgramReal();  // the old version
    stageProgram(GetParam().newVersion);
    // The lock's file as any earlier start leaves it, so the worker's wait probes it.
    QDir().mkpath(QFileInfo(InstanceLock::path()).absolutePath());
    TestFiles::writeText(InstanceLock::path(), "");
    QProcess strace;
    strace.start(QStringLiteral("strace"), tracedWorker());
    ASSERT_TRUE(strace.waitForStarted());
    if (GetParam().kill != KillPoint::none) {
        qint64 worker = 0;
        ASSERT_TRUE(waitUntil([&] {
            worker = TestFiles::readText(QStringLiteral("/proc/%1/task/%1/children").arg(strace.processId()))
                         .trimmed().toLongLong();
            return worker > 1 && heldAtItsStep(worker);
        }, 60s)) << startedSoFar().join(u'|').toStdString();  // the swap back comes after the 30 s wait
        ::kill(pid_t(worker), SIGKILL);
    }
    ASSERT_TRUE(strace.waitForFinished(60000));
    // A new version that started holds the lock for its 10 s: let it end first.
    ASSERT_TRUE(waitUntil([] { return !InstanceLock::isHeld(InstanceLock::path()); }, 20s));

    theNextStartLeaves(GetParam().liveAfterNextStart);
}

INSTANTIATE_TEST_SUITE_P(
    KillPoints, InterruptedUpdate,
    testing::Values(RecoveryCase {"not_killed_starts", KillPoint::none, Program::runs, "Vorn 2.0.0"},
                    RecoveryCase {"after_the_record_starts", KillPoint::afterTheRecord, Program::runs, "Vorn 1.0.0"},
                    RecoveryCase {"after_the_record_exits", KillPoint::afterTheRecord, Program::quits, "Vorn 1.0.0"},
                    RecoveryCase {"inside_the_exchange_starts", KillPoint::insideTheFirstExchange, Program::runs,
                                  "Vorn 1.0.0"},
                    RecoveryCase {"inside_the_exchange_exits", KillPoint::insideTheFirstExchange, Program::quits,
                                  "Vorn 1.0.0"},
                    RecoveryCase {"during_the_wait_starts", KillPoint::duringTheWait, Program::runs, "Vorn 1.0.0"},
                    RecoveryCase {"during_the_wait_exits", KillPoint::duringTheWait, Program::quits, "Vorn 1.0.0"},
                    RecoveryCase {"after_the_swap_back_exits", KillPoint::afterTheSwapBack, Program::quits,
                                  "Vorn 1.0.0"},
                    RecoveryCase {"two_starts_at_once_exits", KillPoint::twoStartsAtOnce, Program::vornExitsAtOnce,
                                  "Vorn 1.0.0"},
                    RecoveryCase {"a_start_killed_inside_its_exchange_exits", KillPoint::insideTheRecoveryExchange,
                                  Program::vornExitsAtOnce, "Vorn 1.0.0"},
                    RecoveryCase {"the_workers_pid_taken_by_another_exits", KillPoint::workerPidTakenByAnother,
                                  Program::vornExitsAtOnce, "Vorn 1.0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemporaryInstall, theInstanceLockIsHeldOnlyWhileAProcessHoldsIt)
{
    const QString lock = InstanceLock::path();
    EXPECT_FALSE(InstanceLock::isHeld(lock));  // no file yet
    QDir().mkpath(QFileInfo(lock).absolutePath());
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), lock, QStringLiteral("sleep"), QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted());
    EXPECT_TRUE(UpdateInstaller::waitForInstanceLock(lock, 5s));
    holder.kill();
    holder.waitForFinished();
    EXPECT_FALSE(InstanceLock::isHeld(lock));
}

TEST_F(TemporaryInstall, aParentThatOutlivesTheWaitLeavesEverythingAsItWas)
{
    QProcess parent;
    const UpdateInstaller::WorkerRequest request {parentFor(parent, "30"), site.liveApp, site.stagedApp()};

    UpdateInstaller::WorkerOptions options;
    options.parentWait = 300ms;
    EXPECT_EQ(UpdateInstaller::runWorker(request, options), 1);

    EXPECT_EQ(versionAt(site.liveApp), QStringLiteral("Vorn 1.0.0"));
    EXPECT_EQ(versionAt(site.stagedApp()), QStringLiteral("Vorn 2.0.0"));
    EXPECT_FALSE(waitUntil([&] { return QFileInfo::exists(marker); }, 1s));
    parent.kill();
    parent.waitForFinished();
}

TEST_F(TemporaryInstall, aFailedSwapStartsTheUnchangedApplicationAgain)
{
    QDir(site.stagedApp()).removeRecursively();
    const UpdateInstaller::WorkerRequest request {qint32(::getpid()) + 100000, site.liveApp, site.stagedApp()};

    EXPECT_EQ(UpdateInstaller::runWorker(request), 1);

    EXPECT_EQ(versionAt(site.liveApp), QStringLiteral("Vorn 1.0.0"));
    EXPECT_EQ(started(), QStringList {QStringLiteral("1.0.0 ")});
    try {
        UpdateInstaller::atomicSwap(site.liveApp, site.stagedApp());
        ADD_FAILURE() << "swapped with nothing";
    } catch (const InstallerError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Atomic app swap failed with errno 2: No such file or directory"));
    }
}

TEST_F(TemporaryInstall, aSecondSwapExchangesTheFoldersBack)
{
    UpdateInstaller::atomicSwap(site.liveApp, site.stagedApp());
    EXPECT_EQ(versionAt(site.liveApp), QStringLiteral("Vorn 2.0.0"));
    UpdateInstaller::atomicSwap(site.liveApp, site.stagedApp());
    EXPECT_EQ(versionAt(site.liveApp), QStringLiteral("Vorn 1.0.0"));
}

TEST_F(TemporaryInstall, theApplicationsOwnExecutableRunsTheWorker)
{
    // The real entry point, in worker mode, on the temporary installation.
    QProcess worker;
    worker.start(QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn"),
                 {kFlag, QString::number(::getpid() + 100000), site.liveApp, site.stagedApp()});
    ASSERT_TRUE(worker.waitForFinished(30000));
    EXPECT_EQ(worker.exitCode(), 0) << worker.readAllStandardError().toStdString();

    EXPECT_EQ(versionAt(site.liveApp), QStringLiteral("Vorn 2.0.0"));
    EXPECT_EQ(started(), QStringList {QStringLiteral("2.0.0 ")});
}

TEST_F(TemporaryInstall, aSubmittedWorkerIsStartedWithItsCommandLineAndRecordedUntilTheNextStart)
{
    const QString descriptor = UpdateInstaller::submitWorker(4242, site.liveApp, site.stagedApp(), site.executable(),
                                                             site.jobsFolder);

    const QString name = QFileInfo(descriptor).fileName();
    EXPECT_TRUE(name.startsWith(QLatin1String(UpdateInstaller::jobLabelPrefix)));
    EXPECT_EQ(name.size(), int(qstrlen(UpdateInstaller::jobLabelPrefix)) + 36 + 5);
    EXPECT_EQ(name, name.toLower());
    const QJsonObject recorded = TestFiles::readJsonObject(descriptor);
    EXPECT_EQ(recorded[QStringLiteral("Label")].toString() + QStringLiteral(".json"), name);
    const QStringList arguments {site.executable(), kFlag, QStringLiteral("4242"), site.liveApp, site.stagedApp()};
    EXPECT_EQ(recorded[QStringLiteral("ProgramArguments")].toVariant().toStringList(), arguments);
    EXPECT_EQ(started(), QStringList {QStringLiteral("1.0.0 ") + arguments.mid(1).join(u' ')});

    UpdateInstaller::cleanupLaunchAgents(site.jobsFolder);
    EXPECT_FALSE(QFileInfo::exists(site.jobsFolder));
}

TEST_F(TemporaryInstall, aSubmissionWithBrokenPathsWritesNothing)
{
    EXPECT_THROW(UpdateInstaller::submitWorker(4242, site.liveApp, root.filePath(QStringLiteral("Vorn-update.app")),
                                               site.executable(), site.jobsFolder),
                 InstallerError);
    EXPECT_FALSE(QFileInfo::exists(site.jobsFolder));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST(LaunchAgentCleanup, removesEveryDescriptorAndLeavesOtherFiles)
{
    QTemporaryDir jobs;
    TestFiles::writeText(jobs.filePath(QStringLiteral("a.json")), R"({"Label": "other.job", "Unit": "other.service"})");
    TestFiles::writeText(jobs.filePath(QStringLiteral("b.json")), "not json");
    TestFiles::writeText(jobs.filePath(QStringLiteral("c.txt")), "kept");

    UpdateInstaller::cleanupLaunchAgents(jobs.path());

    EXPECT_EQ(QDir(jobs.path()).entryList(QDir::Files), QStringList {QStringLiteral("c.txt")});
    UpdateInstaller::cleanupLaunchAgents(jobs.filePath(QStringLiteral("missing")));
}

// A tool given a time limit ends with all it started: a staged program's
// `--version` answer must leave nothing of it running.
TEST(ProcessRunner, aToolThatOutlivesItsLimitEndsWithEverythingItStarted)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("child"));
    const UpdateInstaller::ProcessResult result = UpdateInstaller::runProcess(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60 & echo $! > '%1'; sleep 60").arg(pidFile)},
        1000ms);
    EXPECT_EQ(result.status, -1);
    const qint32 child = TestFiles::readText(pidFile).trimmed().toInt();
    ASSERT_GT(child, 1);
    EXPECT_TRUE(UpdateInstaller::waitForProcessExit(child, 5s)) << "the tool's own child still runs";
    ::kill(child, SIGKILL);
}

// The relaunched version reads the same configuration and data as this one.
TEST(DetachedStart, carriesTheVariablesThatChooseTheInstallationsData)
{
    const QStringList names {QStringLiteral("VORN_BASE_PATH"), QStringLiteral("XDG_CONFIG_HOME"),
                             QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_DATA_HOME")};
    QHash<QString, std::optional<QByteArray>> saved;
    for (const QString& name : names) {
        const QByteArray variable = name.toLatin1();
        saved.insert(name, qEnvironmentVariableIsSet(variable.constData()) ? std::optional(qgetenv(variable.constData()))
                                                                           : std::nullopt);
        qputenv(name.toLatin1().constData(), "/srv/" + name.toLatin1());
    }
    const QStringList carried = UpdateInstaller::carriedEnvironment();
    for (const QString& name : names) {
        EXPECT_TRUE(carried.contains(QStringLiteral("%1=/srv/%1").arg(name))) << name.toStdString();
        if (const std::optional<QByteArray> before = saved.value(name))
            qputenv(name.toLatin1().constData(), *before);
        else
            qunsetenv(name.toLatin1().constData());
    }
}

TEST(ProcessRunner, returnsBothOutputsInFullAndTheStatus)
{
    const UpdateInstaller::ProcessResult result = UpdateInstaller::runProcess(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("head -c 300000 /dev/zero | tr '\\0' a; head -c 200000 /dev/zero | tr '\\0' b >&2; exit 3")});

    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.stdoutText, QString(300000, u'a'));
    EXPECT_EQ(result.stderrText, QString(200000, u'b'));
    EXPECT_EQ(result.message(), result.stderrText);
    EXPECT_THROW(UpdateInstaller::runProcess(QStringLiteral("/nonexistent/tool"), {}), VornError);
}

}
