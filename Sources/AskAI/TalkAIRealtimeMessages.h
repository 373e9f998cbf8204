#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

struct AskAIImage;

// The client messages of the realtime voice protocol that Talk AI sends.
namespace TalkAIRealtimeMessages {

// A message of `type` with no other field ("response.create", ...).
QJsonObject typed(const char* type);
QJsonObject audioAppend(const QByteArray& pcm);
QJsonObject sessionUpdate(const QJsonObject& session);
// The reply item was heard up to `heardMs`: the rest is cut from the conversation.
QJsonObject truncate(const QString& itemID, int heardMs);
QJsonObject functionOutput(const QString& callID, const QString& output);
// A user message holding one JPEG image.
QJsonObject image(const AskAIImage& image);

}
