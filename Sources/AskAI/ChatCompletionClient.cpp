#include "AskAI/ChatCompletionClient.h"

#include "AskAI/ChatStreamError.h"
#include "AskAI/ChatStreamLine.h"
#include "AskAI/EventStreamLines.h"
#include "AskAI/ModelAPISession.h"
#include "AskAI/ReplyActivity.h"
#include "AskAI/TextPieceJoiner.h"
#include "Net/NonHttpAnswer.h"
#include "Net/VORNTransportError.h"

#include <QCoroTask>
#include <QNetworkAccessManager>

#include <chrono>
#include <exception>

namespace {

using namespace std::chrono_literals;

constexpr auto kHeadLimit = 60s;
constexpr qsizetype kErrorBodyLimit = 8192;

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
        throw VORNTransportError(reply.error(), ModelAPISession::failureText(reply));
}

// Up to the head: a status, a transport failure, or no HTTP answer at all.
QCoro::Task<int> awaitStatus(QNetworkReply& reply, ReplyActivity& activity)
{
    activity.limitHead(kHeadLimit);
    while (!hasStatus(reply) && !reply.isFinished()) {
        if (activity.headTimedOut())
            throw VORNTransportError(QNetworkReply::TimeoutError, QStringLiteral("no response within 60 seconds"));
        auto news = activity.next();
        co_await news;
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
            auto news = activity.next();
            co_await news;
        }
    }
    if (body.size() < kErrorBodyLimit)
        throwIfTransportFailed(reply);
    throw ChatStreamError::http(status, ChatStreamLine::errorMessage(body));
}

// The answer's and the reasoning's texts, each joined across its pieces.
struct TextJoiners {
    TextPieceJoiner content;
    TextPieceJoiner reasoning;

    void join(ChatStreamLine& line)
    {
        line.content = content.append(line.content);
        line.reasoning = reasoning.append(line.reasoning);
    }

    // At the end of the stream: a half still waiting shows as U+FFFD.
    void finish(QList<ChatStreamEvent>& events)
    {
        ChatStreamLine rest{ChatStreamLine::Kind::delta, content.finish(), reasoning.finish(), {}};
        rest.appendEvents(events);
    }
};

// Appends the events of every complete line buffered. Stops at the end marker
// (true; nothing after it is read) or at an error line, whose error is kept
// for after the events before it.
bool readLines(EventStreamLines& lines, TextJoiners& texts, QList<ChatStreamEvent>& events, std::exception_ptr& failure)
{
    try {
        while (const std::optional<QByteArrayView> line = lines.next()) {
            ChatStreamLine parsed = ChatStreamLine::parse(*line);
            if (parsed.kind == ChatStreamLine::Kind::done)
                return true;
            texts.join(parsed);
            parsed.appendEvents(events);
        }
    } catch (const ChatStreamError&) {
        failure = std::current_exception();
        return true;
    }
    return false;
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
    int status = 0;
    std::exception_ptr closed;
    try {
        status = co_await heading;
    } catch (const VORNTransportError& error) {
        if (error.code() != QNetworkReply::RemoteHostClosedError)
            throw;
        closed = std::current_exception();
    }
    // Qt reports an answer that is not HTTP as a closed connection: a look at what the server sends tells them apart.
    if (closed) {
        auto probing = NonHttpAnswer::probe(request, QByteArrayLiteral("POST"), body);
        if (co_await probing)
            throw ChatStreamError::invalidResponse();
        std::rethrow_exception(closed);
    }
    if (status != 200) {
        auto failed = throwHttpError(*reply, activity, status);
        co_await failed;
    }

    // Everything the loop keeps lives at this level and the generator suspends
    // only here: g++ 12 mishandles frames destroyed while suspended inside
    // nested scopes that hold objects.
    EventStreamLines lines;
    TextJoiners texts;
    QList<ChatStreamEvent> pending;
    qsizetype given = 0;
    std::exception_ptr failure;
    bool ended = false;
    bool done = false;
    while (true) {
        if (given < pending.size()) {
            ChatStreamEvent& event = pending[given];
            ++given;
            co_yield event;
            continue;
        }
        if (failure)
            std::rethrow_exception(failure);
        if (done)
            co_return;
        if (ended) {
            throwIfTransportFailed(*reply);
            co_return;  // the body ended without the end marker: a normal end
        }
        pending.clear();
        given = 0;
        lines.append(reply->readAll());
        ended = drained(*reply);
        if (ended && !ModelAPISession::isTransportFailure(reply->error()))
            lines.finish();  // a last line without its terminator still counts
        done = readLines(lines, texts, pending, failure);
        if (done || ended)
            texts.finish(pending);
        if (!ended && !done && pending.isEmpty() && reply->bytesAvailable() == 0) {
            auto news = activity.next();
            co_await news;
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
