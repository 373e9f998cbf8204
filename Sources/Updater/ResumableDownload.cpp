/*
 * Streams one archive to disk through repeated requests. run() opens the file and awaits
 * transfer(), which loops over attempt(); each attempt sends one GET whose signals pass the
 * headers to rejection() and the body to append(). m_received ties them together: it is the length
 * of the file so far, the offset of the next range and the measure of progress. The counters are
 * not reset by run(), so one object serves one download.
 */
#include "Updater/ResumableDownload.h"

#include "Net/ReplyAbort.h"
#include "Net/VORNTransportError.h"
#include "Shared/Log.h"
#include "Shared/VornError.h"
#include "Updater/UpdateError.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QTimer>

namespace {

constexpr int kDataWaitMs = 30'000;  // the longest silence on an open request
// Five waits in a row are allowed; the sixth failure in a row without a new byte ends the
// download.
constexpr int kRetriesWithoutProgress = 5;

// Qt numbers its errors by group: connection and proxy failures lie below ContentAccessDenied,
// content, protocol and server errors from there on. A timeout is thus retried and a 404 is not.
// OperationCanceledError falls in the first group too, which is why transfer() tests m_cancelled
// separately.
bool isNetworkFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

std::optional<QByteArray> entityTag(const QNetworkReply& reply)
{
    return reply.hasRawHeader("ETag") ? std::optional(reply.rawHeader("ETag")) : std::nullopt;
}

// The first byte a 206 reply carries, from "Content-Range: bytes START-END/TOTAL".
std::optional<qint64> contentRangeStart(const QNetworkReply& reply)
{
    static const QRegularExpression range(QStringLiteral(R"(^\s*bytes\s+(\d+)-\d+/(?:\d+|\*)\s*$)"));
    const QRegularExpressionMatch match = range.match(QString::fromLatin1(reply.rawHeader("Content-Range")));
    bool ok = false;
    const qint64 start = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    return ok ? std::optional(start) : std::nullopt;
}

std::exception_ptr transportFailure(const QNetworkReply& reply)
{
    return std::make_exception_ptr(VORNTransportError(reply.error(), reply.errorString()));
}

}

ResumableDownload::ResumableDownload(QNetworkAccessManager& session, QUrl url, QString destination,
                                     Progress onProgress, Wait wait, qint64 limit)
    : m_session(session)
    , m_url(std::move(url))
    , m_file(std::move(destination))
    , m_onProgress(std::move(onProgress))
    , m_wait(wait ? std::move(wait) : [this](std::chrono::seconds delay) { return timerWait(delay); })
    , m_limit(std::min(limit, ceiling))
{
}

QString ResumableDownload::tooLarge() const
{
    return QStringLiteral("the file is larger than the %1 bytes %2").arg(m_limit).arg(m_limitSource);
}

void ResumableDownload::cancel()
{
    // The flag goes first: aborting can finish the reply at once and resume the coroutine, which
    // then reads it.
    m_cancelled = true;
    if (m_reply)
        abortReply(*m_reply);
    // Wakes timerWait(), after which transfer() finds the flag set and throws.
    emit waitEnded();
}

QCoro::Task<> ResumableDownload::timerWait(std::chrono::seconds delay)
{
    // The timer lives in the coroutine's frame, so a wait cut short by cancel() destroys it before
    // it can fire.
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &ResumableDownload::waitEnded);
    timer.start(delay);
    auto ended = qCoro(this, &ResumableDownload::waitEnded);
    co_await ended;
}

QCoro::Task<> ResumableDownload::run()
{
    // Unbuffered hands each chunk to the system as append() writes it, so a full disk shows there
    // and not at some later flush.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw VornError(m_file.errorString());
    try {
        auto transferring = transfer();
        co_await transferring;
    } catch (...) {
        // Nothing of a refused or failed download stays on the disk.
        m_file.remove();
        throw;
    }
}

QCoro::Task<> ResumableDownload::transfer()
{
    int failuresWithoutProgress = 0;
    for (;;) {
        // Serves as the offset to resume from and, after the attempt, as the mark that shows
        // whether any byte arrived.
        const qint64 start = m_received;
        auto attempting = attempt(start);
        const Outcome outcome = co_await attempting;
        if (!outcome.error) {
            if (m_cancelled)
                throw UpdateError::cancelled();
            co_return;
        }
        if (!outcome.retryable || m_cancelled)
            std::rethrow_exception(outcome.error);
        if (m_received > start) {
            failuresWithoutProgress = 0;  // a connection that keeps delivering is retried without limit
            continue;
        }
        if (failuresWithoutProgress >= kRetriesWithoutProgress)
            std::rethrow_exception(outcome.error);
        // The shift doubles the wait: 2 << 0 is 2 s and 2 << 4 is 32 s; the check above keeps the
        // shift from going past 4.
        const std::chrono::seconds delay(2 << failuresWithoutProgress);
        qCInfo(lcUpdater, "Vorn: update download failed without progress, retrying in %lld s",
               static_cast<long long>(delay.count()));
        auto waiting = m_wait(delay);
        co_await waiting;
        // Without this test a cancel during the wait would still be followed by another request.
        if (m_cancelled)
            throw VORNTransportError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
        ++failuresWithoutProgress;
    }
}

