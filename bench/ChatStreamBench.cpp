// Throughput of reading a streamed chat answer: event-stream text split into
// lines, each line parsed and turned into events, as the chat client does.
// Prints MB/s for a realistic answer, and the time per line for a short and a
// long answer (the second must not grow with the answer's length).

#include "AskAI/ChatStreamLine.h"
#include "AskAI/EventStreamLines.h"
#include "Shared/ThreadTime.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace {

constexpr qsizetype kPiece = 16 * 1024;  // what one network read typically brings

// One token per chunk, the way servers stream, with a keep-alive now and then.
QByteArray answerText(qsizetype tokens)
{
    const char* words[] = {"The ", "answer ", "is ", "forty", "-two", ", ", "as ", "computed ", "by ", "Deep ",
                           "Thought", ".\n", "Über ", "naïve ", "日本語 ", "`code` "};
    QByteArray text;
    for (qsizetype i = 0; i < tokens; ++i) {
        const QJsonObject delta{{QStringLiteral("content"), QString::fromUtf8(words[i % 16])}};
        const QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("delta"), delta},
                                 {QStringLiteral("finish_reason"), QJsonValue()}};
        const QJsonObject chunk{{QStringLiteral("id"), QStringLiteral("chatcmpl-8f2a1c")},
                                {QStringLiteral("object"), QStringLiteral("chat.completion.chunk")},
                                {QStringLiteral("created"), 1765432100},
                                {QStringLiteral("model"), QStringLiteral("qwen3-30b-a3b-4bit")},
                                {QStringLiteral("choices"), QJsonArray{choice}}};
        text += "data: " + QJsonDocument(chunk).toJson(QJsonDocument::Compact) + "\n\n";
        if (i % 64 == 63)
            text += ": keep-alive\n\n";
    }
    text += "data: [DONE]\n\n";
    return text;
}

struct Run {
    double seconds = 0;
    qsizetype events = 0;
};

Run readAll(const QByteArray& text)
{
    // CPU time of this thread: on a busy shared machine wall time also counts
    // the time spent waiting for a core.
    const ThreadTime started;
    EventStreamLines lines;
    QList<ChatStreamEvent> events;  // handed on and cleared after each read, as the client does
    qsizetype count = 0;
    bool done = false;
    for (qsizetype at = 0; at < text.size() && !done; at += kPiece) {
        lines.append(QByteArrayView(text).sliced(at, std::min(kPiece, text.size() - at)));
        while (const auto line = lines.next()) {
            const ChatStreamLine parsed = ChatStreamLine::parse(*line);
            if (parsed.kind == ChatStreamLine::Kind::done) {
                done = true;
                break;
            }
            parsed.appendEvents(events);
        }
        count += events.size();
        events.clear();
    }
    return {started.elapsedMilliseconds() / 1000, count};
}

double best(const QByteArray& text, int rounds, qsizetype& events)
{
    double fastest = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const Run run = readAll(text);
        fastest = std::min(fastest, run.seconds);
        events = run.events;
    }
    return fastest;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qsizetype events = 0;

    const QByteArray big = answerText(400000);
    const double seconds = best(big, 5, events);
    std::printf("event-stream parsing: %.1f MB in %.3f s of CPU time = %.0f MB/s (%lld events, %.0f ns per line)\n",
                big.size() / 1e6, seconds, big.size() / 1e6 / seconds, qlonglong(events), seconds * 1e9 / 400000);

    const QByteArray shortAnswer = answerText(10000);
    const QByteArray longAnswer = answerText(100000);
    const double shortSeconds = best(shortAnswer, 5, events);
    const double longSeconds = best(longAnswer, 5, events);
    std::printf("per line: 10k-token answer %.0f ns, 100k-token answer %.0f ns (ratio %.2f)\n",
                shortSeconds * 1e9 / 10000, longSeconds * 1e9 / 100000, (longSeconds / 100000) / (shortSeconds / 10000));
    return 0;
}
