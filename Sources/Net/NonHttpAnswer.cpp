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

QByteArray request(const QUrl& url)
{
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    return "GET " + (path.isEmpty() ? QByteArrayLiteral("/") : path) + " HTTP/1.1\r\nHost: " + url.host().toLatin1()
           + "\r\nConnection: close\r\n\r\n";
}

}

QCoro::Task<bool> probe(QUrl url, std::chrono::milliseconds limit)
{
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
        if (state == QAbstractSocket::ConnectedState && !std::exchange(asked, true))
            socket.write(request(url));
        first += socket.readAll();
        auto tick = QCoro::sleepFor(kPoll);
        co_await tick;
    }
    first += socket.readAll();
    co_return !first.isEmpty() && !kStatusLine.startsWith(first.left(kStatusLine.size()));
}

}
