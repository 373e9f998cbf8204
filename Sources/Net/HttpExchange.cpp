/*
 * Runs one HTTP request over its own TCP or TLS socket and feeds the answer to a parser. The
 * constructor starts the connection, the request is written once the socket is ready, and incoming
 * bytes pass through onReadable until the parser completes or fails. Every ending goes through
 * finish, which stops the timer, releases the socket and schedules changed(). m_finished makes the
 * first ending the final one, so later socket signals have no effect.
 */
#include "Net/HttpExchange.h"

#include "Net/SocketRelease.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <utility>

namespace {

const QByteArray kStatusLine = QByteArrayLiteral("HTTP/");

QByteArray hostHeader(const QUrl& url, int defaultPort)
{
    const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 host needs brackets to keep its colons apart from the port: ::1 on port 8080 becomes
    // [::1]:8080. A default port is left out.
    const QByteArray named = host.contains(':') ? "[" + host + "]" : host;
    return url.port(defaultPort) == defaultPort ? named : named + ':' + QByteArray::number(url.port());
}

// wireRequest settles these headers itself, so a caller's copy is skipped rather than sent twice
// or in conflict.
bool isOwnHeader(const QByteArray& name)
{
    for (const char* own : {"host", "connection", "content-length"})
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A CR or LF would end the header line early and turn the rest into further lines, so such headers
// are left out.
bool breaksLine(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n');
}

// The request as it goes on the wire, asking the server to close the connection after its answer.
QByteArray wireRequest(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body, int defaultPort)
{
    const QUrl url = request.url();
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray wire = method + ' ' + target + " HTTP/1.1\r\nHost: " + hostHeader(url, defaultPort) + "\r\n";
    for (const QByteArray& name : request.rawHeaderList())
        if (!isOwnHeader(name) && !breaksLine(name) && !breaksLine(request.rawHeader(name)))
            wire += name + ": " + request.rawHeader(name) + "\r\n";
    // A POST, PUT or PATCH with an empty body states a length of 0; a GET without a body sends no
    // length.
    if (!body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH")
        wire += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return wire + "Connection: close\r\n\r\n" + body;
}

QNetworkReply::NetworkError replyError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::NetworkError:
        return QNetworkReply::TemporaryNetworkFailureError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

HttpExchange::HttpExchange(const QNetworkRequest& request, QByteArray method, QByteArray body,
                           std::chrono::milliseconds silence, QObject* parent)
    : QObject(parent)
    , m_socket(nullptr, deleteSocketLater)
    , m_silenceLimit(silence)
{
    // Must be set up before start(), which arms this timer.
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this,
            [this] { fail(QNetworkReply::TimeoutError, QStringLiteral("The server did not answer in time")); });
    start(request, method, body);
}

HttpExchange::~HttpExchange() = default;

void HttpExchange::start(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body)
{
    const QUrl url = request.url();
    const bool secure = url.scheme() == QLatin1String("https");
    if ((!secure && url.scheme() != QLatin1String("http")) || url.host().isEmpty()) {
        // Reported from the event loop, like every other ending.
        QMetaObject::invokeMethod(
            this,
            [this, url] {
                fail(QNetworkReply::ProtocolUnknownError,
                     QStringLiteral("Only http and https addresses can be asked: %1").arg(url.toDisplayString()));
            },
            Qt::QueuedConnection);
        return;
    }
    const int defaultPort = secure ? 443 : 80;
    m_unsent = wireRequest(request, method, body, defaultPort);
    // Created without a parent: m_socket owns it and releases it through deleteSocketLater.
    auto* socket = secure ? new QSslSocket : new QTcpSocket;
    m_socket.reset(socket);
    const auto send = [this] {
        // The exchange empties m_unsent as it hands over the request, so the bytes are not kept.
        // Restarting the timer then gives the server the full limit to answer.
        m_socket->write(std::exchange(m_unsent, {}));
        m_silence.start(m_silenceLimit);
    };
    // Over TLS the request waits for encrypted, since connected already fires before the handshake
    // is done.
    if (secure)
        connect(static_cast<QSslSocket*>(socket), &QSslSocket::encrypted, this, send);
    else
        connect(socket, &QTcpSocket::connected, this, send);
    connect(socket, &QTcpSocket::readyRead, this, &HttpExchange::onReadable);
    connect(socket, &QTcpSocket::disconnected, this, &HttpExchange::onClosed);
    connect(socket, &QTcpSocket::errorOccurred, this, &HttpExchange::onSocketError);
    // The limit covers connecting and the handshake too, not just the wait for an answer.
    m_silence.start(m_silenceLimit);
    if (secure)
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(url.host(), quint16(url.port(defaultPort)));
    else
        socket->connectToHost(url.host(), quint16(url.port(defaultPort)));
}

void HttpExchange::onReadable()
{
    if (m_finished || !m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    // Every arriving chunk restarts the limit, so it bounds the silence between chunks and not the
    // total duration.
    m_silence.start(m_silenceLimit);
    if (m_first.size() < kStatusLine.size()) {
        // Only the first five bytes are collected: "HT" followed by "TP/1.1" leaves "HTTP/" in
        // m_first, while a reply starting with "S" is rejected at its first byte.
        m_first += bytes.left(kStatusLine.size() - m_first.size());
        // Judged as soon as they differ: a server may send its banner and then wait.
        if (!kStatusLine.startsWith(m_first)) {
            m_notHttp = true;
            finish();
            return;
        }
    }
    const bool hadHead = m_headRead;
    const HttpResponseParser::Outcome outcome = m_parser.feed(bytes);
    m_headRead = m_parser.headRead();
    // A parse failure before the head is complete counts as not HTTP; after it, the failure is a
    // protocol error with the parser's text.
    if (outcome == HttpResponseParser::Outcome::failed) {
        if (!m_headRead)
            m_notHttp = true;
        else
            m_failure.emplace(QNetworkReply::ProtocolFailure, m_parser.error());
        finish();
        return;
    }
    if (outcome == HttpResponseParser::Outcome::complete) {
        finish();
        return;
    }
    // Listeners hear of the head once it is read, and of later chunks while the parser holds body
    // bytes.
    if (m_headRead != hadHead || !m_parser.body().isEmpty())
        announce();
}

void HttpExchange::onClosed()
{
    if (m_finished)
        return;
    // Bytes still buffered at the close may complete the answer, so they are parsed first. That
    // can finish the exchange, hence the second check of m_finished.
    if (m_socket && m_socket->bytesAvailable() > 0)
        onReadable();
    if (m_finished)
        return;
    // The parser decides whether a close is a valid end of the answer; otherwise it counts as a
    // broken connection.
    if (m_parser.finishAtClose() == HttpResponseParser::Outcome::complete) {
        finish();
        return;
    }
    fail(QNetworkReply::RemoteHostClosedError, m_parser.error());
}

void HttpExchange::onSocketError()
{
    if (!m_socket || m_finished)
        return;
    // The peer closing is also reported as an error, but may be the normal end of an answer, so
    // onClosed judges it.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        onClosed();
        return;
    }
    fail(replyError(m_socket->error()), m_socket->errorString());
}

void HttpExchange::fail(QNetworkReply::NetworkError code, const QString& text)
{
    if (m_finished)
        return;
    m_failure.emplace(code, text);
    finish();
}

void HttpExchange::finish()
{
    // Set before the socket is released, so a slot called during the release returns at once.
    m_finished = true;
    m_silence.stop();
    m_socket.reset();
    announce();
}

// From the event loop, never inside a signal of the socket: a listener may
// end the exchange when it hears of it. A call posted to a deleted exchange is dropped.
void HttpExchange::announce()
{
    // Several changes before the event loop runs merge into one signal.
    if (std::exchange(m_announcing, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before emitting, so a change made while listeners run can schedule another
            // signal.
            m_announcing = false;
            emit changed();
        },
        Qt::QueuedConnection);
}
