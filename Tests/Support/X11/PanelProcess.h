#pragma once

#include "Support/EndsWithTest.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

// A panel (or any desktop program) of the test's screen in a process group of
// its own, so that what it starts (a session bus, a settings daemon) ends with it.
class PanelProcess {
public:
    PanelProcess()
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        endWithTest(m_process, [] { ::setpgid(0, 0); });
    }
    ~PanelProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(-pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(5000))
            ::kill(-pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }
    PanelProcess(const PanelProcess&) = delete;
    PanelProcess& operator=(const PanelProcess&) = delete;

    void start(const QString& program, const QStringList& arguments) { m_process.start(program, arguments); }
    bool started() { return m_process.waitForStarted(5000); }

private:
    QProcess m_process;
};
