/*
 * Builds the JSON of a chat completion request from the model, messages and tools. toJson
 * assembles the whole body through the static helpers for single messages and tools, and encoded
 * turns that object into the bytes to send. Optional parts are left out entirely when unset, not
 * written as null. The tool helper also serves the realtime protocol, which takes its parameters
 * from the result.
 */
#include "AskAI/ChatCompletionBody.h"

#include "Net/RecordCoder.h"

#include <QJsonArray>

namespace {

// The arguments stay a string of JSON text inside the JSON, as the chat completion format expects;
// they are not expanded into an object.
QJsonObject callJson(const ChatToolCall& call)
{
    return {{QStringLiteral("id"), call.id},
            {QStringLiteral("type"), QStringLiteral("function")},
            {QStringLiteral("function"),
             QJsonObject{{QStringLiteral("name"), call.name}, {QStringLiteral("arguments"), call.arguments}}}};
}

// Images first, in order, then the text when there is any.
QJsonArray contentParts(const ChatMessage& message)
{
    QJsonArray parts;
    for (const QString& url : message.imageURLs)
        parts.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("image_url")},
                                 {QStringLiteral("image_url"), QJsonObject{{QStringLiteral("url"), url}}}});
    if (!message.content.isEmpty())
        parts.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                 {QStringLiteral("text"), message.content}});
    return parts;
}

}

QJsonObject ChatCompletionBody::messageJson(const ChatMessage& message)
{
    QJsonObject json{{QStringLiteral("role"), ChatMessage::rawValue(message.role)}};
    if (!message.toolCalls.isEmpty()) {
        QJsonArray calls;
        for (const ChatToolCall& call : message.toolCalls)
            calls.append(callJson(call));
        json.insert(QStringLiteral("tool_calls"), calls);
    }
    // Ties a tool's answer to the call it belongs to, by the id that callJson wrote for that call.
    if (message.toolCallID)
        json.insert(QStringLiteral("tool_call_id"), *message.toolCallID);
    // "content" is always present but changes type: a plain string, possibly empty, without
    // images, and an array of parts as soon as there is one image.
    if (message.imageURLs.isEmpty())
        json.insert(QStringLiteral("content"), message.content);
    else
        json.insert(QStringLiteral("content"), contentParts(message));
    return json;
}

// Every argument is declared as a required string, which suits AskAITool::arguments, where other
// types are dropped. One argument "query" gives a "properties" object with that key and "required"
// as ["query"]. An optional or numeric argument would need changes in both places.
QJsonObject ChatCompletionBody::toolJson(const ChatTool& tool)
{
    QJsonObject properties;
    QJsonArray required;
    for (const ChatTool::Argument& argument : tool.arguments) {
        properties.insert(argument.name, QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                     {QStringLiteral("description"), argument.description}});
        required.append(argument.name);
    }
    const QJsonObject parameters{{QStringLiteral("type"), QStringLiteral("object")},
                                 {QStringLiteral("properties"), properties},
                                 {QStringLiteral("required"), required}};
    // AskAITool::realtimeTools looks up "function" and then "parameters" in this object, so
    // renaming or moving either key would leave its tools without a schema.
    return {{QStringLiteral("type"), QStringLiteral("function")},
            {QStringLiteral("function"), QJsonObject{{QStringLiteral("name"), tool.name},
                                                     {QStringLiteral("description"), tool.description},
                                                     {QStringLiteral("parameters"), parameters}}}};
}

QJsonObject ChatCompletionBody::toJson() const
{
    QJsonArray messageArray;
    for (const ChatMessage& message : messages)
        messageArray.append(messageJson(message));
    QJsonObject json{{QStringLiteral("model"), model},
                     {QStringLiteral("messages"), messageArray},
                     {QStringLiteral("stream"), stream}};
    // This tests whether a value is set, not the value itself: an explicit false is sent, and only
    // an unset option omits the key.
    if (enableThinking)
        json.insert(QStringLiteral("chat_template_kwargs"),
                    QJsonObject{{QStringLiteral("enable_thinking"), *enableThinking}});
    if (gpuPowerLimitW)
        json.insert(QStringLiteral("gpu_power_limit_w"), *gpuPowerLimitW);
    if (!tools.isEmpty()) {
        QJsonArray toolArray;
        for (const ChatTool& tool : tools)
            toolArray.append(toolJson(tool));
        json.insert(QStringLiteral("tools"), toolArray);
    }
    return json;
}

// ChatCompletionClient::stream calls this inside a try, so an exception thrown here reaches the
// reader as a failed stream and nothing is sent.
QByteArray ChatCompletionBody::encoded() const
{
    return RecordCoder::serialize(toJson());
}
