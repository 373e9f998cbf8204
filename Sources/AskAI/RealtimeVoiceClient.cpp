#include "AskAI/RealtimeVoiceClient.h"

#include <QJsonDocument>
#include <QNetworkRequest>

namespace {

QNetworkRequest connectionRequest(const QUrl& url, const std::optional<QString>& apiKey)
{
    QNetworkRequest request(url);
    if (apiKey && !apiKey->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + apiKey->toUtf8());
    return request;
}

}

RealtimeVoiceClient::RealtimeVoiceClient(const QUrl& url, const std::optional<QString>& apiKey, QObject* parent)
    : RealtimeVoiceClient(url, apiKey, Timing {}, parent)
{
}

RealtimeVoiceClient::RealtimeVoiceClient(const QUrl& url, const std::optional<QString>& apiKey, Timing timing,
                                         QObject* parent)
    : QObject(parent)
    , m_request(connectionRequest(url, apiKey))
{
    m_socket.setMaxAllowedIncomingMessageSize(quint64(kLargestMessage));
    m_socket.setMaxAllowedIncomingFrameSize(quint64(kLargestMessage));
    m_ping.setInterval(timing.pingInterval);
    m_handshake.setInterval(timing.handshakeTimeout);
    m_handshake.setSingleShot(true);
    QObject::connect(&m_ping, &QTimer::timeout, this, &RealtimeVoiceClient::keepAlive);
    // A handshake that never finishes is cut off; the resulting disconnect is the failure.
    QObject::connect(&m_handshake, &QTimer::timeout, &m_socket, &QWebSocket::abort);
    QObject::connect(&m_socket, &QWebSocket::connected, &m_handshake, &QTimer::stop);
    QObject::connect(&m_socket, &QWebSocket::textMessageReceived, this, &RealtimeVoiceClient::handleText);
    QObject::connect(&m_socket, &QWebSocket::disconnected, this, &RealtimeVoiceClient::fail);
    QObject::connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     &RealtimeVoiceClient::fail);
    // Binary frames carry nothing the session reads: they are not even connected.
}

void RealtimeVoiceClient::connect()
{
    if (m_closed)
        return;
    m_handshake.start();
    m_ping.start();
    m_socket.open(m_request);
}

void RealtimeVoiceClient::send(const QJsonObject& message)
{
    if (m_closed)
        return;
    // The result is ignored: a broken connection is reported by the receive side.
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void RealtimeVoiceClient::close()
{
    if (m_closed)
        return;
    // Our own close is silent: the socket's closing signals no longer reach us.
    shutDown();
    m_socket.close(QWebSocketProtocol::CloseCodeNormal);
}

void RealtimeVoiceClient::handleText(const QString& text)
{
    if (m_closed)
        return;
    std::optional<RealtimeVoiceEvent> event = RealtimeVoiceEvent::decode(text);
    if (event && onEvent)
        onEvent(std::move(event));
}

void RealtimeVoiceClient::fail()
{
    if (m_closed)
        return;
    shutDown();
    if (onEvent)
        onEvent(std::nullopt);  // last: the owner may drop the client in its callback
}

void RealtimeVoiceClient::shutDown()
{
    m_closed = true;
    m_ping.stop();
    m_handshake.stop();
    QObject::disconnect(&m_socket, nullptr, this, nullptr);
}

void RealtimeVoiceClient::keepAlive()
{
    if (m_closed)
        return;
    m_socket.ping();
    if (++m_pings % kPingsPerKeepAlive == 0)
        send(QJsonObject {{QStringLiteral("type"), QStringLiteral("session.update")},
                          {QStringLiteral("session"), QJsonObject {}}});
}
