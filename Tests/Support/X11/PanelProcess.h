#pragma once

#include "Support/EndsWithTest.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <thread>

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
        const pid_t group = pid_t(m_process.processId());
        ::kill(-group, SIGTERM);
        if (!m_process.waitForFinished(5000))
            ::kill(-group, SIGKILL);
        m_process.waitForFinished(5000);
        // The leader (a bus it ran the panel on) may end before the panel does.
        if (!groupGone(group)) {
            ::kill(-group, SIGKILL);
            groupGone(group);
        }
    }
    PanelProcess(const PanelProcess&) = delete;
    PanelProcess& operator=(const PanelProcess&) = delete;

    void start(const QString& program, const QStringList& arguments) { m_process.start(program, arguments); }
    bool started() { return m_process.waitForStarted(5000); }

private:
    // Whether every process of `group` ended (and was reaped) within five seconds.
    static bool groupGone(pid_t group)
    {
        using namespace std::chrono_literals;
        for (auto waited = 0ms; waited < 5s; waited += 20ms) {
            if (::kill(-group, 0) == -1 && errno == ESRCH)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    QProcess m_process;
};
