#pragma once

#include "AppView/Utils/LogRecords/LogParser.h"
#include "AppView/ViewModels/Common/HeldError.h"
#include "AppView/Utils/LogRecords/LogSlide.h"

#include "Shared/Poller.h"
#include "Shared/ReplyOrder.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class VORNClient;

enum class LogViewMode { table, raw };

struct LogFileOption {
    QString value;  // the file name sent to the server
    QString label;  // what the file picker shows
    bool operator==(const LogFileOption&) const = default;
};

// The state of the Logs screen: polls the tail of the server's log while the
// screen is shown, parses it, and derives the table rows and the filtered
// text for the chosen minimum level. Main thread only; every setter notifies
// only when the value changes (minLevel also re-derives when set unchanged).
// A failed Reload is held until the user dismisses it or a fetch succeeds; a
// failed poll shows until the next good one, and once dismissed stays away
// while the polls keep failing with that text.
class LogsScreenVM : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPollPeriod{5000};

    // `pollPeriod` is the pause after each fetch (a seam for tests). `errors`,
    // when given, holds the screen's error across its visits (not owned);
    // otherwise the view model holds its own.
    explicit LogsScreenVM(std::chrono::milliseconds pollPeriod = defaultPollPeriod, QObject* parent = nullptr,
                          HeldError* errors = nullptr);
    ~LogsScreenVM() override;

    qint64 lines() const { return m_lines; }
    void setLines(qint64 lines);
    const QString& selectedFile() const { return m_selectedFile; }
    void setSelectedFile(const QString& file);
    LogViewMode viewMode() const { return m_viewMode; }
    void setViewMode(LogViewMode mode);
    LogLevel minLevel() const { return m_minLevel; }
    void setMinLevel(LogLevel level);
    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool on);
    std::optional<qint64> selectedRowID() const { return m_selectedRowID; }
    void setSelectedRowID(std::optional<qint64> id);

    const QString& logText() const { return m_logText; }
    const QString& rawText() const { return m_rawText; }
    // The line in the file of each line of rawText (a final empty line has none).
    const QList<qint64>& rawLineNumbers() const { return m_rawLineNumbers; }
    const QList<LogRow>& rows() const { return m_rows; }
    // How `rows` and the lines of `rawText` came from the ones before the
    // last logChanged, so views change only what changed. `rawTailStart` is
    // where the raw lines after the kept ones begin (-1: none follow them);
    // `rawRevision` counts the changes of rawText, so a view can tell a
    // change it missed.
    const LogSlide& rowsSlide() const { return m_rowsSlide; }
    const LogSlide& rawSlide() const { return m_rawSlide; }
    qsizetype rawTailStart() const { return m_rawTailStart; }
    quint64 rawRevision() const { return m_rawRevision; }
    // The line in the file of a line of rawText: a final empty line, which no
    // record holds, follows the last numbered one.
    static qint64 rawFileLine(const QList<qint64>& numbers, qsizetype line);
    const QStringList& availableFiles() const { return m_availableFiles; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The user dismissed the shown error.
    void dismissError();
    bool isLoading() const { return m_isLoading; }
    qint64 totalLines() const { return m_totalLines; }
    int refreshKey() const { return m_refreshKey; }
    void bumpRefreshKey();

    QString subtitle() const;
    QString emptyMessage() const;
    QList<LogFileOption> fileOptions() const;

    // Polling: the first fetch at once, then one `pollPeriod` after each reply.
    // The client is not owned and must outlive polling (it lives in AppServices).
    void start(VORNClient* client);
    void stop();
    bool isPolling() const { return m_poller.isRunning(); }

    // One fetch and update, the poll's; nothing at all without a client.
    QCoro::Task<> tick();
    // The same fetch asked for by the user (Reload): its failure shows even
    // when the polls' same failure was dismissed.
    QCoro::Task<> reload();
    void apply(const QString& logs, qint64 totalLines);
    // The raw view's text, otherwise the whole fetched text.
    void copyToPasteboard() const;

signals:
    void linesChanged();
    void selectedFileChanged();
    void viewModeChanged();
    void minLevelChanged();
    void autoScrollChanged();
    void selectedRowIDChanged();
    void logChanged();  // logText, totalLines, rows, rawText and what derives from them
    void availableFilesChanged();
    void lastErrorChanged();
    void isLoadingChanged();
    void refreshKeyChanged();

private:
    // What the views show: the slides of a new log are found against it.
    struct Shown {
        QList<LogRow> rows;
        QString rawText;
        QList<qint64> rawLineNumbers;
        quint64 revision = 0;
    };
    // The rows and the raw text for one minimum level, and how they slid from the shown ones.
    struct Derived {
        QList<LogRow> rows;
        QString rawText;
        QList<qint64> rawLineNumbers;
        LogSlide rowsSlide;
        LogSlide rawSlide;
        qsizetype rawTailStart = -1;
        bool rawChanged = true;
        quint64 basedOn = 0;  // the revision of the shown state they were compared with
    };
    // A fetched log parsed for one minimum level, made off the main thread.
    struct ParsedLog {
        QString text;
        qint64 totalLines = 0;
        QList<LogRecord> records;
        LogLevel minLevel = LogLevel::trace;
        Derived derived;
    };
    static ParsedLog parse(const QString& logs, qint64 totalLines, LogLevel minLevel, const Shown& shown);
    static Derived derive(const QList<LogRecord>& records, const QString& logs, LogLevel minLevel, const Shown& shown,
                          bool slide);
    Shown shown() const;
    void adopt(ParsedLog parsed);
    void rebuildRows();
    void showRows(Derived derived);
    QCoro::Task<> fetch(bool asked);
    void showHeldError();
    void setLoading(bool loading);

    qint64 m_lines = 500;
    QString m_selectedFile;
    LogViewMode m_viewMode = LogViewMode::table;
    LogLevel m_minLevel = LogLevel::trace;
    bool m_autoScroll = true;
    std::optional<qint64> m_selectedRowID;
    QString m_logText;
    QString m_rawText;
    QList<qint64> m_rawLineNumbers;
    QList<LogRow> m_rows;
    LogSlide m_rowsSlide;
    LogSlide m_rawSlide;
    qsizetype m_rawTailStart = -1;
    quint64 m_rawRevision = 0;
    quint64 m_shownRevision = 0;  // counts every change of rows and rawText
    QStringList m_availableFiles;
    HeldError m_ownErrors;
    HeldError* m_errors;
    std::optional<QString> m_lastError;  // what m_errors shows
    bool m_isLoading = false;
    qint64 m_totalLines = 0;
    int m_refreshKey = 0;
    QList<LogRecord> m_records;
    quint64 m_parseGeneration = 0;
    ReplyOrder m_fetchOrder;  // a fetch sent before the one shown is dropped
    VORNClient* m_client = nullptr;
    // Last, so polling ends before anything it reads is destroyed.
    Poller m_poller;
};
