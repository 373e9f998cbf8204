/*
 * Builds an http address from host, port and path, through QUrl's strict checks, with plain
 * concatenation of the original inputs as the fallback.
 */
#include "AppView/Utils/ServerEndpointURL.h"

#include <QUrl>

QString serverEndpointURL(const QString& host, qint64 port, const QString& path)
{
    QString bare = host.trimmed();
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    const QString route = path.isEmpty() || path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    QUrl url;
    if (bare.contains(QLatin1Char(':'))) {
        // The zone of "fe80::1%eth0" becomes "%25eth0". The later arg() calls leave that "%25"
        // alone, because they fill the lowest-numbered markers, %2 and %3, first.
        bare.replace(QLatin1Char('%'), QStringLiteral("%25"));
        url = QUrl(QStringLiteral("http://[%1]:%2%3").arg(bare).arg(port).arg(route), QUrl::StrictMode);
    } else {
        url.setScheme(QStringLiteral("http"));
        url.setHost(bare, QUrl::StrictMode);
        url.setPort(int(port));
        if (!route.isEmpty())
            url.setPath(route, QUrl::StrictMode);
    }
    if (url.isValid() && !url.host().isEmpty())
        return url.toString(QUrl::FullyEncoded);
    return QStringLiteral("http://%1:%2%3").arg(host).arg(port).arg(path);
}
