/*
 * Decides from a URL's scheme, and for http also its host, whether it may be fetched.
 */
#include "Shared/FeedAddress.h"

#include <QHostAddress>

namespace {

bool isLoopback(const QString& host)
{
    // QHostAddress parses numeric addresses only and looks nothing up, so any name but localhost
    // fails here.
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

}

bool FeedAddress::isAllowed(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url.host()));
}
