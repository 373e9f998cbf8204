/*
 * Splits log text into entries and derives table rows, filtered text and memory figures. One
 * function, header, decides whether a line starts an entry; parse and filter both use it, so they
 * agree on which lines belong together. rows and filteredLineNumbers work on the records from
 * parse, while filter walks the raw text itself. Records without a level pass each level test.
 */
#include "AppView/Utils/LogRecords/LogParser.h"

#include <QRegularExpression>

#include <algorithm>

// The three texts are joined into one string and the slices note where each begins, so the
// accessors work the same for both constructors. With a time of 23 characters and a module of 4,
// the message starts at 27.
LogRecord::LogRecord(qint64 line, const QString& time, const QString& module, std::optional<LogLevel> level,
                     const QString& message, qint64 lineCount)
    : line(line), level(level), lineCount(lineCount), m_source(time + module + message),
      m_time{0, time.size()}, m_module{time.size(), module.size()},
      m_message{time.size() + module.size(), message.size()}
{
}

// The slices must be ranges of this very source. They are offsets and not views, so a copied
// record finds its texts through its own m_source.
LogRecord::LogRecord(const QString& source, qint64 line, Slice time, Slice module, std::optional<LogLevel> level,
                     Slice message, qint64 lineCount)
    : line(line), level(level), lineCount(lineCount), m_source(source), m_time(time), m_module(module),
      m_message(message)
{
}

QStringView LogRecord::firstLine() const
{
    const QStringView text = message();
    const qsizetype end = text.indexOf(u'\n');
    return end < 0 ? text : text.left(end);
}

bool LogRecord::operator==(const LogRecord& other) const
{
    return line == other.line && level == other.level && lineCount == other.lineCount && time() == other.time()
        && module() == other.module() && message() == other.message();
}

namespace LogParser {

namespace {

constexpr QStringView separator = u" - ";
constexpr QStringView stamp = u"0000-00-00 00:00:00,000";

struct Header {
    QStringView time;
    QStringView module;
    LogLevel level;
    QStringView message;
};

// A 0 in the template accepts any ASCII digit, and other characters must match exactly. Only the
// shape is checked: 9999-99-99 99:99:99,999 passes.
bool isStamp(QStringView piece)
{
    if (piece.size() != stamp.size())
        return false;
    for (qsizetype i = 0; i < stamp.size(); ++i) {
        const QChar want = stamp[i];
        const QChar got = piece[i];
        if (want == u'0' ? (got < u'0' || got > u'9') : got != want)
            return false;
    }
    return true;
}

// A leading "[tag] - " is dropped so entries differing only in it can fold.
QStringView withoutTag(QStringView message)
{
    if (!message.startsWith(u'['))
        return message;
    constexpr QStringView tagEnd = u"] - ";
    // The first "] - " ends the tag, so "[a] - [b] - x" becomes "[b] - x". A bracket without such
    // an end leaves the message whole.
    const qsizetype end = message.indexOf(tagEnd);
    return end < 0 ? message : message.mid(end + tagEnd.size());
}

// The pieces returned are views into line, not copies. parse depends on this when it turns their
// data pointers into offsets, and the text behind line must outlive the result.
std::optional<Header> header(QStringView line)
{
    // The first of at most three separators: a valid stamp is exactly the text before it.
    const qsizetype first = line.indexOf(separator);
    if (first < 0 || !isStamp(line.left(first)))
        return std::nullopt;
    const qsizetype moduleStart = first + separator.size();
    const qsizetype second = line.indexOf(separator, moduleStart);
    if (second < 0)
        return std::nullopt;
    const qsizetype levelStart = second + separator.size();
    // The split stops here, so a message may itself contain " - ". A module name may not: the part
    // after its separator would be taken as the level.
    const qsizetype third = line.indexOf(separator, levelStart);
    if (third < 0)
        return std::nullopt;
    const auto level = LogLevels::fromRawValue(line.mid(levelStart, third - levelStart));
    if (!level)
        return std::nullopt;
    return Header{line.left(first), line.mid(moduleStart, second - moduleStart), *level,
                  withoutTag(line.mid(third + separator.size()))};
}

// Calls visit(line) for every piece between line feeds, the empty last one included.
template<typename Visit>
void forEachLine(QStringView text, Visit visit)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            visit(text.mid(start));
            return;
        }
        visit(text.mid(start, end - start));
        start = end + 1;
    }
}

}

