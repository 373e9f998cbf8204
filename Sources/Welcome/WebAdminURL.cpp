/*
 * Forms dashboard addresses in two steps, scheme, host and port first and then path and query;
 * open reuses build without a key and passes the result to the caller's function.
 */
#include "Welcome/WebAdminURL.h"

#include "Config/AppConfig.h"


namespace {

std::optional<QUrl> baseAddress(const QString& host, qint64 port)
{
    const QString normalized = AppConfig::normalizedURLHost(AppConfig::connectableHost(host));
    QUrl url;
    // A colon marks an IPv6 address, which needs brackets. The percent sign before a zone must
    // itself be escaped: fe80::1%eth0 becomes [fe80::1%25eth0].
    if (normalized.contains(QLatin1Char(':'))) {
        QString escaped = normalized;
        escaped.replace(QLatin1Char('%'), QLatin1String("%25"));
        url = QUrl(QStringLiteral("http://[%1]:%2").arg(escaped).arg(port), QUrl::StrictMode);
    } else {
        url.setScheme(QStringLiteral("http"));
        url.setHost(normalized, QUrl::StrictMode);
        url.setPort(static_cast<int>(port));
    }
    // Strict parsing leaves the URL invalid or without a host when the host is malformed; both end
    // as no address.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

}

std::optional<QUrl> WebAdminURL::build(const QString& host, qint64 port, const std::optional<QString>& apiKey,
                                       const QString& redirect)
{
    std::optional<QUrl> url = baseAddress(host, port);
    if (!url)
        return std::nullopt;
    url->setPath(QStringLiteral("/admin/auto-login"));
    // Encoded by hand: every reserved character of a value, "+" among them, is escaped.
    QByteArray query = "redirect=" + QUrl::toPercentEncoding(redirect, "/");
    // An empty key counts as none. For /admin and the key a+b the query is
    // redirect=/admin&key=a%2Bb.
    if (apiKey && !apiKey->isEmpty())
        query += "&key=" + QUrl::toPercentEncoding(*apiKey);
    url->setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

bool WebAdminURL::open(const QString& host, qint64 port, const QString& redirect,
                       const std::function<void(const QUrl&)>& openExternally)
{
    const std::optional<QUrl> url = build(host, port, std::nullopt, redirect);
    if (!url)
        return false;
    openExternally(*url);
    return true;
}
