// The built application as a real process in a temporary home, against the
// development server it supervises: the launch without a window, the control
// commands of vorn-cli, the termination signals, the single instance, the
// first run and the updater worker's malformed invocation.
#include "AppShellHarness.h"

#include "Server/ServerProcess.h"
#include "Support/Wayland/SwayDesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include <csignal>
#include <unistd.h>

namespace {

// A process id of 0, which runningServer() gives on failure, counts as not gone, so a wait on it
// fails instead of passing. A zombie still has its folder under /proc and counts as present, so
// this turns true only after the process has been reaped.
bool processGone(qint64 pid)
{
    return pid > 0 && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Gone, or a zombie waiting for whoever adopted it to reap it.
bool processEnded(qint64 pid)
{
    // The third field of the stat line is the state letter, and Z is a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // With no stat file to open, the folder under /proc decides: missing means ended, while a file
    // that exists but cannot be read means still there.
    if (!stat.open(QIODevice::ReadOnly))
        return processGone(pid);
    const QByteArray line = stat.readAll();
    // The second field is the program's name in parentheses and may itself hold spaces or a
    // closing parenthesis, so the search runs from the end. In "4711 (vorn) Z 1" the last
    // parenthesis is at 10 and the state letter two further on, at 12.
    const qsizetype name = line.lastIndexOf(')');
    return name >= 0 && line.mid(name + 2, 1) == "Z";
}

}

// One application goes through the commands in a fixed order, and each step starts from the state
// the step before left: running, stopped, started twice, restarted, stopped, then refused because
// the port is taken.
TEST(AppShellProcess, LaunchesWithoutAWindowAndAnswersEveryControlCommand)
{
    // The home comes before the process: vorn must find the settings written at launch, and
    // destruction in reverse order ends vorn before its home goes. The other tests keep the same
    // order.
    ShellHome home;
    Vorn vorn;
    // The id is kept because stop must end this very process; a later status could not tell which
    // server had been running.
    const qint64 first = vorn.runningServer();
    ASSERT_GT(first, 0) << vorn.log().toStdString();
    // log() keeps what it has read so far, so a check for a missing line covers the whole run up
    // to here.
    EXPECT_FALSE(vorn.log().contains(QStringLiteral("main window opened"))) << "a window opened at launch";

    const Reply stopped = cli(QStringLiteral("stop"));
    EXPECT_EQ(stopped.exitCode, 0);
    // The whole object is compared, so a field too many, such as a leftover pid, fails as well as
    // a wrong value.
    EXPECT_EQ(stopped.json, (QJsonObject {{"ok", true}, {"status", "stopped"}, {"state", "stopped"},
                                          {"host", "127.0.0.1"}, {"port", home.port}, {"message", "Vorn stopped"}}));
    // The reply alone does not prove that the process ended, so the id from before the stop is
    // looked up too.
    EXPECT_TRUE(waitUntil([&] { return processGone(first); }, 5s));

    const Reply started = cli(QStringLiteral("start"));
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(started.json.value(QStringLiteral("status")), QStringLiteral("starting"));
    // A second start must find the server the first one made: the same pid shows that no other
    // process was launched.
    const Reply again = cli(QStringLiteral("start"));
    EXPECT_EQ(again.json.value(QStringLiteral("status")), QStringLiteral("running"));
    EXPECT_EQ(again.json.value(QStringLiteral("pid")), started.json.value(QStringLiteral("pid")));

    const Reply restarted = cli(QStringLiteral("restart"));
    EXPECT_EQ(restarted.json.value(QStringLiteral("status")), QStringLiteral("starting"));
    // A new pid is what tells a restart from a reply that left the old server in place.
    EXPECT_NE(restarted.json.value(QStringLiteral("pid")), started.json.value(QStringLiteral("pid")));

    // Another program takes the port while the server is stopped.
    ASSERT_EQ(cli(QStringLiteral("stop")).exitCode, 0);
    // The listener belongs to this test process, which is why the expected message names the id
    // from getpid(). It must listen until the reply is in, or the start would find the port free.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, static_cast<quint16>(home.port)));
    // A refused start is an answer, not a failure of the application: vorn-cli exits with 1 and a
    // JSON reply, and vorn itself still has to end in order on the signal below.
    const Reply conflict = cli(QStringLiteral("start"));
    EXPECT_EQ(conflict.exitCode, 1);
    EXPECT_EQ(conflict.json, (QJsonObject {{"ok", false}, {"status", "port_conflict"}, {"state", "failed"},
                                           {"host", "127.0.0.1"}, {"port", home.port},
                                           {"message", QStringLiteral("Port %1 is in use by PID %2.").arg(home.port).arg(::getpid())}}));
    holder.close();
    // 143 is 128 + 15, the shell's convention for SIGTERM. exitAfter() gives -1 for a process the
    // signal itself killed, so 143 shows that vorn caught the signal and exited by its own code.
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

// The release check at launch asks the feed from a process of its own: the
// application that stays, idling in the tray, never maps the TLS stack.
TEST(AppShellProcess, TheLaunchUpdateCheckLeavesNoTLSInTheApplication)
{
    ShellHome home;
    Vorn vorn;
    ASSERT_GT(vorn.runningServer(), 0) << vorn.log().toStdString();
    // The maps file lists the files mapped into the process at this moment, so a library loaded at
    // run time shows up just like a linked one. The names searched for are OpenSSL's two libraries
    // and Qt's TLS plugin for them.
    const auto tlsMapped = [&] {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(vorn.process.processId()));
        if (!maps.open(QIODevice::ReadOnly))
            return false;
        const QByteArray mapped = maps.readAll();
        return mapped.contains("libssl") || mapped.contains("libcrypto") || mapped.contains("opensslbackend");
    };
    // This machine reaches no feed, so the check ends with its failure line.
    EXPECT_TRUE(waitUntil([&] { return vorn.log().contains(QStringLiteral("update check failed")) || tlsMapped(); }, 60s))
        << vorn.log().toStdString();
    // The wait above ends on either event, so its success does not say which one came. This second
    // look decides: by now the check has failed as expected or the library is there.
    EXPECT_FALSE(tlsMapped()) << "the application mapped OpenSSL";
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

namespace {

// The libraries only voice needs: the module and what it links.
const QByteArray kVoiceLibraries[] = {"vorn-voice.so", "libQt6Multimedia", "libpulse", "libwebrtc_audio_processing",
                                      "libSoundTouch", "libspeexdsp"};

// Gives the entries of kVoiceLibraries found in the process's memory map, in the order of that
// array; empty when none is mapped or the map cannot be read.
QByteArrayList voiceLibrariesMapped(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const QByteArray mapped = maps.readAll();
    QByteArrayList found;
    // The names are matched as parts of the mapped paths, so a version suffix does not matter:
    // "libpulse" also finds "libpulse.so.0".
    for (const QByteArray& library : kVoiceLibraries)
        if (mapped.contains(library))
            found << library;
    return found;
}

// The first use of voice, from a later start with --talk: the conversation
// when Talk AI is on (it reads the microphone), the Ask AI settings when off.
struct FirstVoiceUseRow {
    const char* name;
    // Written before vorn starts, so that the settings are in place at launch.
    const char* prefs;  // ask-ai.json; null: as at first
    // The line in the running instance's log that shows the handed-over start was carried out; it
    // differs because one row starts a conversation and the other opens a window.
    const char* logLine;
};

// GoogleTest finds this through the argument's namespace and prints the row's name in failure
// messages; without it the row would appear as raw bytes.
void PrintTo(const FirstVoiceUseRow& row, std::ostream* out)
{
    *out << row.name;
}

// The fixture holds no state: each row gets its own home and its own process in the test body, so
// libraries mapped for one row cannot show up in the other.
class VoiceStackLoading : public ::testing::TestWithParam<FirstVoiceUseRow> {};

// The first row needs both switches, the outer one for the assistants and the one inside "talk".
// The second row writes no file and so tests a home as it is at first.
const FirstVoiceUseRow kFirstVoiceUses[] = {
    {"TalkAIConversation", R"({"enabled":true,"talk":{"enabled":true,"model":"voice"}})",
     "Vorn: --talk: the Talk AI shortcut"},
    {"AskAISettings", nullptr, "Vorn: main window opened"},
};

}

// The idle application does without the sound libraries: they are mapped the
// first time voice is used, never at launch.
TEST_P(VoiceStackLoading, TheIdleApplicationMapsTheVoiceLibrariesOnlyOnceVoiceIsUsed)
{
    const FirstVoiceUseRow& row = GetParam();
    ShellHome home;
    if (row.prefs)
        AtomicFile::write(QDir(home.support()).filePath(QStringLiteral("ask-ai.json")), row.prefs);
    Vorn vorn;
    ASSERT_GT(vorn.runningServer(), 0) << vorn.log().toStdString();
    const qint64 pid = vorn.process.processId();
    // Compared as joined text rather than as a count, so that a failure prints the names of the
    // libraries found.
    EXPECT_EQ(voiceLibrariesMapped(pid).join(' ').toStdString(), "") << "mapped by the idle application";

    // The later process ends with 0 once it has handed its argument over. What follows happens in
    // the first process, so its log and its memory map are the ones watched.
    ASSERT_EQ(startLater({QStringLiteral("--talk")}), 0);
    EXPECT_TRUE(waitUntil([&] { return vorn.log().contains(QLatin1String(row.logLine)); }, 20s))
        << vorn.log().toStdString();
    // Every entry has to be there, six in all, since a single one could have come in by another
    // way. The wait is needed because the log line of the row can come before the loading is done.
    EXPECT_TRUE(waitUntil([&] { return voiceLibrariesMapped(pid).size() == qsizetype(std::size(kVoiceLibraries)); }, 20s))
        << "mapped once voice was used: " << voiceLibrariesMapped(pid).join(' ').toStdString() << "\n"
        << vorn.log().toStdString();
    EXPECT_TRUE(waitUntil([&] { return vorn.log().contains(QStringLiteral("Vorn: voice module loaded from")); }, 20s))
        << vorn.log().toStdString();
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

// The row's name becomes the end of the test's name, as in FirstUse/VoiceStackLoading and so on
// /AskAISettings, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(FirstUse, VoiceStackLoading, ::testing::ValuesIn(kFirstVoiceUses),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain start and a start from the link ask for the same window. Both processes have ended
// before the log is counted, and the two requests together should leave one line, not two.
TEST(AppShellProcess, ASecondStartOpensTheMainWindowOfTheFirstAndEnds)
{
    ShellHome home;
    Vorn vorn;
    ASSERT_GT(vorn.runningServer(), 0) << vorn.log().toStdString();

    for (const QStringList& arguments : {QStringList {}, QStringList {QStringLiteral("vornapp://main")}}) {
        QProcess second;
        second.start(kBin + QStringLiteral("vorn"), arguments);
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    EXPECT_TRUE(waitUntil([&] { return vorn.log().count(QStringLiteral("Vorn: main window opened")) == 1; }, 10s))
        << vorn.log().toStdString();
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

// Here no instance is running yet, so the link is carried out by the process that received it,
// unlike a plain first start, which opens no window.
TEST(AppShellProcess, AFirstStartFromTheMainWindowLinkOpensIt)
{
    ShellHome home;
    Vorn vorn({QStringLiteral("vornapp://main")});
    ASSERT_GT(vorn.runningServer(), 0) << vorn.log().toStdString();
    EXPECT_TRUE(waitUntil([&] { return vorn.log().count(QStringLiteral("Vorn: main window opened")) == 1; }, 10s))
        << vorn.log().toStdString();
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

namespace {

// A later start of the application executable, to its end.
struct LaterStart {
    // Stays -1 when the process did not end in time or was ended by a signal, so an abort can be
    // told from an orderly exit with 1.
    int exitCode = -1;
    QString standardError;
};

// The first entry of `command` is the program and the rest are its arguments, so the list must not
// be empty. The program need not be vorn itself: a wrapper that goes on to run it works the same
// way.
LaterStart run(const QStringList& command, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess later;
    later.setProcessEnvironment(environment);
    later.start(command.first(), command.mid(1));
    // On a timeout or a crash the standard error is dropped with the result; a caller then sees -1
    // and an empty text.
    if (!later.waitForFinished(40000) || later.exitStatus() != QProcess::NormalExit)
        return {};
    return {later.exitCode(), QString::fromUtf8(later.readAllStandardError())};
}

// This process's environment without a display, as in a text console or an
// SSH session.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: with a platform such as offscreen forced, Qt would need no display
    // and the start would not fail as the tests expect.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

LaterStart startAgain(const QStringList& arguments = {})
{
    return run(QStringList {kBin + QStringLiteral("vorn")} + arguments);
}

// No default for `arguments` here: a caller that passes an environment also passes a list, if need
// be an empty one.
LaterStart startAgain(const QProcessEnvironment& environment, const QStringList& arguments)
{
    return run(QStringList {kBin + QStringLiteral("vorn")} + arguments, environment);
}

// The value of `key` in `group` of the built desktop entry; empty when absent.
QString desktopValue(const QString& group, const QString& key)
{
    QFile file(QStringLiteral(VORN_BUNDLE_DIR "/vorn.desktop"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The same key can stand in several groups, Exec for one, so the lines are read in order and
    // the group they belong to is remembered.
    QString current;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Drops the brackets: "[Desktop Entry]" has 15 characters, and the 13 from position 1 are
        // the group's name. The equals sign in the comparison below keeps a key from matching a
        // longer one, such as "Name" and "Name[de]=".
        if (line.startsWith(QLatin1Char('[')))
            current = line.mid(1, line.size() - 2);
        else if (current == group && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

// The command of the desktop entry's action `name`, as a launcher runs it;
// empty when the entry does not list the action or lacks its group.
QStringList desktopAction(const QString& name)
{
    // Desktop entry lists usually end in a semicolon, which would leave an empty last item without
    // SkipEmptyParts.
    const QStringList actions = desktopValue(QStringLiteral("Desktop Entry"), QStringLiteral("Actions"))
                                    .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // A group without its name in Actions is not shown by a launcher, so both are needed.
    // splitCommand() breaks the line at spaces outside double quotes; a missing Exec gives an
    // empty list.
    const QString exec = desktopValue(QStringLiteral("Desktop Action ") + name, QStringLiteral("Exec"));
    return actions.contains(name) ? QProcess::splitCommand(exec) : QStringList {};
}

}

TEST(AppShellProcess, TheDesktopEntryNamesOneMainCategorySoMenusListItOnce)
{
    // The main categories of the desktop menu specification.
    const QStringList main {"AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics",
                            "Network", "Office", "Science", "Settings", "System", "Utility"};
    const QStringList categories = desktopValue(QStringLiteral("Desktop Entry"), QStringLiteral("Categories"))
                                       .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Additional categories are passed over: a menu places an entry by its main categories, and an
    // entry with two of them may be listed twice.
    QStringList named;
    for (const QString& category : categories)
        if (main.contains(category))
            named << category;
    EXPECT_EQ(named.size(), 1) << categories.join(QLatin1Char(';')).toStdString();
}

// A stopped process keeps its listening socket, and the kernel still accepts connections for it,
// so a later start can connect but gets no answer. That must not be taken for the dead socket of a
// crashed instance, which the next test covers.
TEST(AppShellProcess, AStoppedInstanceIsNeverReplacedAndAnswersOnceItRunsAgain)
{
    ShellHome home;
    Vorn vorn;
    const qint64 server = vorn.runningServer();
    ASSERT_GT(server, 0) << vorn.log().toStdString();
    const pid_t first = static_cast<pid_t>(vorn.process.processId());

    ::kill(first, SIGSTOP);
    // No assertion stands between the two signals: one that left the test early would leave the
    // instance stopped. The start has to give up by itself within the 40 seconds run() allows.
    const LaterStart refused = startAgain();
    ::kill(first, SIGCONT);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.standardError.contains(QStringLiteral("Vorn is already running but does not answer")))
        << refused.standardError.toStdString();
    // A start that wrongly took over would go on to supervise a server of its own and log about
    // it.
    EXPECT_FALSE(refused.standardError.contains(QStringLiteral("Vorn: server"))) << "a second application started";
    EXPECT_TRUE(QFileInfo::exists(home.instanceSocket())) << "the running instance's socket was removed";

    // Running again, the instance drops the start that gave up on it (and was
    // told it failed), then takes later starts as before.
    EXPECT_TRUE(waitUntil([&] { return vorn.log().contains(QStringLiteral("gave up before its request was taken")); }, 30s))
        << vorn.log().toStdString();
    EXPECT_EQ(stateOf(cli(QStringLiteral("status"))), QStringLiteral("running"));
    // Has to come before the next start, which does open the window: the log is cumulative, so
    // afterwards the two could not be told apart.
    EXPECT_FALSE(vorn.log().contains(QStringLiteral("Vorn: main window opened"))) << "a start that failed was carried out";
    EXPECT_EQ(startAgain().exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return vorn.log().contains(QStringLiteral("Vorn: main window opened")); }, 30s));
    EXPECT_EQ(stateOf(cli(QStringLiteral("status"))), QStringLiteral("running"));
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
    EXPECT_TRUE(waitUntil([&] { return processGone(server); }, 3s));
}

TEST(AppShellProcess, TheSocketOfACrashedInstanceIsTakenOver)
{
    ShellHome home;
    // Kept outside the block because the id is still needed after the crashed instance's object is
    // gone.
    qint64 server = 0;
    {
        Vorn crashed;
        server = crashed.runningServer();
        ASSERT_GT(server, 0) << crashed.log().toStdString();
        // Called for its wait: after SIGKILL the result is -1 in any case, but on return the
        // process has ended.
        crashed.exitAfter(SIGKILL);
    }
    ::kill(static_cast<pid_t>(server), SIGKILL);  // the crash left its server behind
    // The next instance uses the same home and so the same port, which the old server must have
    // given up first.
    ASSERT_TRUE(waitUntil([&] { return processGone(server); }, 5s));
    // The precondition of the test: SIGKILL runs no cleanup, so the socket file stays. Without it
    // the start below would meet an ordinary empty home and show nothing about taking over.
    ASSERT_TRUE(QFileInfo::exists(home.instanceSocket()));

    Vorn vorn;
    ASSERT_GT(vorn.runningServer(), 0) << vorn.log().toStdString();
    EXPECT_EQ(startAgain().exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return vorn.log().contains(QStringLiteral("Vorn: main window opened")); }, 10s))
        << vorn.log().toStdString();
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

TEST(AppShellProcess, QuitFromTheDesktopEntryEndsTheRunningInstanceAndDoesNothingWithoutOne)
{
    ShellHome home;
    const QStringList quit = desktopAction(QStringLiteral("quit"));
    // Fatal on a mismatch, since run() takes the first entry of the list and a missing action
    // gives an empty one.
    ASSERT_EQ(quit, (QStringList {kBin + QStringLiteral("vorn"), QStringLiteral("--quit")}));
    // Run before any instance exists: a Quit must not become a first start, so no server line and
    // neither of the two sockets may appear.
    const LaterStart alone = run(quit);
    EXPECT_EQ(alone.exitCode, 0) << alone.standardError.toStdString();
    EXPECT_FALSE(alone.standardError.contains(QStringLiteral("Vorn: server"))) << alone.standardError.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.instanceSocket()));
    EXPECT_FALSE(QFileInfo::exists(home.controlSocket()));

    Vorn vorn;
    const qint64 server = vorn.runningServer();
    ASSERT_GT(server, 0) << vorn.log().toStdString();
    EXPECT_EQ(run(quit).exitCode, 0);
    // No signal is sent here, so exitAfter() does not fit: the process ends on the request it was
    // handed, with 0 instead of a signal's status.
    ASSERT_TRUE(vorn.process.waitForFinished(20000)) << vorn.log().toStdString();
    EXPECT_EQ(vorn.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vorn.process.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return processGone(server); }, 3s)) << "the server outlived vorn";
    EXPECT_FALSE(QFileInfo::exists(home.instanceSocket()));
    EXPECT_FALSE(vorn.log().contains(QStringLiteral("main window opened")));
}

TEST(AppShellProcess, WithoutADisplayTheHandOverWorksAndAPlainStartSaysWhyItCannot)
{
    {
        // A home that never ran Vorn keeps nothing of a Quit with nothing running.
        TempHome untouched;
        const LaterStart quit = run({kBin + QStringLiteral("vorn"), QStringLiteral("--quit")}, withoutDisplay());
        EXPECT_EQ(quit.exitCode, 0) << quit.standardError.toStdString();
        // The path is built from dataHome() because a ShellHome would spoil the check: its
        // support() makes this very folder, and its constructor writes a file there.
        EXPECT_FALSE(QFileInfo::exists(QDir(untouched.dataHome()).filePath(QStringLiteral("Vorn"))))
            << "a Quit with no instance made the application's folder";
    }
    ShellHome home;
    const LaterStart alone = startAgain(withoutDisplay(), {});
    EXPECT_EQ(alone.exitCode, 1) << "no clean exit (an abort reads as -1)";
    // One line means no line break once the ends are trimmed. Empty output would pass as well, so
    // the next check asks for the text.
    EXPECT_EQ(alone.standardError.trimmed().count(QLatin1Char('\n')), 0) << alone.standardError.toStdString();
    EXPECT_TRUE(alone.standardError.contains(QStringLiteral("no display"))) << alone.standardError.toStdString();

    Vorn vorn;
    ASSERT_GT(vorn.runningServer(), 0) << vorn.log().toStdString();
    // The same command that just failed now succeeds: with an instance to hand over to, the later
    // process needs no display, and the window opens in the running one.
    const LaterStart forward = startAgain(withoutDisplay(), {});
    EXPECT_EQ(forward.exitCode, 0) << forward.standardError.toStdString();
    EXPECT_TRUE(waitUntil([&] { return vorn.log().contains(QStringLiteral("Vorn: main window opened")); }, 10s))
        << vorn.log().toStdString();
    const LaterStart quit = startAgain(withoutDisplay(), {QStringLiteral("--quit")});
    EXPECT_EQ(quit.exitCode, 0) << quit.standardError.toStdString();
    ASSERT_TRUE(vorn.process.waitForFinished(20000)) << vorn.log().toStdString();
    EXPECT_EQ(vorn.process.exitCode(), 0);
}

TEST(AppShellProcess, AskAndTalkOpenTheirAssistantWhenOnAndItsSettingsWhenOff)
{
    ShellHome home;
    const QStringList ask = desktopAction(QStringLiteral("ask"));
    const QStringList talk = desktopAction(QStringLiteral("talk"));
    ASSERT_EQ(ask, (QStringList {kBin + QStringLiteral("vorn"), QStringLiteral("--ask")}));
    ASSERT_EQ(talk, (QStringList {kBin + QStringLiteral("vorn"), QStringLiteral("--talk")}));
    {
        // Off, as they are at first: the action answers with the Ask AI settings.
        Vorn first({QStringLiteral("--talk")});
        ASSERT_GT(first.runningServer(), 0) << first.log().toStdString();
        EXPECT_TRUE(waitUntil([&] { return first.log().contains(QStringLiteral("Vorn: main window opened")); }, 10s))
            << first.log().toStdString();
        EXPECT_TRUE(first.log().contains(QStringLiteral("the assistant is off; opening the Ask AI settings")));
        // Together with the line before, this shows that the request was turned to the settings
        // instead of also starting a conversation.
        EXPECT_FALSE(first.log().contains(QStringLiteral("the Talk AI shortcut")));
        EXPECT_EQ(first.exitAfter(SIGTERM), 143);
    }
    // Written while no instance runs, so the next launch starts with both assistants on.
    AtomicFile::write(QDir(home.support()).filePath(QStringLiteral("ask-ai.json")),
                      R"({"enabled":true,"talk":{"enabled":true}})");
    {
        Vorn first({QStringLiteral("--talk")});
        ASSERT_GT(first.runningServer(), 0) << first.log().toStdString();
        EXPECT_TRUE(waitUntil([&] { return first.log().contains(QStringLiteral("Vorn: --talk: the Talk AI shortcut")); }, 10s))
            << first.log().toStdString();
        EXPECT_EQ(first.exitAfter(SIGTERM), 143);
    }
    // The third instance starts without arguments and gets both requests from later processes,
    // whereas the two before it had the argument on their own command line.
    Vorn vorn;
    ASSERT_GT(vorn.runningServer(), 0) << vorn.log().toStdString();
    EXPECT_EQ(run(ask).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return vorn.log().contains(QStringLiteral("Vorn: --ask: the Ask AI shortcut")); }, 10s))
        << vorn.log().toStdString();
    EXPECT_EQ(run(talk).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return vorn.log().contains(QStringLiteral("Vorn: --talk: the Talk AI shortcut")); }, 10s))
        << vorn.log().toStdString();
    // Checked after both requests, so the cumulative log covers the two of them.
    EXPECT_FALSE(vorn.log().contains(QStringLiteral("main window opened"))) << "an assistant's start opened the main window";
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

