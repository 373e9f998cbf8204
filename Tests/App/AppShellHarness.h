#pragma once

// The built application as a real process in a temporary home: the home it
// runs in unattended, the process with its standard error, and vorn-cli.
#include "Support/EndsWithTest.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "Shared/AtomicFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>
#include <functional>
#include <ostream>

namespace {

using namespace std::chrono_literals;

inline const QString kBin = QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/");

struct Reply {
    int exitCode = -1;
    QJsonObject json;
};

inline Reply cli(const QString& command)
{
    QProcess tool;
    tool.start(kBin + QStringLiteral("vorn-cli"), {command});
    tool.waitForFinished(40000);
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QJsonDocument::fromJson(tool.readAllStandardOutput()).object()};
}

inline QString stateOf(const Reply& reply)
{
    return reply.json.value(QStringLiteral("state")).toString();
}

// A home in which vorn runs unattended: the shell-path question already
// answered, and (unless a first run) a configuration for a free loopback port.
class ShellHome {
public:
    explicit ShellHome(bool configured = true)
    {
        AtomicFile::write(QDir(support()).filePath(QStringLiteral("cli-path-prefs.json")),
                          R"({"suppressShellPathPrompt":true})");
        home.setEnv("VORN_BASE_PATH", QFile::encodeName(base()));
        if (!configured)
            return;
        port = freeLoopbackPort();
        QDir().mkpath(base());
        const QJsonObject server {{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), port}};
        AtomicFile::write(settings(), QJsonDocument(QJsonObject {{QStringLiteral("server"), server}}).toJson());
    }

    QString support() const
    {
        const QString folder = QDir(home.dataHome()).filePath(QStringLiteral("Vorn"));
        QDir().mkpath(folder);
        return folder;
    }
    QString base() const { return home.file(QStringLiteral("base")); }
    QString settings() const { return QDir(base()).filePath(QStringLiteral("settings.json")); }
    QString controlSocket() const { return QDir(support()).filePath(QStringLiteral("control.sock")); }
    QString instanceSocket() const { return QDir(support()).filePath(QStringLiteral("instance.sock")); }

    TempHome home;
    int port = 0;
};

// A later start of vorn: its exit status once it handed `arguments` to the
// running one (-1 if it did not end).
inline int startLater(const QStringList& arguments = {})
{
    QProcess later;
    endWithTest(later);
    later.start(kBin + QStringLiteral("vorn"), arguments);
    if (!later.waitForFinished(40000) || later.exitStatus() != QProcess::NormalExit)
        return -1;
    return later.exitCode();
}

// What a later start asks the running application for while a first run
// still asks its shell-path question; each would open a window of its own.
struct LaterStartRow {
    const char* name;
    const char* argument;  // null: a plain start
};

inline void PrintTo(const LaterStartRow& row, std::ostream* out)
{
    *out << row.name;
}

inline const LaterStartRow kLaterStartRows[] = {
    {"PlainStart", nullptr},
    {"MainLink", "vornapp://main"},
    {"Ask", "--ask"},  // the assistants are off in a first run
    {"Talk", "--talk"},
};

inline QStringList argumentsOf(const LaterStartRow& row)
{
    return row.argument ? QStringList {QString::fromLatin1(row.argument)} : QStringList {};
}

// Every title a process's windows bore while it was watched: a window that
// came and went between two looks at the desktop is still caught by most.
class TitlesSeen {
public:
    explicit TitlesSeen(std::function<QStringList()> titles) : m_titles(std::move(titles)) {}
    QStringList now()
    {
        const QStringList titles = m_titles();
        for (const QString& title : titles)
            if (!title.isEmpty() && !m_seen.contains(title))
                m_seen << title;
        return titles;
    }
    QStringList all() const { return m_seen; }

private:
    std::function<QStringList()> m_titles;
    QStringList m_seen;
};

// vorn with its standard error collected.
class Vorn {
public:
    explicit Vorn(const QStringList& arguments = {})
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        endWithTest(process);
        process.start(kBin + QStringLiteral("vorn"), arguments);
        process.waitForStarted();
    }
    ~Vorn()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QString log()
    {
        output += QString::fromUtf8(process.readAllStandardError());
        return output;
    }
    // Waits for the server to report running and answers its process id.
    qint64 runningServer()
    {
        Reply status;
        if (!waitUntil([&] { return stateOf(status = cli(QStringLiteral("status"))) == QLatin1String("running"); }, 30s))
            return 0;
        return status.json.value(QStringLiteral("pid")).toInteger();
    }
    int exitAfter(int signal)
    {
        // An ended process has no id: kill(0) would end this test's whole process group.
        if (process.processId() <= 0)
            return -1;
        ::kill(static_cast<pid_t>(process.processId()), signal);
        if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    QProcess process;
    QString output;
};

}
