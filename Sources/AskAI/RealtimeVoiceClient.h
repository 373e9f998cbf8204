#pragma once

#include "AskAI/RealtimeVoiceEvent.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <functional>
#include <optional>

// The WebSocket of one realtime voice connection attempt: one JSON object per
// text frame each way. Use it as: create, set onEvent, connect(), send() any
// number of times, close(). A closed client never reopens; the owner makes a
// new one for the next attempt.
//
// onEvent receives every decoded server event in the order it was sent, and
// exactly once nothing when the connection fails (handshake refused, server
// gone, an oversized message). After close() it is never called again.
class RealtimeVoiceClient : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds pingInterval {std::chrono::seconds(20)};
        std::chrono::milliseconds handshakeTimeout {std::chrono::seconds(60)};
    };

    static constexpr qint64 kLargestMessage = 16 * 1024 * 1024;
    static constexpr int kPingsPerKeepAlive = 6;  // an empty session.update every sixth ping

    RealtimeVoiceClient(const QUrl& url, const std::optional<QString>& apiKey, QObject* parent = nullptr);
    RealtimeVoiceClient(const QUrl& url, const std::optional<QString>& apiKey, Timing timing, QObject* parent = nullptr);

    std::function<void(std::optional<RealtimeVoiceEvent>)> onEvent;

    void connect();
    void send(const QJsonObject& message);
    void close();
    bool isClosed() const { return m_closed; }

private:
    void handleText(const QString& text);
    void fail();
    void shutDown();  // closed, timers stopped, the socket's signals cut off
    void keepAlive();

    QNetworkRequest m_request;
    QWebSocket m_socket;
    QTimer m_ping;
    QTimer m_handshake;
    int m_pings = 0;
    bool m_closed = false;
};
