#pragma once

#include "AskAI/AskAIToolActivity.h"
#include "AskAI/AskAIToolPrefs.h"
#include "AskAI/AskAIToolResult.h"
#include "AskAI/ChatTool.h"
#include "AskAI/ChatToolCall.h"

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The three tools the assistants can offer the model, and the texts around them.
namespace AskAITool {

inline const QString webSearchName = QStringLiteral("web_search");
inline const QString fetchURLName = QStringLiteral("fetch_url");
inline const QString captureScreenName = QStringLiteral("capture_screen");

const ChatTool& webSearch();
const ChatTool& fetchURL();
const ChatTool& captureScreen();

// None while the switches are off; else search, fetch, then capture (only with vision).
QList<ChatTool> tools(const AskAIToolPrefs& prefs, bool vision);
// The function form of the realtime voice protocol, one object per tool.
QJsonArray realtimeTools(const QList<ChatTool>& tools);
// The string members of the call's JSON object; anything else gives none.
QMap<QString, QString> arguments(const QString& argumentText);
// A running activity for a known tool; nothing for any other name.
std::optional<AskAIToolActivity> activity(const ChatToolCall& call);
// A failed result whose text is {"error":{"code","message","user_action_required"},"ok":false}.
AskAIToolResult failure(const QString& code, const QString& message, bool needsUserAction);

}
