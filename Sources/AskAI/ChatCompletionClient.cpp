#include "AskAI/ChatCompletionClient.h"

#include "AskAI/ChatStreamError.h"
#include "AskAI/ChatStreamLine.h"
#include "AskAI/EventStreamLines.h"
#include "AskAI/ModelAPISession.h"
#include "AskAI/ReplyActivity.h"
#include "AskAI/TextPieceJoiner.h"
#include "Net/HttpExchange.h"
#include "Net/VORNTransportError.h"

#include <QCoroTask>

#include <chrono>
#include <exception>

namespace {

using namespace std::chrono_literals;

constexpr auto kHeadLimit = 60s;
constexpr qsizetype kErrorBodyLimit = 8192;

// Up to the head: a status, a transport failure, or no HTTP answer at all.
QCoro::Task<int> awaitStatus(HttpExchange& exchange, ReplyActivity& activity)
{
    activity.limitHead(kHeadLimit);
    while (!exchange.hasHead() && !exchange.isFinished()) {
        if (activity.headTimedOut())
            throw VORNTransportError(QNetworkReply::TimeoutError, QStringLiteral("no response within 60 seconds"));
        auto news = activity.next();
        co_await news;
    }
    if (exchange.answeredNotHttp())
        throw ChatStreamError::invalidResponse();
    if (!exchange.hasHead())
        throw *exchange.failure();
    co_return exchange.status();
}

// A failed request: the message of the first 8 KiB of its body; the rest is never read.
QCoro::Task<> throwHttpError(HttpExchange& exchange, ReplyActivity& activity, int status)
{
    QByteArray body;
    while (body.size() < kErrorBodyLimit) {
        body += exchange.takeBody();
        if (exchange.isFinished() || body.size() >= kErrorBodyLimit)
            break;
        auto news = activity.next();
        co_await news;
    }
    body += exchange.takeBody();
    if (body.size() < kErrorBodyLimit && exchange.failure())
        throw *exchange.failure();
    throw ChatStreamError::http(status, ChatStreamLine::errorMessage(body.left(kErrorBodyLimit)));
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
    // Sent once on a connection of its own: a completion can cost minutes of
    // the model's time, and an answer that is not HTTP is told by its own bytes.
    HttpExchange reply(request, QByteArrayLiteral("POST"), body, ModelAPISession::kIdleTimeout);
    ReplyActivity activity(&reply);

    auto heading = awaitStatus(reply, activity);
    const int status = co_await heading;
    if (ModelAPISession::isRedirect(status))
        throw ModelAPISession::redirectRefusal(request, ModelAPISession::redirectTarget(request, reply.header("Location")));
    if (status != 200) {
        auto failed = throwHttpError(reply, activity, status);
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
            if (reply.failure())
                throw *reply.failure();
            co_return;  // the body ended without the end marker: a normal end
        }
        pending.clear();
        given = 0;
        ended = reply.isFinished();
        lines.append(reply.takeBody());
        if (ended && !reply.failure())
            lines.finish();  // a last line without its terminator still counts
        done = readLines(lines, texts, pending, failure);
        if (done || ended)
            texts.finish(pending);
        if (!ended && !done && pending.isEmpty()) {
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