// Makes one request and returns its failure inside the Outcome instead of throwing it, so that
// transfer() can choose between a retry and the error.
QCoro::Task<ResumableDownload::Outcome> ResumableDownload::attempt(qint64 start)
{
    QNetworkRequest request(m_url);
    request.setTransferTimeout(kDataWaitMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (start > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(start) + '-');

    // The coroutine resumes inside the reply's finished signal: delete it later, not here.
    const QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(m_session.get(request));
    m_reply = reply.get();
    std::optional<Outcome> verdict;  // the first failure of this attempt wins
    // Headers can be announced more than once and again by the first data, but the reply must be
    // judged once.
    bool checked = false;
    const auto checkOnce = [&] {
        if (checked)
            return;
        checked = true;
        if (const auto rejected = rejection(*reply, start)) {
            verdict = Outcome {std::make_exception_ptr(UpdateError::downloadFailed(*rejected))};
            abortReply(*reply);
        }
    };
    const auto takeData = [&] {
        checkOnce();
        if (verdict)
            return;
        const QByteArray chunk = reply->readAll();
        // Counts the bytes that really arrive, since the announced length may be absent or wrong.
        // Testing before the write keeps the file within the limit.
        if (m_received + chunk.size() > m_limit) {
            verdict = Outcome {std::make_exception_ptr(UpdateError::downloadFailed(tooLarge()))};
            abortReply(*reply);
        } else if (!append(chunk)) {
            verdict = Outcome {std::make_exception_ptr(UpdateError::downloadFailed(m_file.errorString()))};
            abortReply(*reply);
        }
    };
    connect(reply.get(), &QNetworkReply::metaDataChanged, this, checkOnce);
    connect(reply.get(), &QNetworkReply::readyRead, this, takeData);

    QNetworkReply* pending = reply.get();
    co_await pending;
    // The reply is deleted later than this frame, whose locals the slots refer to; a late signal
    // must not reach them.
    reply->disconnect(this);
    m_reply.clear();

    // Without a status no HTTP reply came at all; judging it would turn a retryable connection
    // failure into a final "HTTP -1".
    if (!verdict && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        takeData();  // a reply whose headers and body came with its end
    // Comes before the reply's own error, which after abortReply() would tell of the abort and not
    // of its cause.
    if (verdict)
        co_return *verdict;
    if (reply->error() != QNetworkReply::NoError)
        co_return Outcome {transportFailure(*reply), isNetworkFailure(reply->error())};
    // With 600 of 1000 bytes held the next attempt resumes at 600. An unknown total is -1, so such
    // a body counts as complete when the reply ends without error.
    if (m_received < m_total) {
        // A body that ended cleanly before its announced length is a lost connection.
        co_return Outcome {std::make_exception_ptr(VORNTransportError(QNetworkReply::RemoteHostClosedError,
                                                                      QStringLiteral("The network connection was lost"))),
                           true};
    }
    co_return Outcome {};
}

std::optional<QString> ResumableDownload::rejection(const QNetworkReply& reply, qint64 start)
{
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : -1;
    const std::optional<QByteArray> etag = entityTag(reply);
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    // A ranged reply announces only the rest: resumed at 600 with 400 to come, the file will have
    // 1000 bytes.
    if (length.isValid() && start + length.toLongLong() > m_limit)
        return tooLarge();
    if (start == 0 && status == 200) {
        // Each accepted attempt from byte 0 sets both anew, so a retry after a failure without
        // data follows the new reply's length and tag.
        m_total = length.isValid() ? length.toLongLong() : -1;
        m_etag = etag;
        return std::nullopt;
    }
    // A 200 to a ranged request would bring the file from its first byte again, so it is refused.
    if (start > 0 && status == 206 && etag == m_etag && contentRangeStart(reply) == start)
        return std::nullopt;
    return QStringLiteral("HTTP %1").arg(status);
}

bool ResumableDownload::append(const QByteArray& chunk)
{
    if (chunk.isEmpty())
        return true;
    if (m_file.write(chunk) != chunk.size())
        return false;
    // Advances only after a complete write, which keeps it equal to the file's length.
    m_received += chunk.size();
    report();
    return true;
}

void ResumableDownload::report()
{
    // An unknown (-1) or zero total has no percentage, and zero would divide by zero.
    if (m_total <= 0)
        return;
    // Rounds down, so 999 of 1000 bytes is 99 and 100 waits for the last byte.
    const int percent = int(m_received * 100 / m_total);
    if (percent == m_lastReportedPct)
        return;
    m_lastReportedPct = percent;
    if (!m_cancelled && m_onProgress)
        m_onProgress(percent, m_received, m_total);
}
