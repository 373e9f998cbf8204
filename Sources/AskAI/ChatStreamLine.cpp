#include "AskAI/ChatStreamLine.h"

#include "AskAI/ChatStreamError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <simdjson.h>

#include <cmath>
#include <string_view>

namespace {

constexpr QByteArrayView kDataField = "data:";
constexpr QByteArrayView kDoneMarker = "[DONE]";

// A member read the way the chunk's records declare it: absent and null are
// nothing; any other kind than the declared one makes the whole chunk unreadable.
struct Malformed {};

using Element = simdjson::dom::element;

// One parser per thread keeps its buffers between lines: no allocation per line.
simdjson::dom::parser& lineParser()
{
    thread_local simdjson::dom::parser parser;
    return parser;
}

std::optional<Element> member(const Element& object, std::string_view key)
{
    Element value;
    if (object[key].get(value) != simdjson::SUCCESS || value.is_null())
        return std::nullopt;
    return value;
}

Element ofKind(const Element& value, simdjson::dom::element_type kind)
{
    if (value.type() != kind)
        throw Malformed{};
    return value;
}

std::optional<QString> text(const Element& object, std::string_view key)
{
    const std::optional<Element> value = member(object, key);
    if (!value)
        return std::nullopt;
    std::string_view utf8;
    if (value->get_string().get(utf8) != simdjson::SUCCESS)
        throw Malformed{};
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::optional<Element> object(const Element& parent, std::string_view key)
{
    const std::optional<Element> value = member(parent, key);
    return value ? std::optional(ofKind(*value, simdjson::dom::element_type::OBJECT)) : std::nullopt;
}

std::optional<simdjson::dom::array> array(const Element& parent, std::string_view key)
{
    const std::optional<Element> value = member(parent, key);
    if (!value)
        return std::nullopt;
    return simdjson::dom::array(ofKind(*value, simdjson::dom::element_type::ARRAY));
}

// A whole number, also when written with a fraction of zero (3.0).
std::optional<qint64> integer(const Element& parent, std::string_view key)
{
    const std::optional<Element> value = member(parent, key);
    if (!value)
        return std::nullopt;
    int64_t whole = 0;
    if (value->get_int64().get(whole) == simdjson::SUCCESS)
        return whole;
    double number = 0;
    if (value->get_double().get(number) != simdjson::SUCCESS || std::floor(number) != number ||
        std::abs(number) > 9007199254740992.0)
        throw Malformed{};
    return qint64(number);
}

Element element(const Element& value)
{
    return ofKind(value, simdjson::dom::element_type::OBJECT);
}

ChatToolCallDelta fragment(const Element& value, qsizetype position)
{
    const Element call = element(value);
    ChatToolCallDelta delta;
    delta.index = integer(call, "index").value_or(position);
    delta.id = text(call, "id");
    if (const auto function = object(call, "function")) {
        delta.name = text(*function, "name");
        delta.arguments = text(*function, "arguments");
    }
    return delta;
}

struct Delta {
    QString content;
    QString reasoning;
    QList<ChatToolCallDelta> toolCalls;
};

Delta readDelta(const Element& json)
{
    Delta delta;
    delta.content = text(json, "content").value_or(QString());
    delta.reasoning = text(json, "reasoning_content").value_or(QString());
    if (const auto calls = array(json, "tool_calls")) {
        qsizetype position = 0;
        for (const Element call : *calls)
            delta.toolCalls.append(fragment(call, position++));
    }
    return delta;
}

struct Chunk {
    bool hasError = false;
    std::optional<QString> errorMessage;
    bool hasDelta = false;  // the first choice has a delta
    Delta delta;
};

// Every choice is checked (a list decodes whole), only the first one is used.
Chunk readChunk(const Element& json)
{
    Chunk chunk;
    if (const auto error = object(json, "error")) {
        chunk.hasError = true;
        chunk.errorMessage = text(*error, "message");
    }
    if (const auto choices = array(json, "choices")) {
        bool first = true;
        for (const Element choice : *choices) {
            const auto delta = object(element(choice), "delta");
            if (delta) {
                Delta read = readDelta(*delta);
                if (first) {
                    chunk.hasDelta = true;
                    chunk.delta = std::move(read);
                }
            }
            first = false;
        }
    }
    return chunk;
}

std::optional<Chunk> decode(QByteArrayView payload)
{
    Element document;
    if (lineParser().parse(payload.data(), size_t(payload.size())).get(document) != simdjson::SUCCESS ||
        !document.is_object())
        return std::nullopt;
    try {
        return readChunk(document);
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
    if (chunk->hasError)
        throw ChatStreamError::server(chunk->errorMessage.value_or(QStringLiteral("Unknown server error")));
    if (!chunk->hasDelta)
        return {};
    Delta delta = std::move(chunk->delta);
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
    const QJsonObject json = document.object();
    const QJsonValue inner = json.value(QLatin1String("error"));
    const QJsonValue detail = json.value(QLatin1String("detail"));
    // Each member must be absent, null or of its kind, or the body is no error body.
    const bool innerOk = inner.isUndefined() || inner.isNull() || inner.isObject();
    const QJsonValue message = inner.toObject().value(QLatin1String("message"));
    const bool messageOk = message.isUndefined() || message.isNull() || message.isString();
    const bool detailOk = detail.isUndefined() || detail.isNull() || detail.isString();
    if (!innerOk || !messageOk || !detailOk)
        return std::nullopt;
    if (message.isString())
        return message.toString();
    if (detail.isString())
        return detail.toString();
    return std::nullopt;
}

void ChatStreamLine::appendEvents(QList<ChatStreamEvent>& events) const
{
    if (kind != Kind::delta && kind != Kind::toolCalls)
        return;
    if (!reasoning.isEmpty())
        events.append(ChatStreamEvent::reasoning(reasoning));
    if (!content.isEmpty())
        events.append(ChatStreamEvent::content(content));
    for (const ChatToolCallDelta& delta : toolCalls)
        events.append(ChatStreamEvent::fragment(delta));
}
