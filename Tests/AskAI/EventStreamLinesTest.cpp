/*
 * Checks that bytes arriving in arbitrary pieces come out as whole lines, whether they end in LF,
 * CR or CR LF. The helper drains after each piece and once more after finish, while the last test
 * follows a single split line step by step.
 */
#include "AskAI/EventStreamLines.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Feeds the pieces one by one and collects every line given out.
QStringList linesOf(const QList<QByteArray>& pieces)
{
    EventStreamLines lines;
    QStringList found;
    const auto drain = [&] {
        while (const auto line = lines.next())
            found.append(QString::fromUtf8(*line));
    };
    // Draining between pieces puts the cuts to the test: "a\r", "\nb\r", "\n" must give a and b,
    // with no blank line where a CR LF was split.
    for (const QByteArray& piece : pieces) {
        lines.append(piece);
        drain();
    }
    // Lets out a last line that has no terminator, such as "data: y".
    lines.finish();
    drain();
    return found;
}

TEST(EventStreamLines, SplitsAtEveryTerminatorAcrossPieces)
{
    const struct {
        QList<QByteArray> pieces;
        QStringList expected;
    } cases[] = {
        {{"a\nb\n"}, {"a", "b"}},
        {{"a\r\nb\r\n"}, {"a", "b"}},
        {{"a\r", "\nb\r", "\n"}, {"a", "b"}},
        {{"a\rb\r"}, {"a", "b"}},
        {{"a\n\nb"}, {"a", "", "b"}},
        {{"da", "ta: x", "\n", "data: y"}, {"data: x", "data: y"}},
        {{"\r\n\r\n"}, {"", ""}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(c.pieces), c.expected);
}

TEST(EventStreamLines, AHalfLineWaitsForItsEnd)
{
    EventStreamLines lines;
    lines.append("data: par");
    EXPECT_FALSE(lines.next());
    lines.append("tial\r");
    EXPECT_FALSE(lines.next());  // the CR may be the first half of CR LF
    lines.append("\n");
    const auto line = lines.next();
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, QByteArrayView("data: partial"));
    EXPECT_FALSE(lines.next());
}

}
