/*
 * Lets a conversation run on fixed answers while the test reads back what was asked of each side.
 * The streamer picks its response by the number of requests so far and the runner picks its result
 * by tool name, so the order of calls matters only to the streamer. Both record a request before
 * any pause or gate holds it up.
 */
#pragma once

#include "AskAI/AskAIToolRunning.h"
#include "AskAI/ChatStreaming.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QList>
#include <QMap>
#include <QObject>

#include <chrono>
#include <exception>
#include <memory>

// Fakes for the conversation's two collaborators: a streamer that replays one
// scripted response per request and keeps every body, and a tool runner with
// fixed answers per tool name that can be held until the test releases it.

class Gate : public QObject {
    Q_OBJECT
public:
    void open() { emit opened(); }
signals:
    void opened();
};

struct ScriptedResponse {
    ScriptedResponse(QList<ChatStreamEvent> events = {}, std::exception_ptr error = nullptr,
                     std::chrono::milliseconds pause = {})
        : events(std::move(events))
        , error(std::move(error))
        , pause(pause)
    {
    }

    QList<ChatStreamEvent> events;
    std::exception_ptr error;  // thrown after the events
    std::chrono::milliseconds pause;  // before each event, as a model's tokens arrive
};

class ScriptedStreamer final : public ChatStreaming {
public:
    explicit ScriptedStreamer(QList<ScriptedResponse> responses)
        : m_responses(std::move(responses))
    {
    }

    // Not a coroutine itself, so the body is recorded even if the stream is never read. When the
    // script runs out its last response repeats: with two responses the third request takes index
    // min(3, 2) - 1 = 1. An empty script gives index -1, for which value() returns a default
    // response without events.
    QCoro::AsyncGenerator<ChatStreamEvent> stream(ChatCompletionBody body) const override
    {
        m_bodies->append(body);
        const qsizetype index = std::min(m_bodies->size(), m_responses.size()) - 1;
        return replay(m_responses.value(index));
    }

    QList<ChatCompletionBody>& bodies() const { return *m_bodies; }

private:
    // Static and taking its response by value, so a running stream does not depend on the
    // streamer's lifetime.
    static QCoro::AsyncGenerator<ChatStreamEvent> replay(ScriptedResponse response)
    {
        qsizetype next = 0;
        while (next < response.events.size()) {
            ++next;
            if (response.pause.count() > 0)
                co_await QCoro::sleepFor(response.pause);
            co_yield response.events[next - 1];
        }
        if (response.error)
            std::rethrow_exception(response.error);
    }

    QList<ScriptedResponse> m_responses;
    std::shared_ptr<QList<ChatCompletionBody>> m_bodies = std::make_shared<QList<ChatCompletionBody>>();
};

class ScriptedRunner final : public AskAIToolRunning {
public:
    explicit ScriptedRunner(QMap<QString, AskAIToolResult> results, Gate* gate = nullptr)
        : m_results(std::move(results))
        , m_gate(gate)
    {
    }

    // A signal is not remembered, so open() releases only the calls already waiting and has to
    // come after them. The runner must outlive a held call, which reads m_results after the wait.
    QCoro::Task<AskAIToolResult> run(ChatToolCall call) const override
    {
        m_calls->append(call);
        if (m_gate) {
            auto released = qCoro(m_gate, &Gate::opened);
            co_await released;
        }
        co_return m_results.value(call.name, AskAIToolResult{QStringLiteral("{\"ok\":true}"), std::nullopt, false});
    }

    QList<ChatToolCall>& calls() const { return *m_calls; }

private:
    QMap<QString, AskAIToolResult> m_results;
    Gate* m_gate;
    std::shared_ptr<QList<ChatToolCall>> m_calls = std::make_shared<QList<ChatToolCall>>();
};

inline ChatStreamEvent callFragment(qint64 index, std::optional<QString> id, std::optional<QString> name,
                                    std::optional<QString> arguments)
{
    return ChatStreamEvent::fragment({index, std::move(id), std::move(name), std::move(arguments)});
}
