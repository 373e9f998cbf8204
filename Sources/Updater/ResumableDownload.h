#pragma once

#include <QCoroTask>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches a release archive into a file, resuming a cut transfer with a ranged
// request and retrying network failures that brought no byte with growing
// waits (2, 4, 8, 16, 32 s, then the error). A resumed reply is taken only as
// 206 with the first reply's entity tag and a Content-Range that starts at the
// bytes already held, so nothing is ever appended at the wrong offset.
// Lives on the main thread; the body goes to disk chunk by chunk.
class ResumableDownload : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(int percent, qint64 received, qint64 total)>;
    using Wait = std::function<QCoro::Task<>(std::chrono::seconds)>;

    // The most any download may bring, whatever the feed announced.
    static constexpr qint64 ceiling = qint64(1) << 30;

    // `wait` stands in for the back-off's timer in tests; by default a timer
    // that cancel() cuts short. A reply that announces or brings more than
    // `limit` bytes is refused, and what it wrote is removed.
    ResumableDownload(QNetworkAccessManager& session, QUrl url, QString destination, Progress onProgress,
                      Wait wait = {}, qint64 limit = ceiling);

    // Creates or empties the file and downloads the whole archive into it.
    // Throws UpdateError (a rejected reply, one over the limit, a failed write, or cancelled when
    // the archive arrived after cancel()), VORNTransportError (the last
    // network failure, or the cancellation of a request or a wait), or
    // VornError when the file cannot be opened.
    QCoro::Task<> run();
    // Who set the limit, for the refusal of a reply over it ("the release announced" by default).
    void setLimitSource(const QString& source) { m_limitSource = source; }

    // Aborts the request in flight, ends a wait at once and stops the reports.
    void cancel();

    qint64 received() const { return m_received; }

signals:
    void waitEnded();

private:
    struct Outcome {
        std::exception_ptr error;  // none: the transfer is complete
        bool retryable = false;    // a network failure
    };

    QCoro::Task<> transfer();
    QCoro::Task<Outcome> attempt(qint64 start);
    QCoro::Task<> timerWait(std::chrono::seconds delay);
    std::optional<QString> rejection(const QNetworkReply& reply, qint64 start);
    bool append(const QByteArray& chunk);
    QString tooLarge() const;
    void report();

    QNetworkAccessManager& m_session;
    QUrl m_url;
    QFile m_file;
    Progress m_onProgress;
    Wait m_wait;
    qint64 m_limit;
    QString m_limitSource = QStringLiteral("the release announced");
    QPointer<QNetworkReply> m_reply;
    qint64 m_received = 0;
    qint64 m_total = 0;  // from the first accepted reply; -1 when it gave no length
    std::optional<QByteArray> m_etag;
    int m_lastReportedPct = -1;
    bool m_cancelled = false;
};
