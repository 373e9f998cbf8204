/*
 * Checks the way of a server log from text to display. A helper builds header lines, these form a
 * small sample, and parsing turns the text into records numbered by their place in the whole file.
 * Records then become rows, where low levels are hidden and repeats folded, while filtering takes
 * raw text and returns the lines that stay. Memory figures found in a message and the level names
 * with their order are checked apart from that path.
 */
#include "AppView/Utils/LogRecords/LogParser.h"

#include <gtest/gtest.h>

namespace {

// The arguments run time, level, message, module, but the line puts the module before the level.
// One arg call fills all four places, so a "%1" inside a message stays as it is.
QString entry(const char* time, const char* level, const char* message, const char* module = "engine.pool")
{
    return QStringLiteral("2024-03-01 %1 - %2 - %3 - %4")
        .arg(QLatin1String(time), QLatin1String(module), QLatin1String(level), QString::fromUtf8(message));
}

// The six lines of a typical tail: a stray line, a repeat pair, a traceback-like continuation.
QString sampleLog()
{
    return QStringList{QStringLiteral("  at step 3"),
                       entry("10:00:00,123", "INFO", "Loaded model A"),
                       entry("10:00:01,000", "WARNING", "[req-7] - Slow prefill"),
                       entry("10:00:02,500", "WARNING", "[req-8] - Slow prefill"),
                       entry("10:00:03,000", "DEBUG", "tick"),
                       QStringLiteral("  continued")}
               .join(u'\n')
        + u'\n';
}

QList<qint64> rowIDs(const QList<LogRow>& rows)
{
    QList<qint64> ids;
    for (const LogRow& row : rows)
        ids << row.id();
    return ids;
}

}

TEST(LogParser, ParsesTheTailWithAbsoluteLineNumbers)
{
    // The tail holds six lines of a file of 1,000, so its first line is number 1000 - 6 = 994. The
    // numbers count lines, not records.
    const QList<LogRecord> records = LogParser::parse(sampleLog(), 1000);
    // The tags [req-7] and [req-8] are cut from the messages, which leaves both warnings with
    // equal text; the folding checked further down relies on that. The continuation line joins the
    // debug entry and raises its line count to 2.
    const QList<LogRecord> expected{
        {994, {}, {}, std::nullopt, QStringLiteral("  at step 3"), 1},
        {995, QStringLiteral("2024-03-01 10:00:00,123"), QStringLiteral("engine.pool"), LogLevel::info,
         QStringLiteral("Loaded model A"), 1},
        {996, QStringLiteral("2024-03-01 10:00:01,000"), QStringLiteral("engine.pool"), LogLevel::warning,
         QStringLiteral("Slow prefill"), 1},
        {997, QStringLiteral("2024-03-01 10:00:02,500"), QStringLiteral("engine.pool"), LogLevel::warning,
         QStringLiteral("Slow prefill"), 1},
        {998, QStringLiteral("2024-03-01 10:00:03,000"), QStringLiteral("engine.pool"), LogLevel::debug,
         QStringLiteral("tick\n  continued"), 2},
    };
    EXPECT_EQ(records, expected);
    EXPECT_EQ(records[4].firstLine(), u"tick");

    // The final line feed makes no difference; a short total numbers from zero.
    QString withoutFinalFeed = sampleLog();
    withoutFinalFeed.chop(1);
    EXPECT_EQ(LogParser::parse(withoutFinalFeed, 1000), records);
    // A total below the six lines at hand would start at 3 - 6 = -3, so the start is held at 0 and
    // the fifth record gets 4.
    EXPECT_EQ(LogParser::parse(sampleLog(), 3).first().line, 0);
    EXPECT_EQ(LogParser::parse(sampleLog(), 3).last().line, 4);
}

TEST(LogParser, TextWithoutHeadersIsOneRecordShownAtEveryLevel)
{
    EXPECT_TRUE(LogParser::parse(QString(), 10).isEmpty());
    EXPECT_TRUE(LogParser::filter(QString(), LogLevel::error).isEmpty());

    const QString text = QStringLiteral("Traceback (most recent call last):\n  File \"x.py\"\n\nValueError");
    const QList<LogRecord> records = LogParser::parse(text, 4);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].message(), text);
    EXPECT_EQ(records[0].lineCount, 4);
    EXPECT_FALSE(records[0].level);
    EXPECT_EQ(records[0].firstLine(), u"Traceback (most recent call last):");
    // A record without a level cannot be ranked, so no least level hides it: text without a header
    // stays in view even at critical.
    for (LogLevel level : LogLevels::allCases) {
        EXPECT_EQ(LogParser::rows(records, level).size(), 1);
        EXPECT_EQ(LogParser::filter(text, level), text);
    }
}

