#pragma once

#include "Net/HttpResponseParser.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkCookieJar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QTcpSocket;

// The small requests the application sends its own server all day long: the
// tray's statistics every second and the health probe. Qt's HTTP stack hands
// each request to a worker thread and reads the answer's header a byte per
// system call, which at one request a second is most of what the idle tray
// costs; this client stays on the calling thread, keeps one connection open
// and reads in blocks. Plain http only, no proxy; requests take turns.
class LocalHttpClient : public QObject {
    Q_OBJECT
public:
    using Header = HttpResponseParser::Header;

    struct Request {
        QByteArray method = QByteArrayLiteral("GET");
        QUrl url {};
        QList<Header> headers {};
        QByteArray body {};
    };

    struct Reply {
        std::optional<int> status;  // nothing: no HTTP answer came
        QList<Header> headers;
        QByteArray body;
        QString error;  // why no answer came

        QByteArray header(QByteArrayView name) const;
    };

    // `transferTimeout`: how long the connection may stay silent before the request fails.
    explicit LocalHttpClient(std::chrono::milliseconds transferTimeout, QObject* parent = nullptr);
    ~LocalHttpClient() override;

    // The jar's cookies go with each request and its answers' cookies into it; not owned.
    void setCookieJar(QNetworkCookieJar* jar) { m_cookies = jar; }
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }
    QCoro::Task<Reply> send(Request request);
    // Ends the request in flight, which then answers with an error.
    void abort();
    bool isBusy() const { return m_busy; }

signals:
    void exchangeEnded();
    void becameIdle();

private:
    enum class Ending { none, answered, failed, timedOut, aborted };

    static std::optional<QString> refusal(const Request& request);
    QByteArray encode(const Request& request) const;
    bool canReuse(const QUrl& url) const;
    void connectTo(const QUrl& url);
    void dropConnection();
    void writeNow(const QByteArray& bytes);
    void onReadable();
    void onClosed();
    void end(Ending ending, const QString& error = {});
    Reply replyFor(const QUrl& url);

    std::chrono::milliseconds m_transferTimeout;
    QPointer<QNetworkCookieJar> m_cookies;
    std::unique_ptr<QTcpSocket, void (*)(QTcpSocket*)> m_socket;
    QString m_host;
    int m_port = -1;
    QByteArray m_unsent;
    QTimer m_silence;
    std::optional<HttpResponseParser> m_parser;
    Ending m_ending = Ending::none;
    QString m_error;
    bool m_busy = false;
    bool m_awaitingEnd = false;  // send() is suspended until exchangeEnded
};
