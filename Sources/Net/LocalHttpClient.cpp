/*
 * Sends one HTTP/1.1 request at a time over a TCP connection that it keeps open between requests
 * where it can. The coroutine send() checks and encodes the request, reuses or opens the
 * connection and suspends. The socket's signals, the silence timer and abort() then lead to end(),
 * which records how the exchange ended and wakes send() through exchangeEnded. replyFor() turns
 * that ending into a Reply and keeps or drops the connection. m_busy marks whose turn it is, and
 * an m_ending other than none marks an exchange as over, so that late socket events cannot change
 * its outcome.
 */
#include "Net/LocalHttpClient.h"

#include "Net/SocketRelease.h"

#include <QCoroSignal>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <utility>

namespace {

// A line break inside a method or header would end its line early, and the rest would be read as
// further header lines.
bool hasLineBreak(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n');
}

// QUrl gives an IPv6 host without brackets, so "::1" on port 8000 becomes "[::1]:8000". The port
// is written even when the URL has none: "localhost" gives "localhost:80".
QString hostField(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyEncoded);
    const QString bracketed = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return bracketed + QLatin1Char(':') + QString::number(url.port(80));
}

} // namespace

QByteArray LocalHttpClient::Reply::header(QByteArrayView name) const
{
    return HttpResponseParser::header(headers, name);
}

LocalHttpClient::LocalHttpClient(std::chrono::milliseconds transferTimeout, QObject* parent)
    : QObject(parent)
    , m_transferTimeout(transferTimeout)
    , m_socket(nullptr, deleteSocketLater)
{
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this,
            [this] { end(Ending::timedOut, QStringLiteral("The server did not answer in time")); });
}

LocalHttpClient::~LocalHttpClient() = default;

// Gives the reason a request cannot be sent, or nothing when it can. A space in the method would
// shift the parts of the request line, and a colon in a header name would cut the name short:
// "X:Y" would be read as field X.
std::optional<QString> LocalHttpClient::refusal(const Request& request)
{
    if (request.url.scheme() != QLatin1String("http") || request.url.host().isEmpty())
        return QStringLiteral("Only http addresses with a host can be asked: %1").arg(request.url.toDisplayString());
    if (request.method.isEmpty() || hasLineBreak(request.method) || request.method.contains(' '))
        return QStringLiteral("The request method is not valid");
    for (const Header& field : request.headers)
        if (field.first.isEmpty() || hasLineBreak(field.first) || field.first.contains(':') || hasLineBreak(field.second))
            return QStringLiteral("The request header %1 is not valid").arg(QString::fromLatin1(field.first));
    return std::nullopt;
}

// Builds the whole request as one block, so that send() can write the same bytes again on its
// second attempt.
QByteArray LocalHttpClient::encode(const Request& request) const
{
    QByteArray target = request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    // A URL without a path leaves "" or "?x=1" here; they become "/" and "/?x=1", since the
    // request line needs a path.
    if (target.isEmpty() || !target.startsWith('/'))
        target.prepend('/');
    QByteArray bytes = request.method + ' ' + target + " HTTP/1.1\r\nHost: " + hostField(request.url).toLatin1() + "\r\n";
    for (const Header& field : request.headers)
        bytes += field.first + ": " + field.second + "\r\n";
    if (m_cookies) {
        QByteArrayList pairs;
        for (const QNetworkCookie& cookie : m_cookies->cookiesForUrl(request.url))
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        if (!pairs.isEmpty())
            bytes += "Cookie: " + pairs.join("; ") + "\r\n";
    }
    // These methods state their length even when the body is empty, so the server knows that
    // nothing follows; a GET without a body leaves the field out.
    if (!request.body.isEmpty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH")
        bytes += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    return bytes + "\r\n" + request.body;
}

// Tells only what the socket knows so far: a close by the server that has not been processed yet
// still looks connected, which is the case the second attempt in send() covers.
bool LocalHttpClient::canReuse(const QUrl& url) const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState && m_host == url.host()
           && m_port == url.port(80);
}

// Returns before the connection stands. The request waits in m_unsent, which send() must fill
// after this call because dropConnection() clears it.
void LocalHttpClient::connectTo(const QUrl& url)
{
    dropConnection();
    m_socket.reset(new QTcpSocket);
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_host = url.host();
    m_port = url.port(80);
    connect(m_socket.get(), &QTcpSocket::connected, this, [this] {
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        writeNow(std::exchange(m_unsent, {}));
    });
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &LocalHttpClient::onReadable);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &LocalHttpClient::onClosed);
    // A close by the server is not yet a failure, as it may mark the end of the answer. If
    // disconnected reports the same close again, onClosed() finds the ending recorded and only
    // drops the socket.
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            onClosed();
        else
            end(Ending::failed, m_socket ? m_socket->errorString() : QString());
    });
    m_socket->connectToHost(m_host, quint16(m_port));
}

// Also runs from onReadable() and onClosed(), inside the socket's own signals, so the deleter
// given in the constructor must not destroy the socket on the spot.
void LocalHttpClient::dropConnection()
{
    m_socket.reset();
    m_unsent.clear();
}

// Out at once rather than on the socket's next turn of the event loop: a
// request a second costs one wake-up fewer each.
void LocalHttpClient::writeNow(const QByteArray& bytes)
{
    m_socket->write(bytes);
    m_socket->flush();
}