QList<LogRecord> parse(const QString& source, qint64 totalLines)
{
    QList<LogRecord> records;
    QStringView text(source);
    if (text.isEmpty())
        return records;
    // A final line feed ends the last line; it does not start an empty one.
    if (text.endsWith(u'\n'))
        text.chop(1);
    const qint64 lineCount = text.count(u'\n') + 1;
    const qint64 base = std::max<qint64>(0, totalLines - lineCount);
    records.reserve(lineCount);

    // Continuation lines directly follow their entry, so an entry's message
    // (header message, line feeds, continuations) is one range of the text.
    const auto sliceOf = [&](QStringView piece) {
        // The pointer difference is a valid offset only while the piece views the buffer of
        // source; a piece of a copied string would break it.
        return LogRecord::Slice{piece.data() - source.constData(), piece.size()};
    };
    struct Open {
        qint64 line;
        LogRecord::Slice time, module;
        std::optional<LogLevel> level;
        qsizetype messageStart, end;
        qint64 lineCount;
    };
    // At most one entry is open. A new header closes the one before it, and the call after the
    // walk closes the last, which would otherwise be lost.
    std::optional<Open> open;
    const auto close = [&] {
        if (open)
            records.append(LogRecord(source, open->line, open->time, open->module, open->level,
                                     {open->messageStart, open->end - open->messageStart}, open->lineCount));
    };
    qint64 position = 0;
    forEachLine(text, [&](QStringView line) {
        const qint64 index = base + position++;
        const LogRecord::Slice range = sliceOf(line);
        const qsizetype end = range.start + range.size;
        if (const auto head = header(line)) {
            close();
            open = Open{index, sliceOf(head->time), sliceOf(head->module), head->level,
                        sliceOf(head->message).start, end, 1};
        } else if (open) {
            open->end = end;
            ++open->lineCount;
        } else {
            // A tail that begins in the middle of an entry has lines before its first header. They
            // form one record with no level and an empty time and module.
            open = Open{index, {}, {}, std::nullopt, range.start, end, 1};
        }
    });
    close();
    return records;
}

QList<LogRow> rows(const QList<LogRecord>& records, LogLevel minLevel)
{
    QList<LogRow> result;
    bool previousHidden = false;
    for (const LogRecord& record : records) {
        if (record.level && *record.level < minLevel) {
            previousHidden = true;
            continue;
        }
        // Only direct repeats fold, so a hidden record in between starts a new row. Three equal
        // errors in succession give one row with three times; a hidden DEBUG entry before the
        // third gives rows with two times and one.
        const bool folds = record.level && *record.level >= LogLevel::warning && !previousHidden
            && !result.isEmpty() && result.last().record.level == record.level
            && result.last().record.module() == record.module()
            && result.last().record.message() == record.message();
        if (folds)
            result.last().times.append(record.time().toString());
        else
            result.append(LogRow{record, {record.time().toString()}});
        previousHidden = false;
    }
    return result;
}

QString filter(const QString& text, LogLevel minLevel)
{
    if (minLevel == LogLevel::trace)
        return text;
    QString result;
    result.reserve(text.size());
    // The flag carries over from a header to its continuation lines. It starts as false, which
    // keeps the lines before the first header.
    bool hiding = false;
    bool first = true;
    forEachLine(text, [&](QStringView line) {
        if (const auto head = header(line))
            hiding = head->level < minLevel;
        if (hiding)
            return;
        // A separate flag is needed because the first kept line may be blank: testing result for
        // emptiness would then drop the line feed after it.
        if (!first)
            result.append(u'\n');
        result.append(line);
        first = false;
    });
    return result;
}

QList<qint64> filteredLineNumbers(const QList<LogRecord>& records, LogLevel minLevel)
{
    QList<qint64> numbers;
    for (const LogRecord& record : records) {
        if (record.level && *record.level < minLevel)
            continue;
        for (qint64 line = record.line; line < record.line + record.lineCount; ++line)
            numbers.append(line);
    }
    return numbers;
}

std::optional<LogMemoryFigures> memoryGuard(QStringView message)
{
    static constexpr std::array<QStringView, 5> markers{
        u"process memory limit exceeded", u"Prefill would require", u"Hard memory pressure",
        u"due to memory pressure", u"raise memory_guard_tier"};
    const bool marked = std::any_of(markers.begin(), markers.end(),
                                    [&](QStringView marker) { return message.contains(marker); });
    // Figures are looked for only in messages with a marker, so an ordinary message that happens
    // to mention gigabytes gives nothing.
    if (!marked)
        return std::nullopt;

    static const QRegularExpression usage(QStringLiteral(R"(\(usage ([\d.]+) GB)"));
    static const QRegularExpression current(QStringLiteral(R"(\(current ([\d.]+) GB)"));
    static const QRegularExpression watermark(QStringLiteral(R"(abort threshold \(hard watermark\) ([\d.]+) GB)"));
    // A lower-case word must stand before "ceiling", and "is" is optional: "metal ceiling 24.0 GB"
    // and "metal ceiling is 24.0 GB" both capture 24.0.
    static const QRegularExpression ceiling(QStringLiteral(R"(\b[a-z_\/]+ ceiling (?:is )?([\d.]+) GB)"));
    static const QRegularExpression peak(QStringLiteral(R"(require ~?([\d.]+) GB peak)"));

    LogMemoryFigures figures;
    const auto take = [&](LogMemoryField field, const QRegularExpression& expression) {
        const QRegularExpressionMatch match = expression.match(message);
        // The first match for a field wins. Two expressions feed the usage field, so the order of
        // the calls below decides which one is kept when both match.
        if (match.hasMatch() && !figures.contains(field))
            figures[field] = match.captured(1);
    };
    take(LogMemoryField::usage, usage);
    take(LogMemoryField::usage, current);
    take(LogMemoryField::watermark, watermark);
    take(LogMemoryField::ceiling, ceiling);
    take(LogMemoryField::peak, peak);
    if (figures.empty())
        return std::nullopt;
    return figures;
}

}
