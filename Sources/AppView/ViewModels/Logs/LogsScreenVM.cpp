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

LogsScreenVM::LogsScreenVM(std::chrono::milliseconds pollPeriod, QObject* parent)
    : QObject(parent)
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

void LogsScreenVM::setLastError(std::optional<QString> error)
{
    assign(this, m_lastError, std::move(error), &LogsScreenVM::lastErrorChanged);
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
        // A large log parses off the main thread; a newer fetch supersedes it.
        const quint64 generation = ++m_parseGeneration;
        auto parsing = QtConcurrent::run(&LogsScreenVM::parse, dto.logs, dto.totalLines, m_minLevel);
        ParsedLog parsed = co_await parsing;
        if (!self || generation != m_parseGeneration)
            co_return;
        adopt(std::move(parsed));
        assign(this, m_availableFiles, dto.availableFiles, &LogsScreenVM::availableFilesChanged);
        if (m_selectedFile.isEmpty())
            setSelectedFile(dto.logFile);
        setLastError(std::nullopt);
    } catch (const std::exception& error) {
        if (!self || !m_fetchOrder.isCurrent(ticket))
            co_return;
        setLastError(vornDescription(error));
    }
    setLoading(false);
}

void LogsScreenVM::apply(const QString& logs, qint64 totalLines)
{
    ++m_parseGeneration;
    adopt(parse(logs, totalLines, m_minLevel));
}

LogsScreenVM::ParsedLog LogsScreenVM::parse(const QString& logs, qint64 totalLines, LogLevel minLevel)
{
    ParsedLog parsed{logs, totalLines, LogParser::parse(logs, totalLines), {}, {}, {}, minLevel};
    parsed.rows = LogParser::rows(parsed.records, minLevel);
    parsed.rawText = LogParser::filter(logs, minLevel);
    parsed.rawLineNumbers = LogParser::filteredLineNumbers(parsed.records, minLevel);
    return parsed;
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
        showRows(std::move(parsed.rows), std::move(parsed.rawText), std::move(parsed.rawLineNumbers));
}

void LogsScreenVM::rebuildRows()
{
    showRows(LogParser::rows(m_records, m_minLevel), LogParser::filter(m_logText, m_minLevel),
             LogParser::filteredLineNumbers(m_records, m_minLevel));
}

void LogsScreenVM::showRows(QList<LogRow> rows, QString rawText, QList<qint64> rawLineNumbers)
{
    m_rows = std::move(rows);
    m_rawText = std::move(rawText);
    m_rawLineNumbers = std::move(rawLineNumbers);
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
