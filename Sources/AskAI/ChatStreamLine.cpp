/*
 * Turns one line of a server-sent event stream into its meaning, and the body of a failed request
 * into a message. A data payload is parsed by simdjson into a Chunk; if that fails, escapes of
 * lone surrogate halves are marked, the payload is parsed once more and the halves are put back
 * into the strings. Readers throw Malformed on a member of the wrong kind, which read turns into
 * no chunk, so the line is ignored, while an error member leaves parse as a ChatStreamError.
 * Between lines only the per-thread parser survives.
 */
#include "AskAI/ChatStreamLine.h"

#include "AskAI/ChatStreamError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <simdjson.h>

#include <algorithm>
#include <cctype>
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
    // Elements point into this parser's buffers and die at its next parse, so readers copy every
    // text into a QString before read returns.
    thread_local simdjson::dom::parser parser;
    return parser;
}

Element ofKind(const Element& value, simdjson::dom::element_type kind)
{
    // Checked before converting, because simdjson's own conversion would throw its error type,
    // which read does not catch.
    if (value.type() != kind)
        throw Malformed{};
    return value;
}

// Each member of an object once, in order; null members count as absent.
template<class Member>
void forEachMember(const Element& value, Member member)
{
    // A key written twice reaches the callback twice, so callbacks that assign keep the last
    // value.
    const simdjson::dom::object object(ofKind(value, simdjson::dom::element_type::OBJECT));
    for (const simdjson::dom::key_value_pair field : object)
        if (!field.value.is_null())
            member(field.key, field.value);
}

template<class Item>
void forEachElement(const Element& value, Item item)
{
    // Unlike null members, null elements are passed on, so a null choice or tool call makes the
    // chunk unreadable.
    const simdjson::dom::array array(ofKind(value, simdjson::dom::element_type::ARRAY));
    qsizetype position = 0;
    for (const Element element : array)
        item(element, position++);
}

