/*
 * Runs the token source as a child process and talks to it in lines over its standard input and
 * output. Call ready before token: both take the next line, and the first one printed is the
 * "ready" notice.
 */
#include "Support/Wayland/LauncherWindow.h"

#include "Support/EndsWithTest.h"
#include "Support/RunTask.h"

using namespace std::chrono_literals;

LauncherWindow::LauncherWindow(const SwayDesktop& desktop, const QString& title)
{
    m_process.setProcessEnvironment(desktop.clientEnvironment());
    endWithTest(m_process);
    m_process.start(QStringLiteral(VORN_TEST_TOKEN_SOURCE), {title});
    m_process.waitForStarted();
}

LauncherWindow::~LauncherWindow()
{
    // End of input tells the child to exit, so kill is only for one that has not done so in time.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QString LauncherWindow::line()
{
    QString read;
    waitUntil([&] {
        if (m_process.canReadLine())
            read = QString::fromUtf8(m_process.readLine()).trimmed();
        // A child that has exited ends the wait early; the line is then empty, as it is after a
        // timeout.
        return !read.isEmpty() || m_process.state() == QProcess::NotRunning;
    }, 20s);
    return read;
}

bool LauncherWindow::ready()
{
    return line() == QLatin1String("ready");
}

QString LauncherWindow::token()
{
    m_process.write("token\n");
    const QString answer = line();
    // The prefix is six characters long, so "token abc" gives "abc".
    return answer.startsWith(QLatin1String("token ")) ? answer.mid(6) : QString();
}
