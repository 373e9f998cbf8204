/*
 * Repeats a request on a socket of its own and judges the answer by its first five bytes. probe()
 * polls rather than waiting for signals: every 20 ms it looks at the socket, writes the request
 * once it is connected and collects what has come. It stops at five bytes, a closed connection or
 * the time limit.
 */
#include "Net/NonHttpAnswer.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <utility>

namespace NonHttpAnswer {

namespace {

using namespace std::chrono_literals;

const QByteArray kStatusLine = QByteArrayLiteral("HTTP/");
constexpr auto kPoll = 20ms;

// Names the port only if the URL does: "::1" with port 8000 gives "[::1]:8000", without one
// "[::1]".
QByteArray hostHeader(const QUrl& url)
{
    const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    const QByteArray named = host.contains(':') ? "[" + host + "]" : host;
    return url.port() < 0 ? named : named + ':' + QByteArray::number(url.port());
}

// wireRequest() writes these fields itself, so the request's own copies are skipped, in whatever
// letter case, and none goes out twice.
bool isOwnHeader(const QByteArray& name)
{
    for (const char* own : {"host", "connection", "content-length"})
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The request as it goes on the wire, asking the server to close the connection after its answer.
QByteArray wireRequest(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body)
{
    const QUrl url = request.url();
    const QByteArray target = url.path(QUrl::FullyEncoded).toLatin1()
                              + (url.hasQuery() ? "?" + url.query(QUrl::FullyEncoded).toLatin1() : QByteArray());
    QByteArray wire = method + ' ' + (target.startsWith('/') ? target : '/' + target) + " HTTP/1.1\r\n";
    wire += "Host: " + hostHeader(url) + "\r\n";
    for (const QByteArray& name : request.rawHeaderList())
        if (!isOwnHeader(name))
            wire += name + ": " + request.rawHeader(name) + "\r\n";
    if (!body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH")
        wire += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return wire + "Connection: close\r\n\r\n" + body;
}

}

QCoro::Task<bool> probe(QNetworkRequest request, QByteArray method, QByteArray body, std::chrono::milliseconds limit)
{
    const QUrl url = request.url();
    if (url.scheme() != QLatin1String("http") || url.host().isEmpty())
        co_return false;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(url.host(), quint16(url.port(80)));
    QByteArray first;
    bool asked = false;
    // Only run after a failure, so a short poll is all it costs.
    while (first.size() < kStatusLine.size() && clock.elapsed() < limit.count()) {
        const auto state = socket.state();
        if (state == QAbstractSocket::UnconnectedState)
            break;
        // The flag is set only once the socket is connected, because && skips the exchange before
        // that; later rounds then do not write again.
        if (state == QAbstractSocket::ConnectedState && !std::exchange(asked, true))
            socket.write(wireRequest(request, method, body));
        first += socket.readAll();
        auto tick = QCoro::sleepFor(kPoll);
        co_await tick;
    }
    // Picks up bytes that came together with the close, when the loop ended before reading them.
    first += socket.readAll();
    // Only as many bytes as came are compared. "HT" could still become a status line and gives
    // false, "<html" gives true, and no bytes at all give false.
    co_return !first.isEmpty() && !kStatusLine.startsWith(first.left(kStatusLine.size()));
}

}
