/*
 * Turns an asynchronous network reply into a plain value by running a local event loop until the
 * reply finishes or the scaled limit passes.
 */
#include "Support/SyncReply.h"

#include "Support/TestTiming.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

#include <memory>

QJsonObject SyncReply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

SyncReply awaitReply(QNetworkReply* reply, std::chrono::milliseconds limit)
{
    std::unique_ptr<QNetworkReply> owned(reply);
    SyncReply result;
    // A reply that has already finished does not emit finished again, so entering the loop would
    // only wait out the limit.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(scaledTimeout(limit), &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!reply->isFinished()) {
        result.timedOut = true;
        // Aborting comes before the error is read below, so a timed-out reply reports a cancelled
        // operation.
        reply->abort();
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        result.headers.insert(name.toLower(), value);
    result.error = reply->error();
    result.errorText = reply->errorString();
    return result;
}
