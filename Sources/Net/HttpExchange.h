#pragma once

#include "Net/HttpResponseParser.h"
#include "Net/VORNTransportError.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class QTcpSocket;

// One request on a connection of its own, written exactly once. Qt's HTTP
// stack sends a request again when the connection closes or an answer is not
// HTTP, and it reports such an answer as a closed connection; a completion
// sent twice costs the server the whole answer twice. Here nothing is resent,
// no redirect is followed, and the first bytes of the answer are judged
// where they arrive. The answer's body is handed over as it comes. Plain
// http and https; the connection closes after the answer.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    // `silence`: how long the connection may stay quiet before the exchange fails.
    HttpExchange(const QNetworkRequest& request, QByteArray method, QByteArray body,
                 std::chrono::milliseconds silence, QObject* parent = nullptr);
    ~HttpExchange() override;

    // The status line and the header have come.
    bool hasHead() const { return m_headRead; }
    int status() const { return m_parser.status(); }
    QByteArray header(QByteArrayView name) const { return m_parser.header(name); }
    // The body's bytes that came since the last call.
    QByteArray takeBody() { return m_parser.takeBodySoFar(); }
    // Nothing more will come: the answer is complete, or the exchange failed.
    bool isFinished() const { return m_finished; }
    // Bytes came that do not begin an HTTP answer.
    bool answeredNotHttp() const { return m_notHttp; }
    // Why the exchange ended before a complete answer, if it did.
    const std::optional<VORNTransportError>& failure() const { return m_failure; }

signals:
    // The head, more of the body, or the end arrived; sent from the event loop.
    void changed();

private:
    void start(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body);
    void onReadable();
    void onClosed();
    void onSocketError();
    void fail(QNetworkReply::NetworkError code, const QString& text);
    void finish();
    void announce();

    HttpResponseParser m_parser;
    std::unique_ptr<QTcpSocket, void (*)(QTcpSocket*)> m_socket;
    QByteArray m_unsent;
    QByteArray m_first;  // the answer's first bytes, until they show whether it is HTTP
    QTimer m_silence;
    std::chrono::milliseconds m_silenceLimit;
    std::optional<VORNTransportError> m_failure;
    bool m_headRead = false;
    bool m_notHttp = false;
    bool m_finished = false;
    bool m_announcing = false;
};