namespace {

struct SignalRow {
    const char* name;
    int signal;
    // 128 plus the signal's number, as a shell reports it: 1 for SIGHUP gives 129, 2 for SIGINT
    // 130, 3 for SIGQUIT 131 and 15 for SIGTERM 143.
    int status;
};

void PrintTo(const SignalRow& row, std::ostream* out)
{
    *out << row.name;
}

class AppShellSignal : public ::testing::TestWithParam<SignalRow> {};

}

TEST_P(AppShellSignal, RunsTheTerminationSequenceAndExitsWithTheSignalsStatus)
{
    const SignalRow& row = GetParam();
    ShellHome home;
    Vorn vorn;
    const qint64 server = vorn.runningServer();
    ASSERT_GT(server, 0) << vorn.log().toStdString();
    // Makes sure that the socket was there, so that its absence after the exit means it was
    // removed and not that it never existed.
    ASSERT_TRUE(QFileInfo::exists(home.controlSocket()));

    // vorn has to return normally with this status; if the signal's default action ended it,
    // exitAfter() would give -1.
    EXPECT_EQ(vorn.exitAfter(row.signal), row.status);
    EXPECT_TRUE(waitUntil([&] { return processGone(server); }, 3s)) << "the server outlived vorn";
    EXPECT_FALSE(QFileInfo::exists(home.controlSocket()));
    EXPECT_FALSE(QFileInfo::exists(home.instanceSocket()));
}

