// Streams a long answer into the Markdown view a few characters at a time, as a
// chat answer arrives, and reports the time per update: incremental against a
// full rebuild for a short answer, then a 2,000-line answer in the Ask AI
// look with the view laid out after every update, as the panel shows it.
#include "AskAI/Views/AskAIMarkdown.h"
#include "Widgets/MarkdownView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString answer()
{
    QString text;
    for (int i = 1; i <= 40; ++i) {
        text += QStringLiteral("## Step %1\n\nThis paragraph explains **step %1** with `inline code`, a [link](https://example.test/%1) "
                               "and enough words to wrap over a few lines of the panel.\n\n"
                               "- first point of step %1\n- second point\n\n```\nlet step = %1\n```\n\n")
                    .arg(i);
    }
    return text;
}

// About 2,000 lines of what answers hold: headings, paragraphs, lists, tables,
// quotes and code blocks.
QString longAnswer(int lines)
{
    QString text;
    int written = 0;
    for (int section = 1; written < lines; ++section) {
        const QString part = QStringLiteral(
            "### Section %1\n\n"
            "This paragraph explains **part %1** with `inline code` and a [link](https://example.test/%1).\n\n"
            "- first point of part %1\n- second point\n- third point\n\n"
            "| key | value |\n|---|---|\n| a | %1 |\n| b | %1 |\n\n"
            "> A quoted remark about part %1.\n\n"
            "```python\ndef part_%1():\n    total = 0\n    for i in range(%1):\n        total += i\n    return total\n```\n\n")
                                 .arg(section);
        text += part;
        written += int(part.count(QLatin1Char('\n')));
    }
    return text;
}

double perUpdate(bool keepUnchanged, const QString& text, int chunk)
{
    MarkdownView view;
    view.resize(600, 400);
    QElapsedTimer timer;
    int updates = 0;
    timer.start();
    for (qsizetype end = chunk; end <= text.size(); end += chunk, ++updates) {
        if (!keepUnchanged)
            view.setMarkdown(QString());
        view.setMarkdown(text.left(end));
    }
    return double(timer.nsecsElapsed()) / 1e6 / updates;
}

// Times each update of a streamed answer, laid out at the panel's width.
void streamLaidOut(const QString& text, int chunk)
{
    // In a scroll area that follows the end, as the panel's transcript does.
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(660, 600);
    auto* view = new MarkdownView(AskAIMarkdown::answerTheme());
    area.setWidget(view);
    area.show();
    std::vector<double> times;
    QElapsedTimer timer;
    for (qsizetype end = chunk;; end += chunk) {
        end = std::min(end, text.size());
        timer.start();
        view->setMarkdown(text.left(end));
        QCoreApplication::processEvents();
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        area.repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (end == text.size())
            break;
    }
    const auto quarter = times.size() / 4;
    const auto mean = [&](std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += times[i];
        return sum / double(to - from);
    };
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("streamed %lld lines (%lld characters) in %zu updates of %d characters, in a 660 x 600 scroll area:\n",
                static_cast<long long>(text.count(QLatin1Char('\n'))), static_cast<long long>(text.size()), times.size(),
                chunk);
    std::printf("  mean %.3f ms, median %.3f ms, 95th percentile %.3f ms, slowest %.3f ms per update\n",
                mean(0, times.size()), sorted[sorted.size() / 2], sorted[sorted.size() * 95 / 100], sorted.back());
    std::printf("  mean in the first quarter %.3f ms, in the last quarter %.3f ms\n", mean(0, quarter),
                mean(times.size() - quarter, times.size()));
    std::printf("  updates over 16 ms: %lld of %zu (the slowest is update %lld)\n",
                static_cast<long long>(std::count_if(times.begin(), times.end(), [](double t) { return t > 16; })),
                times.size(), static_cast<long long>(std::max_element(times.begin(), times.end()) - times.begin()));
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform says so for every window it sizes; nothing to learn from it.
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    const QString text = answer();
    const int chunk = 24;
    std::printf("answer: %lld characters, %d characters per update\n", static_cast<long long>(text.size()), chunk);
    std::printf("incremental: %.3f ms per update\n", perUpdate(true, text, chunk));
    std::printf("full rebuild: %.3f ms per update\n", perUpdate(false, text, chunk));
    streamLaidOut(longAnswer(2000), chunk);
    return 0;
}
