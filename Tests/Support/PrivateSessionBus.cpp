/*
 * Starts dbus-daemon, reads the address it prints and, if asked, puts it in this process's
 * environment; destruction ends the daemon, by force after five seconds.
 */
#include "Support/PrivateSessionBus.h"

#include "Support/EndsWithTest.h"
#include "Support/RunTask.h"

using namespace std::chrono_literals;

PrivateSessionBus::PrivateSessionBus(Use use)
{
    endWithTest(m_daemon);
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    // An early exit without output ends the wait too; the address then stays empty and ready() is
    // false.
    waitUntil([this] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; }, 10s);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (use == Use::asSessionBus && ready())
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus()
{
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    m_daemon.waitForFinished(5000);
}
