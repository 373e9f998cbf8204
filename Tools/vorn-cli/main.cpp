// vorn-cli, the program behind the shim ~/.vorn/bin/vorn. start, stop, restart
// and status go to the running Vorn over its control socket and print its reply
// line (exit 0 when it says ok). Every other command belongs to the server's own
// command-line tool: this process becomes that tool (execve), so the terminal,
// signals such as Ctrl-C and the exit status are the tool's own.
#include "Config/AppConfig.h"
#include "Server/AppControlServer.h"
#include "Server/ServerCommandLine.h"
#include "Shared/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Longer than the application's own 30-second wait, so its time-out reply arrives.
constexpr int kReplyWaitMs = 35000;
constexpr int kConnectWaitMs = 5000;
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "usage: vorn start|stop|restart|status\n"
    "       vorn COMMAND [ARGS...]\n";

constexpr const char* kControlHelp =
    "\n"
    "Commands for the running Vorn application:\n"
    "  start     start the server\n"
    "  stop      stop the server\n"
    "  restart   restart the server\n"
    "  status    print the server's state as one line of JSON\n"
    "\n"
    "Every other command goes unchanged to the server's command-line tool:\n\n";

// The application's own options: a terminal user may type them here, but the
// server's tool must never receive them.
constexpr const char* kApplicationOptions[] = {"--quit", "--ask", "--talk"};

int fail(const QString& text, int status = 1)
{
    std::fprintf(stderr, "vorn: %s\n", qPrintable(text));
    return status;
}

int usage()
{
    std::fputs(kUsage, stderr);
    return 1;
}

std::optional<QString> applicationOption(const QStringList& words)
{
    for (const QString& word : words) {
        for (const char* option : kApplicationOptions) {
            if (word == QLatin1String(option) || word.startsWith(QLatin1String(option) + QLatin1Char('=')))
                return QString::fromLatin1(option);
        }
    }
    return std::nullopt;
}

// Says where the option belongs: the application executable beside this tool,
// or for "--quit" also the launcher's own "Quit Vorn".
QString applicationOptionRefusal(const QString& option)
{
    const QString application = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vorn"));
    const QString refusal = QStringLiteral("%1 is an option of the Vorn application, not a command of vorn").arg(option);
    if (option == QLatin1String("--quit"))
        return refusal + QStringLiteral("; to quit Vorn, choose \"Quit Vorn\" in its launcher or run: %1 --quit").arg(application);
    return refusal + QStringLiteral("; run: %1 %2").arg(application, option);
}

int sendControl(const QString& command)
{
    const QString socketPath = QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("control.sock"));
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kConnectWaitMs))
        return fail(QStringLiteral("Vorn is not running (%1: %2)").arg(socketPath, socket.errorString()));

    const QJsonObject request {{QStringLiteral("command"), command}};
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    socket.waitForBytesWritten(kConnectWaitMs);

    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(kReplyWaitMs))
        reply += socket.readAll();
    reply += socket.readAll();
    const QByteArray line = reply.left(reply.indexOf('\n'));
    if (line.isEmpty())
        return fail(QStringLiteral("no reply from Vorn"));

    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    return answer.value(QStringLiteral("ok")).toBool() ? 0 : 1;
}

std::optional<ServerCommandLine> serverTool(const QStringList& words)
{
    try {
        return ServerCommandLine::make(words);
    } catch (const PythonRuntime::ResolutionError& error) {
        fail(error.description());
        return std::nullopt;
    }
}

// The tool replaces this process; returns only when it could not be started.
// The words travel as the bytes they came in, whatever their encoding.
int execTool(const std::vector<QByteArray>& words)
{
    const std::optional<ServerCommandLine> tool = serverTool({});
    if (!tool)
        return 1;
    std::vector<QByteArray> argumentBytes {QFile::encodeName(tool->program)};
    for (const QString& argument : tool->arguments)
        argumentBytes.push_back(QFile::encodeName(argument));
    argumentBytes.insert(argumentBytes.end(), words.begin(), words.end());
    std::vector<QByteArray> environmentBytes;
    for (const QString& variable : tool->environment.toStringList())
        environmentBytes.push_back(variable.toLocal8Bit());

    const auto pointers = [](std::vector<QByteArray>& bytes) {
        std::vector<char*> list;
        for (QByteArray& item : bytes)
            list.push_back(item.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> arguments = pointers(argumentBytes);
    std::vector<char*> variables = pointers(environmentBytes);
    std::fflush(nullptr);
    ::execve(arguments.front(), arguments.data(), variables.data());
    return fail(QStringLiteral("could not start %1: %2").arg(tool->program, QString::fromLocal8Bit(std::strerror(errno))),
                126);
}

// Both kinds of command: the control words, then the tool's own help, read
// from the tool run as a child.
int help()
{
    std::fputs(kUsage, stdout);
    std::fputs(kControlHelp, stdout);
    std::fflush(stdout);
    const std::optional<ServerCommandLine> tool = serverTool({QStringLiteral("--help")});
    if (!tool)
        return 1;
    QProcess child;
    child.setProgram(tool->program);
    child.setArguments(tool->arguments);
    child.setProcessEnvironment(tool->environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start();
    if (!child.waitForStarted(kConnectWaitMs))
        return fail(QStringLiteral("could not start %1: %2").arg(tool->program, child.errorString()));
    child.waitForFinished(-1);
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 ? 0 : 1;
}

}

int main(int argc, char* argv[])
{
    // Taken before Qt sees them: they reach the tool exactly as typed.
    const std::vector<QByteArray> typed(argv + 1, argv + argc);
    installLogFormat();
    QCoreApplication app(argc, argv);
    QStringList words;
    for (const QByteArray& word : typed)
        words << QFile::decodeName(word);
    // Without a command, what each command does is the useful answer.
    if (words.isEmpty())
        return help();
    if (const std::optional<QString> option = applicationOption(words))
        return fail(applicationOptionRefusal(*option), kUsageError);
    if (AppControlServer::commandFromWire(words.first()))
        return words.size() == 1 ? sendControl(words.first()) : usage();
    if (words.size() == 1 && (words.first() == QLatin1String("--help") || words.first() == QLatin1String("-h")))
        return help();
    return execTool(typed);
}
