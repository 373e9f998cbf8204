#include "AskAI/ModelAPISession.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace ModelAPISession {

namespace {

constexpr int kIdleTimeoutMs = 600 * 1000;

}

QNetworkAccessManager& shared()
{
    // Parented to the application, so it ends before Qt does.
    static QPointer<QNetworkAccessManager> session;
    if (!session) {
        session = new QNetworkAccessManager(QCoreApplication::instance());
        session->setTransferTimeout(kIdleTimeoutMs);
    }
    return *session;
}

QNetworkRequest request(const QUrl& url, const std::optional<QString>& apiKey)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (apiKey && !apiKey->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + apiKey->toUtf8());
    return request;
}

void ReplyAborter::operator()(QNetworkReply* reply) const
{
    if (!reply)
        return;
    reply->disconnect();
    if (reply->isRunning()) {
        reply->abort();
        if (reply->manager())
            reply->manager()->clearConnectionCache();
    }
    reply->deleteLater();
}

bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

}
