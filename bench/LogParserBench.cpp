// Parses, groups and filters a server log of 20,000 and 100,000 lines, as the
// Logs screen does after each poll, and reports throughput and time per refresh.
#include "AppView/ViewModels/Logs/LogsScreenVM.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

QString logOf(int lines)
{
    QString text;
    int written = 0;
    for (int i = 0; written < lines; ++i) {
        // Must agree with the appends below: one INFO line, one more when i divides by 7, and four
        // (an error and its traceback) when it divides by 50. At i = 0 that makes 6, so the text
        // can end up to 5 lines past the count asked for.
        written += 1 + (i % 7 == 0) + (i % 50 == 0 ? 4 : 0);
        // Minutes wrap after 3,600 entries: i = 3725 is stamped 10:02:05,725.
        text += QStringLiteral("2024-03-01 10:%1:%2,%3 - vorn.engine - INFO - [req-%4] - Generated 128 tokens at 41.7 tok/s\n")
                    .arg(i / 60 % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 1000, 3, 10, QLatin1Char('0')).arg(i);
        if (i % 7 == 0)
            text += QStringLiteral("2024-03-01 10:00:00,000 - vorn.memory - WARNING - Slow prefill\n");
        if (i % 50 == 0)
            text += QStringLiteral("2024-03-01 10:00:00,000 - vorn.engine - ERROR - Worker failed\nTraceback (most recent call last):\n  File \"engine.py\", line 88\nRuntimeError: boom\n");
    }
    return text;
}

void measure(int lines)
{
    const QString text = logOf(lines);
    // Counted in UTF-8 bytes, as a log file would hold them, since QString stores 16-bit units.
    const double megabytes = text.toUtf8().size() / 1e6;
    LogsScreenVM vm;
    constexpr int rounds = 10;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round) {
        // The volatile store keeps the otherwise unused result from being optimised away.
        volatile auto count = LogParser::parse(text, lines).size();
        (void)count;
    }
    const double parseSeconds = timer.nsecsElapsed() / 1e9 / rounds;
    timer.restart();
    for (int round = 0; round < rounds; ++round)
        vm.apply(text, lines);
    const double refreshMs = timer.nsecsElapsed() / 1e6 / rounds;
    timer.restart();
    // Timed as a single call, not a mean over rounds, on the model the last apply left filled.
    vm.setMinLevel(LogLevel::warning);
    const double levelMs = timer.nsecsElapsed() / 1e6;
    std::printf("%6d lines, %5.1f MB: parse %6.0f MB/s, full refresh (parse+rows+filter) %6.1f ms, level change %5.1f ms\n",
                lines, megabytes, megabytes / parseSeconds, refreshMs, levelMs);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    measure(20000);
    measure(100000);
    return 0;
}
