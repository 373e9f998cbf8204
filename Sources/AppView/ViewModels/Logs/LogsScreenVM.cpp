#include "AppView/ViewModels/Logs/LogsScreenVM.h"

#include "Net/DTO/LogsDTO.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Assign.h"
#include "Shared/Localized.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>

LogsScreenVM::LogsScreenVM(std::chrono::milliseconds pollPeriod, QObject* parent, HeldError* errors)
    : QObject(parent)
    , m_errors(errors ? errors : &m_ownErrors)
    , m_lastError(m_errors->shown())
    , m_poller(pollPeriod, [this] { return tick(); })
{
}

LogsScreenVM::~LogsScreenVM() = default;

void LogsScreenVM::setLines(qint64 lines) { assign(this, m_lines, lines, &LogsScreenVM::linesChanged); }
void LogsScreenVM::setViewMode(LogViewMode mode) { assign(this, m_viewMode, mode, &LogsScreenVM::viewModeChanged); }
void LogsScreenVM::setAutoScroll(bool on) { assign(this, m_autoScroll, on, &LogsScreenVM::autoScrollChanged); }
void LogsScreenVM::setLoading(bool loading) { assign(this, m_isLoading, loading, &LogsScreenVM::isLoadingChanged); }

void LogsScreenVM::setSelectedRowID(std::optional<qint64> id)
{
    assign(this, m_selectedRowID, id, &LogsScreenVM::selectedRowIDChanged);
}

void LogsScreenVM::showHeldError()
{
    assign(this, m_lastError, m_errors->shown(), &LogsScreenVM::lastErrorChanged);
}

void LogsScreenVM::dismissError()
{
    m_errors->dismiss();
    showHeldError();
}

void LogsScreenVM::setSelectedFile(const QString& file)
{
    if (file == m_selectedFile)
        return;
    // The lines of the file left would read as the new one's until its answer
    // comes: the pane shows it loading instead. The first name, filled in from
    // the answer that brought these lines, keeps them.
    const bool switched = !m_selectedFile.isEmpty();
    m_selectedFile = file;
    setSelectedRowID(std::nullopt);
    if (switched) {
        ++m_parseGeneration;
        adopt(ParsedLog {});
    }
    emit selectedFileChanged();
}

void LogsScreenVM::setMinLevel(LogLevel level)
{
    // Even an unchanged level closes the detail card and re-derives the rows.
    const bool changed = level != m_minLevel;
    m_minLevel = level;
    setSelectedRowID(std::nullopt);
    rebuildRows();
    if (changed)
        emit minLevelChanged();
}

void LogsScreenVM::bumpRefreshKey()
{
    ++m_refreshKey;
    emit refreshKeyChanged();
}

QString LogsScreenVM::subtitle() const
{
    if (m_logText.isEmpty())
        return {};
    return localized("logs.subtitle.line_count", "Lines: %1", "Number of lines of the whole log file")
        .arg(m_totalLines);
}

QString LogsScreenVM::emptyMessage() const
{
    if (m_totalLines <= 0)
        return localized("logs.empty", "No log entries.", "The server's log has no lines");
    return localized("logs.empty.filtered", "No lines at this level. Lower the level filter to see more.",
                     "Every line of the log is below the chosen level");
}

QList<LogFileOption> LogsScreenVM::fileOptions() const
{
    QList<LogFileOption> options;
    for (const QString& name : m_availableFiles) {
        const bool current = name == QLatin1String("server.log");
        options.append({name, current ? localized("logs.file.current", "server.log (current)",
                                                  "The log file the server writes now")
                                      : name});
    }
    return options;
}

void LogsScreenVM::start(VORNClient* client)
{
    m_client = client;
    m_poller.start();
}

void LogsScreenVM::stop()
{
    m_poller.stop();
}

QCoro::Task<> LogsScreenVM::tick()
{
    return fetch(false);
}

QCoro::Task<> LogsScreenVM::reload()
{
    return fetch(true);
}

QCoro::Task<> LogsScreenVM::fetch(bool asked)
{
    if (!m_client)
        co_return;
    QPointer<LogsScreenVM> self = this;
    setLoading(true);
    std::optional<QString> file;
    if (!m_selectedFile.isEmpty())
        file = m_selectedFile;
    const quint64 ticket = m_fetchOrder.ask();
    try {
        auto request = m_client->getLogs(m_lines, file);
        LogsDTO dto = co_await request;
        // The lines of a file the picker left would show under the other's name.
        if (!self || (file && *file != m_selectedFile) || !m_fetchOrder.accept(ticket))
            co_return;
        // A large log parses, and is compared with what is shown, off the main
        // thread; a newer fetch supersedes it.
        const quint64 generation = ++m_parseGeneration;
        auto parsing = QtConcurrent::run(&LogsScreenVM::parse, dto.logs, dto.totalLines, m_minLevel, shown());
        ParsedLog parsed = co_await parsing;
        if (!self || generation != m_parseGeneration)
            co_return;
        adopt(std::move(parsed));
        assign(this, m_availableFiles, dto.availableFiles, &LogsScreenVM::availableFilesChanged);
        if (m_selectedFile.isEmpty())
            setSelectedFile(dto.logFile);
        // The log came: whatever failed before, Reload's or a poll's, is over.
        m_errors->actionSucceeded();
        m_errors->pollSucceeded();
    } catch (const std::exception& error) {
        if (!self || !m_fetchOrder.isCurrent(ticket))
            co_return;
        const QString text = vornDescription(error);
        if (asked)
            m_errors->actionFailed(text);
        else
            m_errors->pollFailed(text);
    }
    showHeldError();
    setLoading(false);
}

