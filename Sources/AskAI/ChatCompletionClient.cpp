#include "AskAI/ChatCompletionClient.h"

#include "AskAI/ChatStreamError.h"
#include "AskAI/ChatStreamLine.h"
#include "AskAI/EventStreamLines.h"
#include "AskAI/ModelAPISession.h"
#include "AskAI/ReplyActivity.h"
#include "Net/VORNTransportError.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>

#include <chrono>
#include <exception>

namespace {

using namespace std::chrono_literals;

constexpr auto kHeadLimit = 60s;
constexpr qsizetype kErrorBodyLimit = 8192;

// Resumes once the reply has news (head, body, end, or the head's time-out).
QCoro::Task<> nextActivity(ReplyActivity& activity)
{
    auto signalled = qCoro(&activity, &ReplyActivity::changed);
    co_await signalled;
}

bool hasStatus(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

bool drained(const QNetworkReply& reply)
{
    return reply.isFinished() && reply.bytesAvailable() == 0;
}

void throwIfTransportFailed(const QNetworkReply& reply)
{
    if (ModelAPISession::isTransportFailure(reply.error()))
        throw VORNTransportError(reply.error(), reply.errorString());
}

// Up to the head: a status, a transport failure, or no HTTP answer at all.
QCoro::Task<int> awaitStatus(QNetworkReply& reply, ReplyActivity& activity)
{
    activity.limitHead(kHeadLimit);
    while (!hasStatus(reply) && !reply.isFinished()) {
        if (activity.headTimedOut())
            throw VORNTransportError(QNetworkReply::TimeoutError, QStringLiteral("no response within 60 seconds"));
        auto waiting = nextActivity(activity);
        co_await waiting;
    }
    if (!hasStatus(reply)) {
        throwIfTransportFailed(reply);
        throw ChatStreamError::invalidResponse();
    }
    co_return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A failed request: the message of the first 8 KiB of its body; the rest is never read.
QCoro::Task<> throwHttpError(QNetworkReply& reply, ReplyActivity& activity, int status)
{
    QByteArray body;
    while (body.size() < kErrorBodyLimit) {
        body += reply.read(kErrorBodyLimit - body.size());
        if (drained(reply))
            break;
        if (reply.bytesAvailable() == 0) {
            auto waiting = nextActivity(activity);
            co_await waiting;
        }
    }
    if (body.size() < kErrorBodyLimit)
        throwIfTransportFailed(reply);
    throw ChatStreamError::http(status, ChatStreamLine::errorMessage(body));
}

QCoro::AsyncGenerator<ChatStreamEvent> failing(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return;
}

QCoro::AsyncGenerator<ChatStreamEvent> exchange(QNetworkRequest request, QByteArray body)
{
    const ModelAPISession::Reply reply(ModelAPISession::shared().post(request, body));
    ReplyActivity activity(reply.get());

    auto heading = awaitStatus(*reply, activity);
    const int status = co_await heading;
    if (status != 200) {
        auto failed = throwHttpError(*reply, activity, status);
        co_await failed;
    }

    EventStreamLines lines;
    while (true) {
        lines.append(reply->readAll());
        const bool ended = drained(*reply);
        const bool cut = ended && ModelAPISession::isTransportFailure(reply->error());
        if (ended && !cut)
            lines.finish();  // a last line without its terminator still counts
        while (const std::optional<QByteArrayView> line = lines.next()) {
            const ChatStreamLine parsed = ChatStreamLine::parse(*line);
            if (parsed.kind == ChatStreamLine::Kind::done)
                co_return;  // nothing after the end marker is read
            QList<ChatStreamEvent> events = parsed.events();
            for (ChatStreamEvent& event : events)
                co_yield event;
        }
        if (ended) {
            throwIfTransportFailed(*reply);
            co_return;  // the body ended without the end marker: a normal end
        }
        if (reply->bytesAvailable() == 0) {
            auto waiting = nextActivity(activity);
            co_await waiting;
        }
    }
}

}

ChatCompletionClient::ChatCompletionClient(QUrl url, std::optional<QString> apiKey)
    : m_url(std::move(url))
    , m_apiKey(std::move(apiKey))
{
}

QNetworkRequest ChatCompletionClient::makeRequest() const
{
    QNetworkRequest request = ModelAPISession::request(m_url, m_apiKey);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "text/event-stream");
    return request;
}

QCoro::AsyncGenerator<ChatStreamEvent> ChatCompletionClient::stream(ChatCompletionBody body) const
{
    // Built before anything is sent, and copied: the generator outlives no client it refers to.
    try {
        QByteArray encoded = body.encoded();
        return exchange(makeRequest(), std::move(encoded));
    } catch (...) {
        return failing(std::current_exception());
    }
}