struct HeaderCase {
    const char* line;
    bool isHeader;
    const char* message;  // the record's message when it is a header
};

class LogParserHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(LogParserHeader, RecognisesOnlyTheExactFormat)
{
    const HeaderCase& c = GetParam();
    const QString text = QStringLiteral("lead\n") + QString::fromUtf8(c.line);
    const QList<LogRecord> records = LogParser::parse(text, 2);
    if (c.isHeader) {
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records[1].message(), QString::fromUtf8(c.message));
        EXPECT_EQ(records[1].line, 1);
    } else {
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].lineCount, 2);
        EXPECT_EQ(records[0].message(), text);
    }
}

// The separator needs its closing space, so "INFO - " is a header with an empty message and "INFO
// -" is not. In "a - b - INFO" the level's place holds b, so the line is refused. Only one leading
// tag is cut: "[a] - [b] - text" leaves "[b] - text", and a bracket without " - " after it stays
// in the message.
INSTANTIATE_TEST_SUITE_P(
    Lines, LogParserHeader,
    testing::Values(
        HeaderCase{"2024-03-01 10:00:00,123 - m - INFO - hello", true, "hello"},
        HeaderCase{"2024-03-01 10:00:00,123 - m - INFO - a - b - c", true, "a - b - c"},
        HeaderCase{"2024-03-01 10:00:00,123 - m - INFO -", false, ""},
        HeaderCase{"2024-03-01 10:00:00,123 - m - INFO - ", true, ""},
        HeaderCase{"2024-03-01 10:00:00,123 - a - b - INFO - text", false, ""},
        HeaderCase{"2024-03-01 10:00:00,123 - m - info - hello", false, ""},
        HeaderCase{"2024-03-01 10:00:00,123 - m - WARN - hello", false, ""},
        HeaderCase{"2024-03-01 10:00:00,123 - m -  INFO - hello", false, ""},
        HeaderCase{"2024-03-01T10:00:00,123 - m - INFO - hello", false, ""},
        HeaderCase{"2024-03-01 10:00:00.123 - m - INFO - hello", false, ""},
        HeaderCase{"2024-03-01 10:00:00,1234 - m - INFO - hello", false, ""},
        HeaderCase{"2024-03-01 10:00:00,12 - m - INFO - hello", false, ""},
        HeaderCase{"2024-03-0a 10:00:00,123 - m - INFO - hello", false, ""},
        HeaderCase{"2024-03-01 10:00:00,123 - m - INFO - [req] no tag end", true, "[req] no tag end"},
        HeaderCase{"2024-03-01 10:00:00,123 - m - INFO - [a] - [b] - text", true, "[b] - text"},
        HeaderCase{"2024-03-01 10:00:00,123 - m - CRITICAL - [x] - ", true, ""}));

