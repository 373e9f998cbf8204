#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>

#include <optional>

// The application's cookie jar. It holds the same cookies as Qt's, but keeps
// its answer for an address until a cookie is set or removed or the first of
// the cookies in that answer expires: the tray asks for the same few
// addresses every second, and each lookup walks every cookie and checks its
// domain against the public-suffix list. Main thread only.
class CachingCookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool updateCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

private:
    struct Answer {
        QList<QNetworkCookie> cookies;
        std::optional<QDateTime> expires;  // the earliest expiry among them; none: session cookies only
    };

    bool forget(bool changed);

    mutable QHash<QString, Answer> m_answers;  // by scheme, host and path: all a lookup depends on
};
