#include "AskAI/ModelAPISession.h"

#include "Net/ReplyAbort.h"
#include "Shared/Localized.h"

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
    if (apiKey && !apiKey->isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + apiKey->toUtf8());
        // The key is for this server alone: a redirect elsewhere is a failure.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    }
    return request;
}

void ReplyAborter::operator()(QNetworkReply* reply) const
{
    if (!reply)
        return;
    reply->disconnect();
    if (reply->isRunning()) {
        abortReply(*reply);
        if (reply->manager())
            reply->manager()->clearConnectionCache();
    }
    reply->deleteLater();
}

QString failureText(const QNetworkReply& reply)
{
    const auto target = [&] {
        return reply.url().resolved(QUrl::fromEncoded(reply.rawHeader("Location"))).toDisplayString();
    };
    switch (reply.error()) {
    case QNetworkReply::InsecureRedirectError:
        return localized("askai.error.redirect", "The server redirected to %1, which is not followed since the "
                                                 "request carries the API key.")
            .arg(target());
    case QNetworkReply::TooManyRedirectsError:
        return localized("askai.error.too_many_redirects", "The server redirected too many times, last to %1.")
            .arg(target());
    default:
        return reply.errorString();
    }
}

bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

}