TEST(LogParser, RowsFoldOnlyDirectRepeatsOfWarningsAndWorse)
{
    const QList<LogRecord> sample = LogParser::parse(sampleLog(), 1000);
    const struct {
        LogLevel minLevel;
        QList<qint64> ids;
    } table[] = {
        {LogLevel::trace, {994, 995, 996, 998}},
        {LogLevel::info, {994, 995, 996}},
        {LogLevel::warning, {994, 996}},
        {LogLevel::error, {994}},
        {LogLevel::critical, {994}},
    };
    for (const auto& row : table) {
        const QList<LogRow> rows = LogParser::rows(sample, row.minLevel);
        EXPECT_EQ(rowIDs(rows), row.ids) << LogLevels::rawValue(row.minLevel).toStdString();
        // At trace and info the folded warning is the third row. From warning up there are at most
        // two rows, so index 2 would be out of range.
        if (rows.size() > 2) {
            EXPECT_EQ(rows[2].times, (QStringList{QStringLiteral("2024-03-01 10:00:01,000"),
                                                  QStringLiteral("2024-03-01 10:00:02,500")}));
            EXPECT_EQ(rows[2].record.line, 996);
        }
    }

    // Equal infos never fold; a hidden entry between equal warnings keeps them apart;
    // a continuation line makes a different message.
    const QString text = QStringList{entry("10:00:00,000", "INFO", "same"), entry("10:00:01,000", "INFO", "same"),
                                     entry("10:00:02,000", "ERROR", "boom"), entry("10:00:03,000", "INFO", "between"),
                                     entry("10:00:04,000", "ERROR", "boom"), entry("10:00:05,000", "ERROR", "boom"),
                                     QStringLiteral("Traceback"), entry("10:00:06,000", "ERROR", "boom", "other"),
                                     entry("10:00:07,000", "CRITICAL", "boom", "other")}
                             .join(u'\n');
    const QList<LogRecord> records = LogParser::parse(text, 0);
    EXPECT_EQ(rowIDs(LogParser::rows(records, LogLevel::trace)), (QList<qint64>{0, 1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(rowIDs(LogParser::rows(records, LogLevel::warning)), (QList<qint64>{2, 4, 5, 7, 8}));

    const QString repeated = QStringList{entry("10:00:00,000", "WARNING", "[a] - x"),
                                         entry("10:00:01,000", "WARNING", "[b] - x"),
                                         entry("10:00:02,000", "WARNING", "x")}
                                 .join(u'\n');
    const QList<LogRow> folded = LogParser::rows(LogParser::parse(repeated, 0), LogLevel::trace);
    ASSERT_EQ(folded.size(), 1);
    EXPECT_EQ(folded[0].times.size(), 3);
}

TEST(LogParser, FilterDropsHiddenEntriesWithTheirContinuationLines)
{
    const QStringList lines = sampleLog().split(u'\n');
    EXPECT_EQ(LogParser::filter(sampleLog(), LogLevel::trace), sampleLog());
    // The hidden debug entry takes its continuation line and the line feed behind it along, so the
    // result ends without one.
    EXPECT_EQ(LogParser::filter(sampleLog(), LogLevel::info), lines.mid(0, 4).join(u'\n'));
    const QString warnings = QStringList{lines[0], lines[2], lines[3]}.join(u'\n');
    EXPECT_EQ(LogParser::filter(sampleLog(), LogLevel::warning), warnings);
    EXPECT_EQ(LogParser::filter(sampleLog(), LogLevel::error), lines[0]);

    // A shown last entry keeps the final line feed.
    const QString shownLast = entry("10:00:00,000", "DEBUG", "x") + u'\n' + entry("10:00:01,000", "ERROR", "y") + u'\n';
    EXPECT_EQ(LogParser::filter(shownLast, LogLevel::error), entry("10:00:01,000", "ERROR", "y") + u'\n');
}

TEST(LogParser, MemoryGuardTakesTheFiguresAsWritten)
{
    using F = LogMemoryField;
    // Figures are kept as text, so "36" does not become "36.0". There are none unless the message
    // has a guard phrase, matched with case, and a figure to go with it. A current value stands in
    // for the usage only when no usage is given: 12.5 beside a usage of 10 yields 10, and 12.5
    // alone yields 12.5.
    const struct {
        const char* message;
        std::optional<LogMemoryFigures> figures;
    } table[] = {
        {"Request rejected: process memory limit exceeded (usage 41.2 GB, abort threshold (hard watermark) 44.0 GB)",
         LogMemoryFigures{{F::usage, "41.2"}, {F::watermark, "44.0"}}},
        {"Prefill would require ~38.5 GB peak; metal ceiling is 36 GB",
         LogMemoryFigures{{F::peak, "38.5"}, {F::ceiling, "36"}}},
        {"(usage 3 GB) all fine", std::nullopt},
        {"Hard memory pressure", std::nullopt},
        {"Hard memory pressure (current 12.5 GB) (usage 10 GB)", LogMemoryFigures{{F::usage, "10"}}},
        {"Stopped due to memory pressure (current 12.5 GB); system/gpu ceiling 30 GB",
         LogMemoryFigures{{F::usage, "12.5"}, {F::ceiling, "30"}}},
        {"hard memory pressure (usage 3 GB)", std::nullopt},
    };
    for (const auto& row : table)
        EXPECT_EQ(LogParser::memoryGuard(QString::fromUtf8(row.message)), row.figures) << row.message;
}

TEST(LogLevel, ParsesOnlyExactNamesAndOrdersBySeverity)
{
    for (LogLevel level : LogLevels::allCases)
        EXPECT_EQ(LogLevels::fromRawValue(LogLevels::rawValue(level)), level);
    for (const char* text : {"info", "WARN", " INFO", "INFO ", "Error", ""})
        EXPECT_FALSE(LogLevels::fromRawValue(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(std::is_sorted(LogLevels::allCases.begin(), LogLevels::allCases.end()));
    // A list of equal values would also count as sorted; this check makes the two ends differ.
    EXPECT_LT(LogLevel::trace, LogLevel::critical);
}