QString text(const Element& value)
{
    std::string_view utf8;
    if (value.get_string().get(utf8) != simdjson::SUCCESS)
        throw Malformed{};
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// A whole number, also when written with a fraction of zero (3.0).
qint64 integer(const Element& value)
{
    int64_t whole = 0;
    if (value.get_int64().get(whole) == simdjson::SUCCESS)
        return whole;
    double number = 0;
    // Up to 2^53 every whole number has an exact double, and the bound keeps the cast in range:
    // 3.0 gives 3, while 3.5 and 1e300 are refused.
    if (value.get_double().get(number) != simdjson::SUCCESS || std::floor(number) != number ||
        std::abs(number) > 9007199254740992.0)
        throw Malformed{};
    return qint64(number);
}

ChatToolCallDelta fragment(const Element& value, qsizetype position)
{
    ChatToolCallDelta delta;
    // Without an index, or with a null one, the fragment's place in its list serves: the second
    // call gets 1. The optional members stay unset unless sent, so absent differs from empty.
    delta.index = position;
    forEachMember(value, [&](std::string_view key, const Element& member) {
        if (key == "index")
            delta.index = integer(member);
        else if (key == "id")
            delta.id = text(member);
        else if (key == "function")
            forEachMember(member, [&](std::string_view inner, const Element& part) {
                if (inner == "name")
                    delta.name = text(part);
                else if (inner == "arguments")
                    delta.arguments = text(part);
            });
    });
    return delta;
}

// Plain strings, not optionals: absent, null and empty text all look the same to parse.
struct Delta {
    QString content;
    QString reasoning;
    QList<ChatToolCallDelta> toolCalls;
};

Delta readDelta(const Element& value)
{
    Delta delta;
    // Members with other keys are skipped without a check of their kind.
    forEachMember(value, [&](std::string_view key, const Element& member) {
        if (key == "content")
            delta.content = text(member);
        else if (key == "reasoning_content")
            delta.reasoning = text(member);
        else if (key == "tool_calls")
            forEachElement(member, [&](const Element& call, qsizetype position) {
                delta.toolCalls.append(fragment(call, position));
            });
    });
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
    forEachMember(json, [&](std::string_view key, const Element& member) {
        if (key == "error") {
            // Set even when no message follows, so that {"error": {}} still counts as a failure.
            // An error that is neither text nor an object, such as 5, makes the chunk unreadable
            // instead.
            chunk.hasError = true;
            // Some servers send the error as its text alone.
            if (member.is_string()) {
                // Empty text leaves the message unset, which lets parse supply its fallback.
                if (const QString message = text(member); !message.isEmpty())
                    chunk.errorMessage = message;
                return;
            }
            forEachMember(member, [&](std::string_view inner, const Element& part) {
                if (inner == "message")
                    chunk.errorMessage = text(part);
            });
        } else if (key == "choices") {
            forEachElement(member, [&](const Element& choice, qsizetype position) {
                forEachMember(choice, [&](std::string_view inner, const Element& part) {
                    if (inner != "delta")
                        return;
                    Delta delta = readDelta(part);
                    if (position == 0) {
                        chunk.hasDelta = true;
                        chunk.delta = std::move(delta);
                    }
                });
            });
        }
    });
    return chunk;
}

std::optional<Chunk> read(QByteArrayView payload)
{
    Element document;
    // The payload is a bare view that promises no spare bytes after its end; parse, by default,
    // copies the input where simdjson needs that padding.
    if (lineParser().parse(payload.data(), size_t(payload.size())).get(document) != simdjson::SUCCESS ||
        !document.is_object())
        return std::nullopt;
    try {
        return readChunk(document);
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

// An escape of half a code point (a server that cuts its stream by UTF-16
// units sends "\ud83d" at the end of one chunk and "\ude00" at the start of
// the next) is valid JSON that simdjson refuses. Each such escape is written
// as a marker character the line does not hold and its four hex digits, and
// put back as that half once the strings are read.
constexpr char16_t kFirstMarker = u'\uFDD0';  // noncharacters, never sent as text
constexpr char16_t kLastMarker = u'\uFDEF';

bool holds(QByteArrayView payload, char16_t marker)
{
    // The marker may be present as its UTF-8 bytes or as an escape, and both read as the same
    // character after parsing. The payload is lowered because hex digits come in either case,
    // while number writes lowercase.
    const QByteArray escape = QByteArrayLiteral("\\u") + QByteArray::number(marker, 16);
    return payload.contains(QString(QChar(marker)).toUtf8()) || payload.toByteArray().toLower().contains(escape);
}

std::optional<char16_t> freeMarker(QByteArrayView payload)
{
    for (char16_t marker = kFirstMarker; marker <= kLastMarker; ++marker)
        if (!holds(payload, marker))
            return marker;
    return std::nullopt;
}

// The code unit of a "\\uXXXX" escape at `at`.
std::optional<char16_t> escapedUnit(QByteArrayView payload, qsizetype at)
{
    // The length test comes first because markedLoneHalves also asks six bytes further on, which
    // can lie past the end.
    if (at + 6 > payload.size() || payload[at] != '\\' || payload[at + 1] != 'u')
        return std::nullopt;
    const QByteArrayView digits = payload.sliced(at + 2, 4);
    // The uchar cast keeps bytes above 127, negative where char is signed, within what isxdigit
    // accepts.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)); }))
        return std::nullopt;
    return char16_t(digits.toByteArray().toUInt(nullptr, 16));
}

// The payload with every lone half's escape marked; nothing when it has none.
std::optional<QByteArray> markedLoneHalves(QByteArrayView payload, char16_t marker)
{
    const QByteArray markerText = QString(QChar(marker)).toUtf8();
    QByteArray marked;
    bool changed = false;
    bool inString = false;
    for (qsizetype at = 0; at < payload.size(); ++at) {
        const char c = payload[at];
        // Only unescaped quotes get here: the quote of \" is copied together with its backslash
        // below, so it does not flip the state.
        if (c == '"')
            inString = !inString;
        // A backslash as the last byte is copied as plain text, which keeps the two-byte slice
        // below in range.
        if (!inString || c != '\\' || at + 1 >= payload.size()) {
            marked += c;
            continue;
        }
        const std::optional<char16_t> unit = escapedUnit(payload, at);
        const std::optional<char16_t> next = escapedUnit(payload, at + 6);
        // A high half directly followed by a low one is a valid character and is passed over as a
        // unit; otherwise its second half would be judged lone on the next turn.
        const bool pair = unit && QChar::isHighSurrogate(*unit) && next && QChar::isLowSurrogate(*next);
        const bool lone = unit && QChar::isSurrogate(*unit) && !pair;
        const qsizetype length = pair ? 12 : lone ? 6 : 2;  // an escape is copied whole
        if (lone)
            marked += markerText + payload.sliced(at + 2, 4).toByteArray();
        else
            marked += payload.sliced(at, length).toByteArray();
        changed = changed || lone;
        // The loop's own increment adds the last byte.
        at += length - 1;
    }
    // With no lone half the text is unchanged and a second parse would fail the same way, so
    // nothing is returned.
    return changed ? std::optional(marked) : std::nullopt;
}

void restoreHalves(QString& text, char16_t marker)
{
    // The marker and its four digits, five units, shrink to one: the marker and d83d become the
    // unit 0xD83D. QString can hold such a half, and appending text that starts with 0xDE00
    // completes the character. As the marker was absent from the payload, each one found was put
    // there by markedLoneHalves.
    for (qsizetype at = text.indexOf(QChar(marker)); at >= 0 && at + 4 < text.size(); at = text.indexOf(QChar(marker), at + 1))
        text.replace(at, 5, QChar(char16_t(QStringView(text).sliced(at + 1, 4).toUInt(nullptr, 16))));
}

void restoreHalves(Chunk& chunk, char16_t marker)
{
    // Every string a Chunk carries has to pass through here; a new one left out would show the
    // marker and digits in its text.
    if (chunk.errorMessage)
        restoreHalves(*chunk.errorMessage, marker);
    restoreHalves(chunk.delta.content, marker);
    restoreHalves(chunk.delta.reasoning, marker);
    for (ChatToolCallDelta& call : chunk.delta.toolCalls) {
        if (call.id)
            restoreHalves(*call.id, marker);
        if (call.name)
            restoreHalves(*call.name, marker);
        if (call.arguments)
            restoreHalves(*call.arguments, marker);
    }
}

std::optional<Chunk> decode(QByteArrayView payload)
{
    // The usual line ends here, so the copying and scanning for markers is paid only after a
    // failed read. Payloads refused for a wrong kind also go on, and give nothing unless they hold
    // a lone half.
    if (std::optional<Chunk> chunk = read(payload))
        return chunk;
    const std::optional<char16_t> marker = freeMarker(payload);
    const std::optional<QByteArray> marked = marker ? markedLoneHalves(payload, *marker) : std::nullopt;
    if (!marked)
        return std::nullopt;
    std::optional<Chunk> chunk = read(*marked);
    if (chunk)
        restoreHalves(*chunk, *marker);
    return chunk;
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
    // Blank lines, comments and other fields such as event: or id: stop here. Each data line is
    // read as a complete payload, not joined with the next.
    if (!line.startsWith(kDataField))
        return {};
    // Trimmed first so that "data: [DONE]" equals the marker exactly and a field of blanks counts
    // as empty.
    const QByteArrayView payload = trimmedBlanks(line.sliced(kDataField.size()));
    if (payload == kDoneMarker)
        return {Kind::done, {}, {}, {}};
    if (payload.isEmpty())
        return {};
    const std::optional<Chunk> chunk = decode(payload);
    // An unreadable chunk is passed over and does not end the stream.
    if (!chunk)
        return {};
    // Tested before the delta, so an error wins over any text in the same chunk.
    if (chunk->hasError)
        throw ChatStreamError::server(chunk->errorMessage.value_or(QStringLiteral("Unknown server error")));
    if (!chunk->hasDelta)
        return {};
    Delta delta = std::move(chunk->delta);
    // Tool calls decide the kind even beside text; an empty list falls through to the text check.
    if (!delta.toolCalls.isEmpty())
        return {Kind::toolCalls, std::move(delta.content), std::move(delta.reasoning), std::move(delta.toolCalls)};
    // A delta such as {"role":"assistant"} carries nothing to show.
    if (delta.content.isEmpty() && delta.reasoning.isEmpty())
        return {};
    return {Kind::delta, std::move(delta.content), std::move(delta.reasoning), {}};
}

std::optional<QString> ChatStreamLine::errorMessage(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A body cut off in the middle of its JSON fails here and gives no message.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    const QJsonValue inner = json.value(QLatin1String("error"));
    const QJsonValue detail = json.value(QLatin1String("detail"));
    // Each member must be absent, null or of its kind, or the body is no error body.
    const bool innerOk = inner.isUndefined() || inner.isNull() || inner.isObject();
    // toObject gives an empty object for any other kind, so this is undefined, not a failure, when
    // error is absent.
    const QJsonValue message = inner.toObject().value(QLatin1String("message"));
    const bool messageOk = message.isUndefined() || message.isNull() || message.isString();
    const bool detailOk = detail.isUndefined() || detail.isNull() || detail.isString();
    // One member of the wrong kind rejects the body: {"error": "x", "detail": "y"} gives nothing,
    // while {"error": null, "detail": "y"} gives y.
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
    // Ignored lines and the end marker leave the list as it was.
    if (kind != Kind::delta && kind != Kind::toolCalls)
        return;
    if (!reasoning.isEmpty())
        events.append(ChatStreamEvent::reasoning(reasoning));
    if (!content.isEmpty())
        events.append(ChatStreamEvent::content(content));
    for (const ChatToolCallDelta& delta : toolCalls)
        events.append(ChatStreamEvent::fragment(delta));
}