void LocalHttpClient::onReadable()
{
    if (!m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (!m_parser || m_ending != Ending::none) {
        dropConnection();  // bytes nobody asked for: the connection is out of step
        return;
    }
    // Each block restarts the timer: the limit applies to a gap between blocks, not to the whole
    // answer.
    m_silence.start(m_transferTimeout);
    if (m_parser->feed(bytes) != HttpResponseParser::Outcome::needMore)
        end(m_parser->outcome() == HttpResponseParser::Outcome::complete ? Ending::answered : Ending::failed,
            m_parser->error());
}

void LocalHttpClient::onClosed()
{
    if (!m_parser || m_ending != Ending::none) {
        dropConnection();
        return;
    }
    // Bytes that came with the close go to the parser first, or finishAtClose() would judge an
    // answer that lacks its tail. That read may itself end the exchange, hence the check after it.
    if (m_socket && m_socket->bytesAvailable() > 0)
        onReadable();
    if (m_ending != Ending::none)
        return;
    const bool answered = m_parser->finishAtClose() == HttpResponseParser::Outcome::complete;
    end(answered ? Ending::answered : Ending::failed, m_parser->error());
}

void LocalHttpClient::abort()
{
    if (m_busy)
        end(Ending::aborted, QStringLiteral("The request was cancelled"));
}

// The first ending stands: an abort() after a complete answer, but before send() resumes, changes
// nothing. Socket and parser stay as they are, for replyFor() to deal with.
void LocalHttpClient::end(Ending ending, const QString& error)
{
    if (!m_busy || m_ending != Ending::none)
        return;
    m_ending = ending;
    m_error = error;
    m_silence.stop();
    // The waiting request resumes from the event loop, never inside a signal of
    // the socket it may replace: its awaiter takes the signal queued. An ending
    // that comes before it waits (a write failing at once) is sent once it does.
    if (m_awaitingEnd)
        emit exchangeEnded();
    else
        QMetaObject::invokeMethod(this, &LocalHttpClient::exchangeEnded, Qt::QueuedConnection);
}

LocalHttpClient::Reply LocalHttpClient::replyFor(const QUrl& url)
{
    Reply reply;
    // After a timeout, failure or abort the rest of the old answer could still arrive and be taken
    // for the next one, so the connection is not kept.
    if (m_ending != Ending::answered) {
        reply.error = m_error.isEmpty() ? QStringLiteral("The connection to the server failed") : m_error;
        dropConnection();
        return reply;
    }
    reply.status = m_parser->status();
    reply.headers = m_parser->headers();
    reply.body = m_parser->body();
    if (m_cookies)
        for (const QByteArray& field : m_parser->headerValues("Set-Cookie"))
            m_cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(field), url);
    if (!m_parser->keepsConnection())
        dropConnection();
    return reply;
}

// The request is taken by value because the coroutine outlives the call, and a reference could
// dangle while it is suspended.
QCoro::Task<LocalHttpClient::Reply> LocalHttpClient::send(Request request)
{
    if (const std::optional<QString> refused = refusal(request))
        co_return Reply{std::nullopt, {}, {}, *refused};
    QPointer<LocalHttpClient> self = this;
    // A loop, not a single wait: becameIdle wakes all waiting requests, the first to resume sets
    // m_busy and the others wait again.
    while (m_busy) {  // requests take turns on the one connection
        auto turn = qCoro(this, &LocalHttpClient::becameIdle);
        co_await std::move(turn);
        if (!self)
            co_return Reply{std::nullopt, {}, {}, QStringLiteral("The request was cancelled")};
    }
    m_busy = true;
    const QByteArray bytes = encode(request);
    const bool bodyless = request.method == "HEAD";
    Reply reply;
    // A kept connection the server has just closed fails before any answer: then once more on a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool reused = canReuse(request.url);
        if (!reused)
            connectTo(request.url);
        m_parser.emplace(bodyless);
        // Parser, ending and error are reset before anything is written, because a write that
        // fails at once calls end(), and a later reset would lose that ending.
        m_ending = Ending::none;
        m_error.clear();
        m_silence.start(m_transferTimeout);
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            writeNow(bytes);
        else
            m_unsent = bytes;  // written once connected
        auto ending = qCoro(this, &LocalHttpClient::exchangeEnded);
        // If the exchange is already over, end() has queued its signal, which arrives once the
        // coroutine is suspended.
        m_awaitingEnd = m_ending == Ending::none;
        co_await std::move(ending);
        // The client may have been destroyed during the wait, so no member is touched before this
        // check.
        if (!self)
            co_return Reply{std::nullopt, {}, {}, QStringLiteral("The request was cancelled")};
        m_awaitingEnd = false;
        // Timeouts, aborts and answers that had begun are not retried. replyFor() drops the failed
        // connection, so the second attempt opens a new one, has reused false and is the last.
        const bool staleConnection = reused && m_ending == Ending::failed && !m_parser->receivedAnything();
        reply = replyFor(request.url);
        if (!staleConnection)
            break;
    }
    // The order matters: without a parser, later socket events count as unasked for, and m_busy
    // must be false before the signal or the woken requests would wait again. After the signal
    // only the local reply is used.
    m_parser.reset();
    m_busy = false;
    emit becameIdle();
    co_return reply;
}
