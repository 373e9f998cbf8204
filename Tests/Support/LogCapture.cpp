/*
 * Takes over Qt's message handler and stores each message with its arrival time in process-wide
 * state, since a plain function pointer can't carry an instance. One mutex guards that state, as
 * any thread may log.
 */
#include "Support/LogCapture.h"

#include <mutex>

namespace {

std::mutex g_logMutex;
std::vector<LogCapture::Line> g_lines;
LogCapture* g_capture = nullptr;

}

LogCapture::LogCapture()
{
    std::lock_guard lock(g_logMutex);
    g_lines.clear();
    g_capture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    std::lock_guard lock(g_logMutex);
    g_capture = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(g_logMutex);
    g_lines.push_back({std::chrono::steady_clock::now(), message});
}

std::vector<LogCapture::Line> LogCapture::timedLines() const
{
    // Copies under the lock, so callers walk the lines while other threads keep logging.
    std::lock_guard lock(g_logMutex);
    return g_lines;
}

QStringList LogCapture::lines() const
{
    QStringList texts;
    for (const Line& line : timedLines())
        texts.append(line.text);
    return texts;
}

QStringList LogCapture::linesContaining(const QString& text) const
{
    return lines().filter(text);
}
