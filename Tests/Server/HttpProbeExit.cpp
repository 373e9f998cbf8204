// A small program for the blocking probe's exit: it leaves two requests
// running against a server that never answers, lets its application object
// go, and prints how many of the probe's threads still run after it. With
// "signal" it sends itself SIGTERM first and leaves as a signal makes it.
#include "Server/BlockingHttpProbe.h"
#include "Server/SignalHandlers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace std::chrono_literals;

namespace {

int probeThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("vorn-blocking"))
            ++count;
    }
    return count;
}

}

int main(int argc, char* argv[])
{
    std::optional<QCoreApplication> app(std::in_place, argc, argv);
    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost, 0))
        return 2;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/health").arg(silent.serverPort()));
    for (int attempt = 0; attempt < 2; ++attempt)
        if (BlockingHttpProbe::status(url, 30s, 100ms))
            return 3;
    std::printf("while it runs: %d\n", probeThreads());
    std::fflush(stdout);
    int status = 0;
    if (argc > 1 && std::strcmp(argv[1], "signal") == 0) {
        SignalHandlers::shared().install([] {});
        ::raise(SIGTERM);
        status = QCoreApplication::exec();
    }
    app.reset();
    // A stopped thread leaves the process's task list a moment after its
    // QThread says it finished.
    QElapsedTimer waited;
    waited.start();
    while (probeThreads() > 0 && waited.elapsed() < 2000)
        QThread::msleep(10);
    std::printf("after the application: %d\n", probeThreads());
    std::fflush(stdout);
    return status;
}
