// vorn-cli start|stop|restart|status: sends one command to the running Vorn
// over its control socket, prints the reply line and exits 0 when it says ok.
#include "Config/AppConfig.h"
#include "Server/AppControlServer.h"
#include "Shared/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include <cstdio>

namespace {

// Longer than the application's own 30-second wait, so its time-out reply arrives.
constexpr int kReplyWaitMs = 35000;
constexpr int kConnectWaitMs = 5000;

int usage()
{
    std::fputs("usage: vorn start|stop|restart|status\n", stderr);
    return 1;
}

int fail(const QString& text)
{
    std::fprintf(stderr, "vorn: %s\n", qPrintable(text));
    return 1;
}

}

int main(int argc, char* argv[])
{
    installLogFormat();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 1 || !AppControlServer::commandFromWire(arguments.first()))
        return usage();

    const QString socketPath = QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("control.sock"));
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kConnectWaitMs))
        return fail(QStringLiteral("Vorn is not running (%1: %2)").arg(socketPath, socket.errorString()));

    const QJsonObject request {{QStringLiteral("command"), arguments.first()}};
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
