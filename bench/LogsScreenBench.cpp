// The real Logs screen, shown at the main window's size on the offscreen
// platform and following the log at "Last 20,000", against three log files of
// the development server: one of 20,000 lines, one of 120,000 and one whose
// tail holds 1,000 of the server's memory-guard errors between as many of its
// slow-prefill warnings. Before each poll a burst of new lines is written to
// the file shown. A 10 ms heartbeat on the UI thread measures the longest
// stall of each poll (from the fetch to the settled screen), in the Table and
// the Raw view, of a switch to each file and of a switch back to the
// 20,000-line one.
#include "AppView/AppViewFixture.h"
#include "AppView/Screens/Logs/LogsScreen.h"
#include "AppView/ViewModels/Logs/LogsScreenVM.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int heartbeatMs = 10;
constexpr int pollsPerCase = 8;
constexpr int burstLines = 200;

// The longest gap between two beats of a timer on the UI thread, less its period.
class Heartbeat : public QObject {
public:
    Heartbeat()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(heartbeatMs);
        connect(&timer, &QTimer::timeout, this, [this] {
            longest = std::max(longest, clock.nsecsElapsed() / 1e6);
            clock.restart();
        });
        timer.start();
    }
    void restart()
    {
        longest = 0;
        clock.restart();
    }
    double stallMs() const { return std::max(0.0, std::max(longest, clock.nsecsElapsed() / 1e6) - heartbeatMs); }

private:
    QTimer timer;
    QElapsedTimer clock;
    double longest = 0;
};

// The stamp of the `i`th line of a file.
QByteArray stampOf(int i)
{
    return QStringLiteral("2024-03-01 %1:%2:%3,%4")
        .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'))
        .arg(i % 1000, 3, 10, QLatin1Char('0'))
        .toLatin1();
}

// Lines as a busy server writes them: requests, folded warnings, tracebacks.
QByteArray logLines(int first, int count)
{
    QByteArray text;
    for (int i = first; i < first + count; ++i) {
        const QByteArray stamp = stampOf(i);
        if (i % 40 == 0)
            text += stamp + " - vorn.engine - ERROR - Worker failed\n";
        else if (i % 40 < 4)
            text += "  File \"engine.py\", line " + QByteArray::number(80 + i % 40) + ", in step\n";
        else if (i % 9 == 0)
            text += stamp + " - vorn.engine - WARNING - [req-" + QByteArray::number(i) + "] - Slow prefill\n";
        else
            text += stamp + " - vorn.http - INFO - \"POST /v1/chat/completions\" 200 " + QByteArray::number(i % 900)
                + "ms request " + QByteArray::number(i) + "\n";
    }
    return text;
}

// What the development server writes for `POST /__dev/log-burst {"warnings":1,"errors":1}`, `count` times.
QByteArray memoryGuardBursts(int first, int count)
{
    QByteArray text;
    for (int i = first; i < first + count; ++i) {
        const QByteArray stamp = stampOf(i);
        text += stamp + " - vorn.engine - WARNING - [req-7] - Slow prefill: 1,842 tokens took 3.9 s\n";
        text += stamp + " - vorn.memory - ERROR - Request rejected: process memory limit exceeded "
                        "(usage 41.2 GB, abort threshold (hard watermark) 44.0 GB)\n";
    }
    return text;
}

struct LogFile {
    QString path;
    int lines = 0;
    QString last;  // the last line written

    void append(int count) { write(logLines(lines, count), count); }
    void appendMemoryGuardBursts(int count) { write(memoryGuardBursts(lines, count), 2 * count); }

private:
    void write(const QByteArray& text, int count)
    {
        QFile file(path);
        if (file.open(QIODevice::Append))
            file.write(text);
        lines += count;
        last = QString::fromLatin1(text.trimmed().split('\n').last());
    }
};

// Every burst ends on a line of its own (a request or a warning with its number).
QString lastLine(const LogFile& file)
{
    return file.last;
}

void settle(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One view of the screen over each file in turn, then switched back to the first one.
void measure(DevServer& server, LogViewMode mode, const char* modeName, const QList<LogFile*>& files)
{
    LogFile& small = *files.first();
    AppViewFixture app(server.port());
    LogsScreen screen(*app.services);
    LogsScreenVM& vm = screen.viewModel();
    Heartbeat heartbeat;
    vm.setLines(20000);
    vm.setViewMode(mode);
    for (LogFile* file : files) {
        const QString name = QFileInfo(file->path).fileName();
        vm.setSelectedFile(name);
        if (!screen.isVisible()) {
            screen.resize(724, 540);
            screen.show();
        }
        heartbeat.restart();
        // A switch shows the new file as soon as its first fetch is in.
        if (!waitUntil([&] { return !vm.isLoading() && vm.logText().endsWith(lastLine(*file)); },
                       60s)) {
            std::printf("%s: the %s never came\n", modeName, qPrintable(name));
            return;
        }
        settle(500);
        if (file != &small)
            std::printf("%-5s switch to %-10s (%6d lines): stall %6.1f ms\n", modeName, qPrintable(name), file->lines,
                        heartbeat.stallMs());
        vm.stop();
        settle(200);
        std::vector<double> stalls;
        for (int poll = 0; poll < pollsPerCase; ++poll) {
            file->append(burstLines);
            heartbeat.restart();
            runTask(vm.tick(), 60s);
            settle(400);
            stalls.push_back(heartbeat.stallMs());
        }
        std::printf("%-5s %-10s (%6d lines), a poll of %d new lines: stall max %6.1f ms, median %6.1f ms\n",
                    modeName, qPrintable(name), file->lines, burstLines, *std::max_element(stalls.begin(), stalls.end()),
                    median(stalls));
        vm.start(&app.services->client());
    }
    // Back to the 20,000-line file.
    vm.stop();
    const QString name = QFileInfo(small.path).fileName();
    heartbeat.restart();
    vm.setSelectedFile(name);
    vm.start(&app.services->client());
    waitUntil([&] { return !vm.isLoading() && vm.logText().endsWith(lastLine(small)); }, 60s);
    settle(500);
    vm.stop();
    std::printf("%-5s switch to the %6d-line file: stall %6.1f ms\n", modeName, small.lines, heartbeat.stallMs());
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    DevServer server;
    const QString folder = server.basePath() + QStringLiteral("/logs");
    QDir().mkpath(folder);
    LogFile small{folder + QStringLiteral("/small.log"), 0, {}};
    LogFile large{folder + QStringLiteral("/large.log"), 0, {}};
    LogFile memory{folder + QStringLiteral("/memory.log"), 0, {}};
    small.append(20000);
    large.append(120000);
    memory.append(18000);
    memory.appendMemoryGuardBursts(1000);
    measure(server, LogViewMode::table, "Table", {&small, &large, &memory});
    measure(server, LogViewMode::raw, "Raw", {&small, &large, &memory});
    return 0;
}
