// Streams a long answer into the Markdown view a few characters at a time, as a
// chat answer arrives, and reports the time per update against a full rebuild.
#include "AppView/MarkdownView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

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

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString text = answer();
    const int chunk = 24;
    std::printf("answer: %lld characters, %d characters per update\n", static_cast<long long>(text.size()), chunk);
    std::printf("incremental: %.3f ms per update\n", perUpdate(true, text, chunk));
    std::printf("full rebuild: %.3f ms per update\n", perUpdate(false, text, chunk));
    return 0;
}
