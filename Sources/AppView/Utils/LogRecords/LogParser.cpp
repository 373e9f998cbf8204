#include "AppView/Utils/LogRecords/LogParser.h"

#include <QRegularExpression>

#include <algorithm>

QStringView LogRecord::firstLine() const
{
    const qsizetype end = message.indexOf(u'\n');
    return end < 0 ? QStringView(message) : QStringView(message).left(end);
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
    const qsizetype end = message.indexOf(tagEnd);
    return end < 0 ? message : message.mid(end + tagEnd.size());
}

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

QList<LogRecord> parse(QStringView text, qint64 totalLines)
{
    QList<LogRecord> records;
    if (text.isEmpty())
        return records;
    // A final line feed ends the last line; it does not start an empty one.
    if (text.endsWith(u'\n'))
        text.chop(1);
    const qint64 lineCount = text.count(u'\n') + 1;
    const qint64 base = std::max<qint64>(0, totalLines - lineCount);

    std::optional<LogRecord> open;
    qint64 position = 0;
    forEachLine(text, [&](QStringView line) {
        const qint64 index = base + position++;
        if (const auto head = header(line)) {
            if (open)
                records.append(std::move(*open));
            open = LogRecord{index, head->time.toString(), head->module.toString(), head->level,
                             head->message.toString(), 1};
        } else if (open) {
            open->message.append(u'\n').append(line);
            ++open->lineCount;
        } else {
            open = LogRecord{index, {}, {}, std::nullopt, line.toString(), 1};
        }
    });
    if (open)
        records.append(std::move(*open));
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
        const bool folds = record.level && *record.level >= LogLevel::warning && !previousHidden
            && !result.isEmpty() && result.last().record.level == record.level
            && result.last().record.module == record.module && result.last().record.message == record.message;
        if (folds)
            result.last().times.append(record.time);
        else
            result.append(LogRow{record, {record.time}});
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
    bool hiding = false;
    bool first = true;
    forEachLine(text, [&](QStringView line) {
        if (const auto head = header(line))
            hiding = head->level < minLevel;
        if (hiding)
            return;
        if (!first)
            result.append(u'\n');
        result.append(line);
        first = false;
    });
    return result;
}

std::optional<LogMemoryFigures> memoryGuard(QStringView message)
{
    static constexpr std::array<QStringView, 5> markers{
        u"process memory limit exceeded", u"Prefill would require", u"Hard memory pressure",
        u"due to memory pressure", u"raise memory_guard_tier"};
    const bool marked = std::any_of(markers.begin(), markers.end(),
                                    [&](QStringView marker) { return message.contains(marker); });
    if (!marked)
        return std::nullopt;

    static const QRegularExpression usage(QStringLiteral(R"(\(usage ([\d.]+) GB)"));
    static const QRegularExpression current(QStringLiteral(R"(\(current ([\d.]+) GB)"));
    static const QRegularExpression watermark(QStringLiteral(R"(abort threshold \(hard watermark\) ([\d.]+) GB)"));
    static const QRegularExpression ceiling(QStringLiteral(R"(\b[a-z_\/]+ ceiling (?:is )?([\d.]+) GB)"));
    static const QRegularExpression peak(QStringLiteral(R"(require ~?([\d.]+) GB peak)"));

    LogMemoryFigures figures;
    const auto take = [&](LogMemoryField field, const QRegularExpression& expression) {
        const QRegularExpressionMatch match = expression.match(message);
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
