/*
 * Prepares requests to the model API, ends their replies and judges their redirects and errors.
 * The Authorization header links the parts: request() sets it when there is a key, and mayFollow()
 * and redirectRefusal() look for it to choose the stricter rule and the matching text. Apart from
 * the shared manager nothing is kept between calls, so the redirect helpers work from their
 * arguments alone and the caller does the counting against the limit.
 */
#include "AskAI/ModelAPISession.h"

#include "Net/ReplyAbort.h"
#include "Shared/Localized.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace ModelAPISession {

namespace {

QString notFollowedText(const QString& target)
{
    return localized("askai.error.redirect", "The server redirected to %1, which is not followed since the "
                                             "request carries the API key.")
        .arg(target);
}

QString tooManyText(const QString& target)
{
    return localized("askai.error.too_many_redirects", "The server redirected too many times, last to %1.").arg(target);
}

}

QNetworkAccessManager& shared()
{
    // Parented to the application, so it ends before Qt does.
    static QPointer<QNetworkAccessManager> session;
    // The QPointer turns null when the application object deletes the manager, so a later call
    // makes a new one instead of using a dangling pointer.
    if (!session) {
        session = new QNetworkAccessManager(QCoreApplication::instance());
        session->setTransferTimeout(int(kIdleTimeout.count()));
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
    // An empty key is treated like no key: no header is sent and Qt's default redirect policy
    // stays.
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
    // Comes before the abort, so that the signals an abort raises no longer reach the owner that
    // is letting go of the reply.
    reply->disconnect();
    // A finished reply skips this, which leaves the idle connections open for reuse.
    if (reply->isRunning()) {
        abortReply(*reply);
        if (reply->manager())
            reply->manager()->clearConnectionCache();
    }
    // Deferred because the owner may let go of the reply inside a slot that the reply itself
    // called.
    reply->deleteLater();
}

QString failureText(const QNetworkReply& reply)
{
    const auto target = [&] {
        // Location may be relative: "/v2/x" is completed with the scheme and host of the reply's
        // own address.
        return reply.url().resolved(QUrl::fromEncoded(reply.rawHeader("Location"))).toDisplayString();
    };
    switch (reply.error()) {
    case QNetworkReply::InsecureRedirectError:
        return notFollowedText(target());
    case QNetworkReply::TooManyRedirectsError:
        return tooManyText(target());
    default:
        return reply.errorString();
    }
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QUrl redirectTarget(const QNetworkRequest& request, const QByteArray& location)
{
    return request.url().resolved(QUrl::fromEncoded(location));
}

bool mayFollow(const QNetworkRequest& request, const QUrl& target)
{
    const QUrl& from = request.url();
    // port() is -1 where the address names none, so an address that spells out its default port
    // does not match one that leaves it out.
    if (request.hasRawHeader("Authorization"))
        return target.scheme() == from.scheme() && target.host() == from.host() && target.port() == from.port();
    // From http both http and https are allowed, from https only https; other schemes are refused.
    return target.scheme() == QLatin1String("https")
           || (target.scheme() == QLatin1String("http") && from.scheme() == QLatin1String("http"));
}

VORNTransportError redirectRefusal(const QNetworkRequest& request, const QUrl& target)
{
    const QString text = request.hasRawHeader("Authorization")
                             ? notFollowedText(target.toDisplayString())
                             : localized("askai.error.redirect_once",
                                         "The server redirected to %1, which is not followed: a question is sent "
                                         "only once.")
                                   .arg(target.toDisplayString());
    // Both refusals share this error code, so only the text tells them apart.
    return VORNTransportError(QNetworkReply::InsecureRedirectError, text);
}

VORNTransportError tooManyRedirects(const QUrl& target)
{
    return VORNTransportError(QNetworkReply::TooManyRedirectsError, tooManyText(target.toDisplayString()));
}

bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // Qt's redirect errors and a cancelled operation also have codes below this bound and count as
    // transport failures.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

}
