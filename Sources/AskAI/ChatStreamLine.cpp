#include "AskAI/ChatStreamLine.h"

#include "AskAI/ChatStreamError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

constexpr QByteArrayView kDataField = "data:";
constexpr QByteArrayView kDoneMarker = "[DONE]";

// A member read the way the chunk's records declare it: absent and null are
// nothing; any other kind than the declared one makes the whole chunk unreadable.
struct Malformed {};

bool present(const QJsonValue& value)
{
    return !value.isUndefined() && !value.isNull();
}

std::optional<QString> text(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!present(value))
        return std::nullopt;
    if (!value.isString())
        throw Malformed{};
    return value.toString();
}

std::optional<QJsonObject> object(const QJsonObject& parent, QLatin1String key)
{
    const QJsonValue value = parent.value(key);
    if (!present(value))
        return std::nullopt;
    if (!value.isObject())
        throw Malformed{};
    return value.toObject();
}

std::optional<QJsonArray> array(const QJsonObject& parent, QLatin1String key)
{
    const QJsonValue value = parent.value(key);
    if (!present(value))
        return std::nullopt;
    if (!value.isArray())
        throw Malformed{};
    return value.toArray();
}

std::optional<qint64> integer(const QJsonObject& parent, QLatin1String key)
{
    const QJsonValue value = parent.value(key);
    if (!present(value))
        return std::nullopt;
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || std::floor(number) != number || std::abs(number) > 9007199254740992.0)
        throw Malformed{};
    return qint64(number);
}

QJsonObject element(const QJsonValue& value)
{
    if (!value.isObject())
        throw Malformed{};
    return value.toObject();
}

ChatToolCallDelta fragment(const QJsonValue& value, qsizetype position)
{
    const QJsonObject call = element(value);
    ChatToolCallDelta delta;
    delta.index = integer(call, QLatin1String("index")).value_or(position);
    delta.id = text(call, QLatin1String("id"));
    if (const auto function = object(call, QLatin1String("function"))) {
        delta.name = text(*function, QLatin1String("name"));
        delta.arguments = text(*function, QLatin1String("arguments"));
    }
    return delta;
}

struct Delta {
    QString content;
    QString reasoning;
    QList<ChatToolCallDelta> toolCalls;
};

Delta readDelta(const QJsonObject& json)
{
    Delta delta;
    delta.content = text(json, QLatin1String("content")).value_or(QString());
    delta.reasoning = text(json, QLatin1String("reasoning_content")).value_or(QString());
    if (const auto calls = array(json, QLatin1String("tool_calls")))
        for (qsizetype i = 0; i < calls->size(); ++i)
            delta.toolCalls.append(fragment(calls->at(i), i));
    return delta;
}

struct Chunk {
    std::optional<QJsonObject> error;
    std::optional<QString> errorMessage;
    std::optional<Delta> firstDelta;
};

// Every choice is checked (a list decodes whole), only the first one is used.
Chunk readChunk(const QJsonObject& json)
{
    Chunk chunk;
    chunk.error = object(json, QLatin1String("error"));
    if (chunk.error)
        chunk.errorMessage = text(*chunk.error, QLatin1String("message"));
    const auto choices = array(json, QLatin1String("choices"));
    for (qsizetype i = 0; choices && i < choices->size(); ++i) {
        const auto delta = object(element(choices->at(i)), QLatin1String("delta"));
        const std::optional<Delta> read = delta ? std::optional(readDelta(*delta)) : std::nullopt;
        if (i == 0)
            chunk.firstDelta = read;
    }
    return chunk;
}

std::optional<Chunk> decode(QByteArrayView payload)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(payload.data(), payload.size()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return readChunk(document.object());
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

}

ChatStreamLine ChatStreamLine::parse(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (!line.startsWith(kDataField))
        return {};
    const QByteArrayView payload = trimmedBlanks(line.sliced(kDataField.size()));
    if (payload == kDoneMarker)
        return {Kind::done, {}, {}, {}};
    if (payload.isEmpty())
        return {};
    const std::optional<Chunk> chunk = decode(payload);
    if (!chunk)
        return {};
    if (chunk->error)
        throw ChatStreamError::server(chunk->errorMessage.value_or(QStringLiteral("Unknown server error")));
    if (!chunk->firstDelta)
        return {};
    Delta delta = std::move(*chunk->firstDelta);
    if (!delta.toolCalls.isEmpty())
        return {Kind::toolCalls, std::move(delta.content), std::move(delta.reasoning), std::move(delta.toolCalls)};
    if (delta.content.isEmpty() && delta.reasoning.isEmpty())
        return {};
    return {Kind::delta, std::move(delta.content), std::move(delta.reasoning), {}};
}

std::optional<QString> ChatStreamLine::errorMessage(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        const QJsonObject json = document.object();
        const auto inner = object(json, QLatin1String("error"));
        const auto innerMessage = inner ? text(*inner, QLatin1String("message")) : std::nullopt;
        const auto detail = text(json, QLatin1String("detail"));
        return innerMessage ? innerMessage : detail;
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

QList<ChatStreamEvent> ChatStreamLine::events() const
{
    QList<ChatStreamEvent> events;
    if (kind != Kind::delta && kind != Kind::toolCalls)
        return events;
    if (!reasoning.isEmpty())
        events.append(ChatStreamEvent::reasoning(reasoning));
    if (!content.isEmpty())
        events.append(ChatStreamEvent::content(content));
    for (const ChatToolCallDelta& delta : toolCalls)
        events.append(ChatStreamEvent::fragment(delta));
    return events;
}
