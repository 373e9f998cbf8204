// Every line of the Unicode Character Database's grapheme break test: the
// clusters end exactly where the line says a break falls.
#include "Shared/UnicodeText.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct BreakLine {
    QString text;
    QList<qsizetype> ends;  // in UTF-16 units, after the start
};

// "÷ 0020 × 0308 ÷	# comment": ÷ marks a break, × none, hex numbers are code points.
std::optional<BreakLine> parsed(const QString& line)
{
    const QString data = line.section(u'#', 0, 0).trimmed();
    if (data.isEmpty())
        return std::nullopt;
    BreakLine parsedLine;
    for (const QString& token : data.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (token == QStringLiteral("\u00F7")) {
            if (!parsedLine.text.isEmpty())
                parsedLine.ends << parsedLine.text.size();
        } else if (token != QStringLiteral("\u00D7")) {
            bool ok = false;
            const char32_t point = token.toUInt(&ok, 16);
            if (!ok)
                return BreakLine{line, {-1}};  // no cluster ends at -1: the line fails
            if (point > 0xFFFF)
                parsedLine.text += QString::fromUcs4(&point, 1);
            else
                parsedLine.text += QChar(char16_t(point));  // lone surrogates too
        }
    }
    return parsedLine;
}

QList<qsizetype> clusterEnds(const QString& text)
{
    QList<qsizetype> ends;
    qsizetype at = 0;
    for (const QStringView cluster : UnicodeText::graphemes(text))
        ends << (at += cluster.size());
    return ends;
}

}

TEST(GraphemeBreakConformance, EveryLineOfTheTestFileBreaksAsItSays)
{
    QFile file(QStringLiteral(VORN_GRAPHEME_BREAK_TEST));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << VORN_GRAPHEME_BREAK_TEST;
    int lines = 0;
    int failures = 0;
    for (int number = 1; !file.atEnd(); ++number) {
        const QString line = QString::fromUtf8(file.readLine());
        const std::optional<BreakLine> expected = parsed(line);
        if (!expected)
            continue;
        ++lines;
        const QList<qsizetype> found = clusterEnds(expected->text);
        if (found != expected->ends && ++failures <= 20)
            ADD_FAILURE() << "line " << number << ": " << line.trimmed().toStdString();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(lines, 0) << "no case read";
}
