#include "Server/BlockingHttpProbe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Shared between the waiting caller and the worker's completion, which may
// come after the caller has given up.
struct Outcome {
    QSemaphore done;
    std::atomic<int> status {0};  // 0: none
};

// The worker thread and its client live until the process ends: a running
// QThread must never be destroyed, and exit needs nothing from them.
QNetworkAccessManager& workerClient()
{
    static QNetworkAccessManager* client = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("vorn-blocking-http"));
        thread->start();
        auto* manager = new QNetworkAccessManager;
        manager->moveToThread(thread);
        return manager;
    }();
    return *client;
}

void send(QNetworkAccessManager& client, const QUrl& url, std::chrono::milliseconds transferTimeout,
          const std::shared_ptr<Outcome>& outcome)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(transferTimeout.count()));
    QNetworkReply* reply = client.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, outcome] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            outcome->status = status.toInt();
        outcome->done.release();
        reply->deleteLater();
    });
}

}

std::optional<int> BlockingHttpProbe::status(const QUrl& url, std::chrono::milliseconds transferTimeout,
                                             std::chrono::milliseconds wait)
{
    QNetworkAccessManager& client = workerClient();
    auto outcome = std::make_shared<Outcome>();
    QMetaObject::invokeMethod(&client, [&client, url, transferTimeout, outcome] {
        send(client, url, transferTimeout, outcome);
    }, Qt::QueuedConnection);
    if (!outcome->done.tryAcquire(1, static_cast<int>(wait.count())))
        return std::nullopt;
    const int status = outcome->status;
    return status > 0 ? std::optional(status) : std::nullopt;
}
