// The `vorn` shim in a fresh home, run as a user runs it from a terminal: the
// commands that are not the application's control words reach the server's own
// command-line tool in the bundled runtime, which takes over the process (its
// pid, its signals, its exit status) with the server's environment and base
// path; `--help` shows both kinds; the application's own options stay here.
#include "ServerTestSupport.h"

#include "Support/RunTask.h"
#include "Support/SyncReply.h"
#include "Support/TempHome.h"

#include "Config/AppConfig.h"
#include "Config/ShellEnvWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

struct ShimRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class VornShimCommands : public ::testing::Test {
protected:
    VornShimCommands() { ShellEnvWriter::ensureCLIShim(QStringLiteral(VORN_BUNDLE_DIR), {}); }

    QString shim() const { return home.file(QStringLiteral(".vorn/bin/vorn")); }

    ShimRun run(const QStringList& words)
    {
        QProcess vorn;
        vorn.start(shim(), words);
        EXPECT_TRUE(vorn.waitForFinished(30000)) << words.join(u' ').toStdString();
        return {vorn.exitStatus() == QProcess::NormalExit ? vorn.exitCode() : -1,
                QString::fromUtf8(vorn.readAllStandardOutput()), QString::fromUtf8(vorn.readAllStandardError())};
    }

    TempHome home;
};

const QString kToolMessage = QStringLiteral("the development server does not start coding tools");

}

TEST_F(VornShimCommands, ALaunchCommandReachesTheServersToolWithItsExitStatus)
{
    const ShimRun launched = run({QStringLiteral("launch"), QStringLiteral("codex")});
    EXPECT_EQ(launched.exitCode, 2);
    EXPECT_TRUE(launched.err.contains(kToolMessage)) << launched.err.toStdString();
    EXPECT_TRUE(launched.err.contains(QStringLiteral("launch codex"))) << "the tool got the words unchanged";
    EXPECT_FALSE(launched.err.contains(QStringLiteral("start|stop|restart|status")));

    // The tool's options are optional: only the missing tool is named.
    const ShimRun bare = run({QStringLiteral("launch")});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_TRUE(bare.err.contains(QStringLiteral("the following arguments are required: tool")))
        << bare.err.toStdString();
    EXPECT_FALSE(bare.err.contains(QStringLiteral("options"))) << bare.err.toStdString();

    // A word the tool does not know is the tool's own usage error.
    const ShimRun unknown = run({QStringLiteral("START")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("invalid choice"))) << unknown.err.toStdString();
}

// `vorn` alone answers as `vorn --help` does.
TEST_F(VornShimCommands, HelpListsTheControlWordsAndTheToolsCommands)
{
    for (const QStringList& words : {QStringList{QStringLiteral("--help")}, QStringList{}}) {
        SCOPED_TRACE(words.join(u' ').toStdString());
        const ShimRun help = run(words);
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        for (const char* word : {"start|stop|restart|status", "restart", "server's command-line tool", "serve", "launch"})
            EXPECT_TRUE(help.out.contains(QLatin1String(word))) << word << "\n" << help.out.toStdString();
        EXPECT_LT(help.out.indexOf(QLatin1String("status")), help.out.indexOf(QLatin1String("launch")))
            << "the tool's help follows the control words";
    }
}

TEST_F(VornShimCommands, TheApplicationsOwnOptionsAreNeverForwarded)
{
    const QList<QStringList> cases {
        {QStringLiteral("--quit")},
        {QStringLiteral("--ask")},
        {QStringLiteral("--talk")},
        {QStringLiteral("--ask=hello")},
        {QStringLiteral("launch"), QStringLiteral("codex"), QStringLiteral("--talk")},
    };
    for (const QStringList& words : cases) {
        const ShimRun refused = run(words);
        const std::string shown = words.join(u' ').toStdString();
        EXPECT_EQ(refused.exitCode, 2) << shown;
        EXPECT_TRUE(refused.err.contains(QStringLiteral("is an option of the Vorn application"))) << shown;
        // Where the option does work: the application executable, and for Quit the launcher's action.
        const QString option = words.last().section(QLatin1Char('='), 0, 0);
        EXPECT_TRUE(refused.err.contains(QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn ") + option))
            << refused.err.toStdString();
        if (option == QLatin1String("--quit")) {
            EXPECT_TRUE(refused.err.contains(QStringLiteral("\"Quit Vorn\""))) << refused.err.toStdString();
        }
        EXPECT_FALSE(refused.err.contains(kToolMessage)) << shown;
        EXPECT_FALSE(refused.err.contains(QStringLiteral("usage: vorn [-h]"))) << shown << ": the tool ran";
    }
}

TEST_F(VornShimCommands, TheToolBecomesTheProcessWithTheServersBasePath)
{
    // The base path comes from the pointer file, as the application keeps it.
    const QString base = home.file(QStringLiteral("elsewhere"));
    const int port = freeLoopbackPort();
    writeServerSettings(base, port);
    AppConfig::writeBootstrapBasePath(base);

    QProcess vorn;
    vorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vorn.start(shim(), {QStringLiteral("serve")});
    ASSERT_TRUE(vorn.waitForStarted());

    QNetworkAccessManager network;
    const QUrl health(QStringLiteral("http://127.0.0.1:%1/health").arg(port));
    SyncReply reply;
    ASSERT_TRUE(waitUntil([&] {
        reply = awaitReply(network.get(QNetworkRequest(health)), 2s);
        return reply.status == 200;
    }, 30s)) << "the server never answered on the port of " << base.toStdString();
    EXPECT_EQ(reply.json().value(QStringLiteral("pid")).toInteger(), vorn.processId())
        << "the shim and vorn-cli handed their process over";
    EXPECT_TRUE(QFileInfo::exists(QDir(base).filePath(QStringLiteral("logs/server.log"))));

    ::kill(static_cast<pid_t>(vorn.processId()), SIGINT);
    ASSERT_TRUE(vorn.waitForFinished(10000));
    EXPECT_EQ(vorn.exitStatus(), QProcess::NormalExit) << "Ctrl-C reached the tool, which ends cleanly";
    EXPECT_EQ(vorn.exitCode(), 0);
}
