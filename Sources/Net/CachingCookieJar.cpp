#include "Net/CachingCookieJar.h"

#include <QUrl>

namespace {

// Enough for the few addresses the application asks its own server; a jar
// asked for many more starts over rather than grow.
constexpr qsizetype kMostAnswers = 64;

QString answerKey(const QUrl& url)
{
    return url.scheme() + QLatin1Char(' ') + url.host() + QLatin1Char(' ') + url.path();
}

std::optional<QDateTime> earliestExpiry(const QList<QNetworkCookie>& cookies)
{
    std::optional<QDateTime> earliest;
    for (const QNetworkCookie& cookie : cookies)
        if (!cookie.isSessionCookie() && (!earliest || cookie.expirationDate() < *earliest))
            earliest = cookie.expirationDate();
    return earliest;
}

} // namespace

QList<QNetworkCookie> CachingCookieJar::cookiesForUrl(const QUrl& url) const
{
    const QString key = answerKey(url);
    if (const auto kept = m_answers.constFind(key); kept != m_answers.cend())
        if (!kept->expires || QDateTime::currentDateTimeUtc() < *kept->expires)
            return kept->cookies;
    if (m_answers.size() >= kMostAnswers)
        m_answers.clear();
    QList<QNetworkCookie> cookies = QNetworkCookieJar::cookiesForUrl(url);
    m_answers.insert(key, {cookies, earliestExpiry(cookies)});
    return cookies;
}

bool CachingCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url)
{
    return forget(QNetworkCookieJar::setCookiesFromUrl(cookies, url));
}

bool CachingCookieJar::insertCookie(const QNetworkCookie& cookie)
{
    return forget(QNetworkCookieJar::insertCookie(cookie));
}

bool CachingCookieJar::updateCookie(const QNetworkCookie& cookie)
{
    return forget(QNetworkCookieJar::updateCookie(cookie));
}

bool CachingCookieJar::deleteCookie(const QNetworkCookie& cookie)
{
    return forget(QNetworkCookieJar::deleteCookie(cookie));
}

// Every answer is dropped on any change: changes are rare (a log-in), lookups are not.
bool CachingCookieJar::forget(bool changed)
{
    m_answers.clear();
    return changed;
}
