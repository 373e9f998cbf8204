/*
 * Builds the JSON objects that a voice conversation sends to its server. The builders start from
 * typed(), which sets the "type" field, and add the fields their message needs; they keep nothing
 * between calls and leave the sending to the caller. Microphone audio and JPEG data go in as
 * Base64 text, since JSON cannot hold raw bytes.
 */
#include "AskAI/TalkAIRealtimeMessages.h"

#include "AskAI/AskAIImage.h"

#include <QJsonArray>

namespace TalkAIRealtimeMessages {

QJsonObject typed(const char* type) { return {{QStringLiteral("type"), QString::fromLatin1(type)}}; }

QJsonObject audioAppend(const QByteArray& pcm)
{
    QJsonObject message = typed("input_audio_buffer.append");
    message.insert(QStringLiteral("audio"), QString::fromLatin1(pcm.toBase64()));
    return message;
}

QJsonObject sessionUpdate(const QJsonObject& session)
{
    QJsonObject update = typed("session.update");
    update.insert(QStringLiteral("session"), session);
    return update;
}

QJsonObject truncate(const QString& itemID, int heardMs)
{
    QJsonObject message = typed("conversation.item.truncate");
    message.insert(QStringLiteral("item_id"), itemID);
    // Index 0 names the item's first content part, so the cut is applied to that part's audio.
    message.insert(QStringLiteral("content_index"), 0);
    message.insert(QStringLiteral("audio_end_ms"), heardMs);
    return message;
}

QJsonObject functionOutput(const QString& callID, const QString& output)
{
    QJsonObject item = typed("conversation.item.create");
    // The call id ties this output to the function call it answers. The output is a JSON string,
    // so a structured result must already be serialised by the caller.
    item.insert(QStringLiteral("item"), QJsonObject {{QStringLiteral("type"), QStringLiteral("function_call_output")},
                                                     {QStringLiteral("call_id"), callID},
                                                     {QStringLiteral("output"), output}});
    return item;
}

QJsonObject image(const AskAIImage& image)
{
    // The picture travels inside the message as a data URL. The prefix declares JPEG whatever the
    // bytes are.
    QJsonObject part {{QStringLiteral("type"), QStringLiteral("input_image")},
                      {QStringLiteral("image_url"),
                       QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(image.jpegData.toBase64())}};
    QJsonObject item = typed("conversation.item.create");
    item.insert(QStringLiteral("item"), QJsonObject {{QStringLiteral("type"), QStringLiteral("message")},
                                                     {QStringLiteral("role"), QStringLiteral("user")},
                                                     {QStringLiteral("content"), QJsonArray {part}}});
    return item;
}

}
