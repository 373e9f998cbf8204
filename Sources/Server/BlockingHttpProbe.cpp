#include "Server/BlockingHttpProbe.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <utility>

namespace {

// Shared between the waiting caller and the worker's completion, which may
// come after the caller has given up.
struct Outcome {
    QSemaphore done;
    std::atomic<int> status {0};  // 0: none
};

// The worker thread and its client live as long as the application object.
// When it goes, the client is deleted in its own thread, which ends what it
// still runs, and the thread is stopped: a request left running while Qt's own
// globals are torn down at exit can crash the process on its way out.
struct Worker {
    QThread thread;
    QNetworkAccessManager* client = new QNetworkAccessManager;
};

void stopWorker();

Worker& worker()
{
    static Worker* const made = [] {
        auto* started = new Worker;
        started->thread.setObjectName(QStringLiteral("vorn-blocking-http"));
        started->client->moveToThread(&started->thread);
        started->thread.start();
        qAddPostRoutine(stopWorker);
        return started;
    }();
    return *made;
}

void stopWorker()
{
    QNetworkAccessManager* client = std::exchange(worker().client, nullptr);
    QMetaObject::invokeMethod(client, [client] { delete client; }, Qt::BlockingQueuedConnection);
    worker().thread.quit();
    worker().thread.wait();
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
    QNetworkAccessManager* client = worker().client;
    if (!client)
        return std::nullopt;  // the application is going
    auto outcome = std::make_shared<Outcome>();
    QMetaObject::invokeMethod(client, [client, url, transferTimeout, outcome] {
        send(*client, url, transferTimeout, outcome);
    }, Qt::QueuedConnection);
    if (!outcome->done.tryAcquire(1, static_cast<int>(wait.count())))
        return std::nullopt;
    const int status = outcome->status;
    return status > 0 ? std::optional(status) : std::nullopt;
}
