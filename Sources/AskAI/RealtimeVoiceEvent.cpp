/*
 * Turns one text frame into a typed event. The frame is parsed as JSON, its "type" is looked up in
 * a table, and the whole message goes to the decoder in that row. Decoders give up when a member
 * they require is missing and fill other gaps with an empty string, false or a named default. No
 * state is kept between frames, so each one is decoded on its own.
 */
#include "AskAI/RealtimeVoiceEvent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

using Event = RealtimeVoiceEvent;

// A member counts as missing when it is absent or of another type (null included).
std::optional<QString> stringMember(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

QString stringOr(const QJsonObject& object, QLatin1StringView key, const QString& fallback = {})
{
    return stringMember(object, key).value_or(fallback);
}

bool boolOr(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // Only a JSON true counts: 1 and "true" both give false.
    return value.isBool() && value.toBool();
}

std::optional<Event> sessionCreated(const QJsonObject& message)
{
    // toObject() gives an empty object for a missing or mistyped member, so a bare session.created
    // still yields an event, with empty instructions and both capabilities false.
    const QJsonObject session = message.value(QLatin1StringView("session")).toObject();
    const QJsonObject capabilities = session.value(QLatin1StringView("capabilities")).toObject();
    // The inner braces fill the capabilities by position, image input first and tools second, so
    // this order must match the struct's declaration.
    return Event {Event::SessionCreated {
        stringOr(session, QLatin1StringView("instructions")),
        {boolOr(capabilities, QLatin1StringView("input_image")), boolOr(capabilities, QLatin1StringView("tools"))}}};
}

std::optional<Event> functionCall(const QJsonObject& message)
{
    const auto callID = stringMember(message, QLatin1StringView("call_id"));
    const auto name = stringMember(message, QLatin1StringView("name"));
    // Only presence and type are checked here, so an empty string passes. The arguments are handed
    // on as unparsed text.
    if (!callID || !name)
        return std::nullopt;
    return Event {Event::FunctionCall {*callID, *name, stringOr(message, QLatin1StringView("arguments")),
                                       stringOr(message, QLatin1StringView("response_id"))}};
}

std::optional<Event> outputItemAdded(const QJsonObject& message)
{
    const QJsonValue itemValue = message.value(QLatin1StringView("item"));
    if (!itemValue.isObject())
        return std::nullopt;
    const QJsonObject item = itemValue.toObject();
    // An item without a string "type" is taken for a message.
    if (stringOr(item, QLatin1StringView("type"), QStringLiteral("message")) != QLatin1StringView("message"))
        return std::nullopt;
    const auto id = stringMember(item, QLatin1StringView("id"));
    if (!id)
        return std::nullopt;
    // The response id is read from the message itself, beside "item", not from inside the item.
    return Event {Event::ResponseStarted {*id, stringOr(message, QLatin1StringView("response_id"))}};
}

std::optional<Event> audioDelta(const QJsonObject& message)
{
    const auto delta = stringMember(message, QLatin1StringView("delta"));
    if (!delta)
        return std::nullopt;
    // Strict decoding: a line break or any character outside the alphabet spoils the delta.
    auto decoded = QByteArray::fromBase64Encoding(delta->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1() turns a character beyond Latin-1 into "?", which is outside the Base64 alphabet
    // as well, so such a delta is dropped whole. An empty delta decodes successfully to empty
    // audio.
    if (!decoded)
        return std::nullopt;
    return Event {Event::Audio {stringOr(message, QLatin1StringView("item_id")), *decoded}};
}

std::optional<Event> transcriptDelta(const QJsonObject& message)
{
    const auto delta = stringMember(message, QLatin1StringView("delta"));
    if (!delta)
        return std::nullopt;
    // A missing item id does not cost the text: the event goes out with an empty id.
    return Event {Event::Transcript {stringOr(message, QLatin1StringView("item_id")), *delta}};
}

std::optional<Event> responseDone(const QJsonObject& message)
{
    const QJsonObject response = message.value(QLatin1StringView("response")).toObject();
    const QJsonArray output = response.value(QLatin1StringView("output")).toArray();
    // A response without output items still produces an event, with an empty item id. Likewise a
    // missing status is taken as "completed".
    const QString itemID = output.isEmpty() ? QString() : stringOr(output.first().toObject(), QLatin1StringView("id"));
    return Event {Event::ResponseDone {itemID, stringOr(response, QLatin1StringView("status"), QStringLiteral("completed")),
                                       stringOr(response, QLatin1StringView("id"))}};
}

std::optional<Event> error(const QJsonObject& message)
{
    const QJsonObject body = message.value(QLatin1StringView("error")).toObject();
    // An error is reported even when its body is missing; code and message are then empty.
    return Event {Event::Error {stringOr(body, QLatin1StringView("code")), stringOr(body, QLatin1StringView("message"))}};
}

using Decoder = std::optional<Event> (*)(const QJsonObject&);

struct Kind {
    QLatin1StringView type;
    Decoder decoder;
};

// A further event type needs a decoder with the shared signature and a row here. The type strings
// are distinct, so the order of the rows does not affect the result.
const Kind kKinds[] = {
    {QLatin1StringView("session.created"), sessionCreated},
    {QLatin1StringView("response.function_call_arguments.done"), functionCall},
    {QLatin1StringView("response.output_item.added"), outputItemAdded},
    {QLatin1StringView("response.output_audio.delta"), audioDelta},
    {QLatin1StringView("response.output_audio_transcript.delta"), transcriptDelta},
    {QLatin1StringView("response.done"), responseDone},
    {QLatin1StringView("error"), error},
};

}

std::optional<RealtimeVoiceEvent> RealtimeVoiceEvent::decode(const QString& text)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // Valid JSON whose top level is an array is turned away here too.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject message = document.object();
    const auto type = stringMember(message, QLatin1StringView("type"));
    if (!type)
        return std::nullopt;
    for (const Kind& kind : kKinds) {
        // The whole string must match, case included, so "response.output_audio.delta" is not
        // confused with the longer transcript type.
        if (*type == kind.type)
            return kind.decoder(message);
    }
    return std::nullopt;
}
