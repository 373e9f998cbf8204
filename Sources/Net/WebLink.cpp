/*
 * Parses the text and passes the URL on only if every check holds.
 */
#include "Net/WebLink.h"

std::optional<QUrl> openableWebLink(const QString& text)
{
    // Strict mode makes malformed text invalid instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}
