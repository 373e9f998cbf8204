// Linked into a build of the application's own entry point, this makes a Vorn
// that fails to start in the way named by Contents/Resources/fault.txt of its
// folder (none: it starts as Vorn does). Each failure comes where a release
// that does not run on a computer fails: once it holds the single-instance
// lock, while it creates its application object, or once its event loop runs;
// or it hangs there, or comes up long after the others would have.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

QByteArray fault()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    QFile file(QFileInfo(program).absolutePath() + QStringLiteral("/../Resources/fault.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Runs inside the application object's constructor: the lock is held by then.
void failAsTold()
{
    const QByteArray kind = fault();
    if (kind == "exits-at-once")
        std::_Exit(1);
    if (kind == "aborts-after-the-lock") {
        ::usleep(1500 * 1000);
        std::abort();
    }
    if (kind == "aborts-in-the-event-loop")
        QTimer::singleShot(1000, QCoreApplication::instance(), [] { std::abort(); });
    if (kind == "hangs-after-the-lock") {
        // As a start stuck in a call that never returns: not even SIGTERM ends it.
        std::signal(SIGTERM, SIG_IGN);
        ::sleep(600);
    }
    if (kind == "comes-up-late")
        ::sleep(40);  // a loaded computer, a first start that rebuilds its caches
}

}

Q_COREAPP_STARTUP_FUNCTION(failAsTold)