void LogsScreenVM::apply(const QString& logs, qint64 totalLines)
{
    ++m_parseGeneration;
    adopt(parse(logs, totalLines, m_minLevel, shown()));
}

qint64 LogsScreenVM::rawFileLine(const QList<qint64>& numbers, qsizetype line)
{
    if (line < numbers.size())
        return numbers[line];
    return (numbers.isEmpty() ? -1 : numbers.last()) + 1 + (line - numbers.size());
}

namespace {

// The pieces of a text between line feeds, the empty last one included: the
// blocks a text view makes of it.
QList<QStringView> piecesOf(const QString& text)
{
    QList<QStringView> pieces;
    pieces.reserve(text.count(u'\n') + 1);
    const QStringView whole(text);
    qsizetype start = 0;
    for (qsizetype end = whole.indexOf(u'\n'); end >= 0; end = whole.indexOf(u'\n', start)) {
        pieces.append(whole.mid(start, end - start));
        start = end + 1;
    }
    pieces.append(whole.mid(start));
    return pieces;
}

}

LogsScreenVM::Shown LogsScreenVM::shown() const
{
    return {m_rows, m_rawText, m_rawLineNumbers, m_shownRevision};
}

LogsScreenVM::ParsedLog LogsScreenVM::parse(const QString& logs, qint64 totalLines, LogLevel minLevel,
                                            const Shown& shown)
{
    ParsedLog parsed{logs, totalLines, LogParser::parse(logs, totalLines), minLevel, {}};
    parsed.derived = derive(parsed.records, logs, minLevel, shown, true);
    return parsed;
}

// Rows and lines are told apart by their line in the file, and kept only when
// their content is the same too: a log repeats itself, and a rotated file
// numbers its lines anew.
LogsScreenVM::Derived LogsScreenVM::derive(const QList<LogRecord>& records, const QString& logs, LogLevel minLevel,
                                           const Shown& shown, bool slide)
{
    Derived derived;
    derived.rows = LogParser::rows(records, minLevel);
    derived.rawText = LogParser::filter(logs, minLevel);
    derived.rawLineNumbers = LogParser::filteredLineNumbers(records, minLevel);
    derived.basedOn = shown.revision;
    derived.rawChanged = derived.rawText != shown.rawText;
    if (!slide)
        return derived;
    const QList<LogRow>& before = shown.rows;
    const QList<LogRow>& after = derived.rows;
    derived.rowsSlide = LogSlide::between(
        before.size(), after.size(), [&](qsizetype i) { return before[i].id(); },
        [&](qsizetype j) { return after[j].id(); }, [&](qsizetype i, qsizetype j) { return before[i] == after[j]; });
    if (!derived.rawChanged)
        return derived;
    const QList<QStringView> old = piecesOf(shown.rawText);
    const QList<QStringView> now = piecesOf(derived.rawText);
    derived.rawSlide = LogSlide::between(
        old.size(), now.size(), [&](qsizetype i) { return rawFileLine(shown.rawLineNumbers, i); },
        [&](qsizetype j) { return rawFileLine(derived.rawLineNumbers, j); },
        [&](qsizetype i, qsizetype j) { return old[i] == now[j]; });
    const qsizetype kept = derived.rawSlide.kept;
    derived.rawTailStart = kept < now.size() ? now[kept].data() - derived.rawText.constData() : -1;
    return derived;
}

void LogsScreenVM::adopt(ParsedLog parsed)
{
    m_logText = std::move(parsed.text);
    m_totalLines = parsed.totalLines;
    m_records = std::move(parsed.records);
    // The level may have changed while the text was parsed.
    if (parsed.minLevel != m_minLevel)
        rebuildRows();
    else
        showRows(std::move(parsed.derived));
}

// A new level rebuilds the views rather than sliding them.
void LogsScreenVM::rebuildRows()
{
    showRows(derive(m_records, m_logText, m_minLevel, shown(), false));
}

void LogsScreenVM::showRows(Derived derived)
{
    // Slides found against what is no longer shown do not apply.
    if (derived.basedOn != m_shownRevision) {
        derived.rowsSlide = {};
        derived.rawSlide = {};
        derived.rawChanged = derived.rawText != m_rawText;
    }
    m_rows = std::move(derived.rows);
    m_rowsSlide = derived.rowsSlide;
    m_rawText = std::move(derived.rawText);
    m_rawLineNumbers = std::move(derived.rawLineNumbers);
    m_rawSlide = derived.rawSlide;
    m_rawTailStart = derived.rawTailStart;
    m_rawRevision += derived.rawChanged;
    ++m_shownRevision;
    if (m_selectedRowID) {
        const qint64 id = *m_selectedRowID;
        const bool kept = std::any_of(m_rows.begin(), m_rows.end(), [id](const LogRow& row) { return row.id() == id; });
        if (!kept)
            setSelectedRowID(std::nullopt);
    }
    emit logChanged();
}

void LogsScreenVM::copyToPasteboard() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_viewMode == LogViewMode::raw ? m_rawText : m_logText);
}
