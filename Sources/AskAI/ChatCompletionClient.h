#pragma once

#include "AskAI/ChatStreaming.h"

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>

// Sends one chat completion and yields its server-sent events as they arrive.
// Only status 200 is an answer; any other status ends with ChatStreamError::http
// carrying the message of the first 8 KiB of its body. Transport failures end
// with VORNTransportError. Dropping the generator aborts the transfer.
class ChatCompletionClient final : public ChatStreaming {
public:
    ChatCompletionClient(QUrl url, std::optional<QString> apiKey);

    QCoro::AsyncGenerator<ChatStreamEvent> stream(ChatCompletionBody body) const override;

    const QUrl& url() const { return m_url; }
    const std::optional<QString>& apiKey() const { return m_apiKey; }

private:
    QNetworkRequest makeRequest() const;

    QUrl m_url;
    std::optional<QString> m_apiKey;
};
