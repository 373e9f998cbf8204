/*
 * Plays a text held in memory as a chat stream, whatever request body it is given. stream() passes
 * copies of the settings to the coroutine chunks(), which waits for each piece's due time, notes
 * the time and yields the piece. The noted time is shared between the object and its streams, so
 * lastChunk() tells the latest piece of whichever stream ran last.
 */
#pragma once

#include "AskAI/ChatStreaming.h"

#include <QCoroTimer>
#include <QString>

#include <chrono>
#include <memory>

// A server's streamed answer at a steady pace: token-sized chunks, so many a
// second, each sent when its time comes; and when its last chunk went out.
class PacedChatStream final : public ChatStreaming {
public:
    using Clock = std::chrono::steady_clock;

    // Both numbers must be above zero: the rate is a divisor, and the chunk size is what moves the
    // loop forward.
    PacedChatStream(QString answer, int chunksPerSecond, qsizetype chunkSize = 24)
        : m_answer(std::move(answer)), m_perSecond(chunksPerSecond), m_chunkSize(chunkSize)
    {
    }

    QCoro::AsyncGenerator<ChatStreamEvent> stream(ChatCompletionBody) const override
    {
        return chunks(m_answer, m_perSecond, m_chunkSize, m_lastChunk);
    }

    Clock::time_point lastChunk() const { return *m_lastChunk; }

    // Markdown of the kinds answers hold (headings, paragraphs, lists, tables, quotes, code), `bytes` long.
    static QString answerOf(qsizetype bytes)
    {
        QString text;
        for (int section = 1; text.size() < bytes; ++section)
            text += QStringLiteral(
                        "### Section %1\n\n"
                        "This paragraph explains **part %1** with `inline code` and a [link](https://example.test/%1), "
                        "in enough words to wrap over two lines of the panel.\n\n"
                        "- first point of part %1\n- second point\n- third point\n\n"
                        "| key | value |\n|---|---|\n| a | %1 |\n| b | %1 |\n\n"
                        "> A quoted remark about part %1.\n\n"
                        "```python\ndef part_%1():\n    return %1\n```\n\n")
                        .arg(section);
        // Whole sections are added until the length is reached, so the cut can fall inside a table
        // or a code block.
        return text.left(bytes);
    }

private:
    // Static and with parameters by value, so a running stream does not need the object that made
    // it.
    static QCoro::AsyncGenerator<ChatStreamEvent> chunks(QString text, int perSecond, qsizetype size,
                                                         std::shared_ptr<Clock::time_point> last)
    {
        const Clock::time_point start = Clock::now();
        qint64 sent = 0;
        for (qsizetype at = 0; at < text.size(); at += size, ++sent) {
            // Due times count from the start, not from the previous chunk, so delays do not add
            // up. At 100 a second chunk 3 is due after 30 ms; a late chunk goes out at once.
            const auto due = start + std::chrono::microseconds(sent * 1'000'000 / perSecond);
            const auto now = Clock::now();
            if (due - now >= std::chrono::milliseconds(1)) {
                // The cast drops fractions, so 2.7 ms left means a sleep of 2 ms.
                auto wait = QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(due - now));
                co_await wait;
            }
            *last = Clock::now();
            co_yield ChatStreamEvent::content(text.mid(at, size));
        }
    }

    QString m_answer;
    int m_perSecond;
    qsizetype m_chunkSize;
    // Starts as the construction time, so lastChunk() has a value before the first chunk.
    std::shared_ptr<Clock::time_point> m_lastChunk = std::make_shared<Clock::time_point>(Clock::now());
};