// A crash or a kill leaves no handler to stop the server: the server learns of
// its parent's death from the kernel and ends by itself, or its reaper ends it
// once the stop's grace has passed (a busy machine may take that long).
TEST(AppShellProcess, AKilledApplicationLeavesNoServerBehind)
{
    ShellHome home;
    Vorn vorn;
    const qint64 server = vorn.runningServer();
    ASSERT_GT(server, 0) << vorn.log().toStdString();
    ::kill(static_cast<pid_t>(vorn.process.processId()), SIGKILL);
    ASSERT_TRUE(vorn.process.waitForFinished(5000));
    // Taken from the default timing, so the limit follows when the server's grace period is
    // changed; the 5 seconds on top are slack for a busy machine.
    const auto grace = ServerProcess::Timing {}.stopGrace;
    // processEnded() and not processGone(): with vorn dead, the server is adopted by another
    // process, and until that one reaps it the entry in /proc remains.
    EXPECT_TRUE(waitUntil([&] { return processEnded(server); }, grace + 5s)) << "the server outlived a killed vorn";
}

INSTANTIATE_TEST_SUITE_P(Signals, AppShellSignal,
                         ::testing::Values(SignalRow {"term", SIGTERM, 143}, SignalRow {"int", SIGINT, 130},
                                           SignalRow {"hup", SIGHUP, 129}, SignalRow {"quit", SIGQUIT, 131}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppShellProcess, AFirstRunStartsNoServerAndTheSocketAnswersUnavailable)
{
    // No configuration is written and the port stays 0; just the shell-path question is answered
    // in advance.
    ShellHome home(false);
    Vorn vorn;
    // runningServer() would wait in vain, as no server runs in a first run, so the log line tells
    // when the application is up.
    ASSERT_TRUE(waitUntil([&] { return vorn.log().contains(QStringLiteral("showing the first-run window")); }, 15s))
        << vorn.log().toStdString();
    const Reply status = cli(QStringLiteral("status"));
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_EQ(status.json.value(QStringLiteral("status")), QStringLiteral("unavailable"));
    const Reply start = cli(QStringLiteral("start"));
    EXPECT_EQ(start.json.value(QStringLiteral("status")), QStringLiteral("unavailable"));
    // ShellHome(false) did not write this file, so finding it would mean that a server had run.
    EXPECT_FALSE(QFileInfo::exists(home.settings())) << "a server ran and wrote its configuration";
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

TEST(AppShellProcess, AMalformedWorkerInvocationExitsOneBeforeAnyWindowSystemIsNeeded)
{
    TempHome home;
    // A platform that does not exist: had the application object been made, it would abort.
    home.setEnv("QT_QPA_PLATFORM", QByteArray("no-such-platform"));
    QProcess vorn;
    // The worker's flag comes with arguments that do not make a valid call, and the process has to
    // reject them before it makes its application object.
    vorn.start(kBin + QStringLiteral("vorn"), {QStringLiteral("--vorn-update-worker"), QStringLiteral("1"), QStringLiteral("x")});
    ASSERT_TRUE(vorn.waitForFinished(15000));
    // An abort would show as a crash exit here, so this check tells whether the bad platform was
    // ever reached.
    EXPECT_EQ(vorn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vorn.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(vorn.readAllStandardError()).contains(QStringLiteral("Vorn: invalid updater worker invocation: ")));
}

namespace {

// Where a start finds its display and Qt's platform plugins.
struct DisplayRow {
    const char* name;
    bool waylandCompositor;   // a real compositor behind WAYLAND_DISPLAY
    bool hideWaylandPlugin;   // Qt's platform folder without the Wayland plugins
    // Used without a compositor; with one, its socket takes the place of this name. Null leaves
    // WAYLAND_DISPLAY unset.
    const char* waylandDisplay;
    // Just null or not null counts: the real display number is found at run time, so the text ":x"
    // in the rows is never used as a display.
    const char* x11Display;   // a display nothing listens on, or (with stoppedXServer) a stopped X server
    // A "%x" in it is replaced by the display that was really used.
    const char* lineNames;    // what the one line says; null: the start succeeds
    bool stoppedXServer = false;
};

void PrintTo(const DisplayRow& row, std::ostream* out)
{
    *out << row.name;
}

class AppShellDisplay : public ::testing::TestWithParam<DisplayRow> {};

// A display number nothing listens on.
QString silentX11Display()
{
    // Goes up until no socket file has the number: with X69 and X70 present the result is ":71".
    int number = 69;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    return QStringLiteral(":%1").arg(number);
}

// An X server that accepts connections and never answers them: Xvfb, stopped.
class StoppedXServer {
public:
    // The server must be fully up before it is stopped: its socket then listens, the kernel goes
    // on accepting connections, and a client waits for a reply that does not come.
    StoppedXServer()
    {
        // Xvfb picks a free display itself, so no other test's server is stopped.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        QByteArray number;
        // With -displayfd 1 Xvfb writes its display number and a line break to standard output
        // when ready. The text may arrive in pieces, so the line break marks it complete: "9"
        // alone could be the start of "99". A server that has already ended stops the wait early.
        waitUntil([&] {
            m_server.waitForReadyRead(100);
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        }, 20s);
        // Leaves the display empty, which callers take as failure. The check of the id also
        // matters for the signal below, since kill() with 0 would stop this test's own process
        // group.
        if (m_server.state() != QProcess::Running || m_server.processId() <= 0 || !number.contains('\n'))
            return;
        m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        ::kill(pid_t(m_server.processId()), SIGSTOP);
    }
    ~StoppedXServer()
    {
        // The same guard as in the constructor: a server that never started or has ended has no id
        // to signal.
        if (m_server.state() == QProcess::NotRunning || m_server.processId() <= 0)
            return;
        ::kill(pid_t(m_server.processId()), SIGCONT);
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    // Empty when Xvfb did not come up.
    const QString& display() const { return m_display; }

private:
    QString m_display;
    QProcess m_server;
};

// Whether the process `pid`'s environment holds `name`.
bool environmentHolds(qint64 pid, const QByteArray& name)
{
    // This file holds the environment the process was started with, as entries separated by null
    // bytes.
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The equals sign is part of the comparison, so a name does not match a longer one that begins
    // with it.
    for (const QByteArray& entry : file.readAll().split('\0'))
        if (entry.startsWith(name + '='))
            return true;
    return false;
}

// Runs `command` in a mount namespace of its own whose Qt platform-plugin
// folder holds only the X11 plugin, as on a system without qt6-wayland.
QStringList withoutWaylandPlugin(const QString& emptyFolder, const QStringList& command)
{
    const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    // Copied before the mount, which then hides the real folder behind this one for the command
    // alone: the mount ends with its namespace.
    QFile::copy(platforms + QStringLiteral("/libqxcb.so"), emptyFolder + QStringLiteral("/libqxcb.so"));
    // After the -c text, sh takes the next argument as $0, here the prepared folder, and the one
    // after as $1, the real one. shift drops $1, so "$@" is the command itself, and exec puts it
    // in the shell's place: its exit status and standard error reach run() unchanged. If the mount
    // fails, the command is not run.
    return QStringList {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("sh"),
                        QStringLiteral("-c"), QStringLiteral("mount --bind \"$0\" \"$1\" && shift && exec \"$@\""),
                        emptyFolder, platforms}
        + command;
}

}

TEST_P(AppShellDisplay, AStartWithoutAWorkingDisplaySaysSoInOneLineAndNeverAborts)
{
    const DisplayRow& row = GetParam();
    if (row.hideWaylandPlugin && ::geteuid() != 0)
        GTEST_SKIP() << "hiding Qt's Wayland plugin needs a mount namespace, which needs root";
    std::optional<SwayDesktop> sway;
    if (row.waylandCompositor) {
        sway.emplace();
        if (!sway->unavailable().isEmpty())
            GTEST_SKIP() << sway->unavailable().toStdString();
    }
    ShellHome home;
    // A platform forced from outside would take the choice away from the display variables this
    // test sets.
    home.home.setEnv("QT_QPA_PLATFORM", std::nullopt);
    home.home.setEnv("XDG_SESSION_TYPE", QByteArray("wayland"));
    const QString runtime = home.home.file(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // The runtime folder has to belong to its user alone. Qt warns about other permissions, and
    // such a warning would break the check for a single line below. The folder is new and empty,
    // so "wayland-nonexistent" finds no socket in it.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home.home.setEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString wayland = sway ? sway->socket() : QString::fromLatin1(row.waylandDisplay);
    home.home.setEnv("WAYLAND_DISPLAY", wayland.isEmpty() ? std::nullopt : std::optional(QFile::encodeName(wayland)));
    std::optional<StoppedXServer> stopped;
    if (row.stoppedXServer) {
        stopped.emplace();
        ASSERT_FALSE(stopped->display().isEmpty()) << "Xvfb did not start";
    }
    // Three cases: the stopped server's display, a number nothing listens on, or none at all,
    // which leaves DISPLAY unset.
    const QString x11 = stopped ? stopped->display() : row.x11Display ? silentX11Display() : QString();
    home.home.setEnv("DISPLAY", x11.isEmpty() ? std::nullopt : std::optional(x11.toLatin1()));

    // Rows without an expected line are those where the start must succeed. The variables are set
    // before the process is made, because it takes its environment at its start.
    if (!row.lineNames) {
        // What a launcher hands this start alone: its server never sees it.
        home.home.setEnv("XDG_ACTIVATION_TOKEN", QByteArray("launcher-token"));
        home.home.setEnv("DESKTOP_STARTUP_ID", QByteArray("launcher/vorn_TIME1"));
        Vorn vorn;
        const qint64 server = vorn.runningServer();
        EXPECT_GT(server, 0) << vorn.log().toStdString();
        for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
            EXPECT_FALSE(environmentHolds(server, name)) << name << " reached the server";
        // environmentHolds() also answers false when the file cannot be read, which would let the
        // two checks above pass for nothing. A variable that must be there shows that the reading
        // worked.
        EXPECT_TRUE(environmentHolds(server, "VORN_SUPERVISED")) << "the server's environment was not read";
        EXPECT_EQ(vorn.exitAfter(SIGTERM), 143) << vorn.log().toStdString();
        return;
    }
    QStringList command {kBin + QStringLiteral("vorn")};
    if (row.hideWaylandPlugin) {
        QDir().mkpath(home.home.file(QStringLiteral("platforms")));
        // The wrapper takes the place of the plain command; the checks below stay the same, since
        // exec hands vorn's own status and output through.
        command = withoutWaylandPlugin(home.home.file(QStringLiteral("platforms")), command);
    }
    const LaterStart start = run(command);
    EXPECT_EQ(start.exitCode, 1) << "no clean exit (an abort reads as -1)";
    EXPECT_EQ(start.standardError.trimmed().count(QLatin1Char('\n')), 0) << start.standardError.toStdString();
    EXPECT_TRUE(start.standardError.startsWith(QStringLiteral("Vorn: "))) << start.standardError.toStdString();
    // With display ":69" the expected text becomes "the X display :69 does not answer"; a row
    // without "%x" is left as it is.
    const QString named = QString::fromLatin1(row.lineNames).replace(QStringLiteral("%x"), x11);
    EXPECT_TRUE(start.standardError.contains(named)) << start.standardError.toStdString();
}

// The rows with a live compositor and the plugin present succeed, even beside a silent X display.
// The others must end in one line that names their own cause: the missing package, the Wayland
// display or the X display, whether nothing listens there or the server is stopped.
INSTANTIATE_TEST_SUITE_P(
    Displays, AppShellDisplay,
    ::testing::Values(DisplayRow {"WaylandOnlyPluginPresent", true, false, nullptr, nullptr, nullptr},
                      DisplayRow {"WaylandOnlyPluginAbsent", true, true, nullptr, nullptr, "qt6-wayland"},
                      DisplayRow {"WaylandDisplayMissing", false, false, "wayland-nonexistent", nullptr,
                                  "the Wayland display wayland-nonexistent does not answer"},
                      DisplayRow {"X11DisplaySilent", false, false, nullptr, ":x", "the X display %x does not answer"},
                      DisplayRow {"LiveWaylandBesideASilentX11Display", true, false, nullptr, ":x", nullptr},
                      DisplayRow {"X11ServerStopped", false, false, nullptr, ":x", "the X display %x does not answer", true}),
    [](const auto& info) { return std::string(info.param.name); });
