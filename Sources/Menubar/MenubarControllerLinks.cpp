#include "Menubar/MenubarController.h"

#include <QStringList>

namespace {

// Every character but the unreserved ones and "/" is encoded, "+", "&" and
// "=" included, so no value can be read as a space or as another item.
QString queryItem(const char* name, const QString& value)
{
    return QLatin1String(name) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value, "/"));
}

} // namespace

std::optional<QUrl> MenubarController::baseURL(const QString& bindAddress, qint64 port)
{
    const QString host = AppConfig::normalizedURLHost(AppConfig::connectableHost(bindAddress));
    QUrl url;
    if (host.contains(QLatin1Char(':'))) {
        QString escaped = host;
        escaped.replace(QLatin1Char('%'), QStringLiteral("%25"));
        url = QUrl(QStringLiteral("http://[%1]:%2").arg(escaped).arg(port), QUrl::StrictMode);
    } else {
        url.setScheme(QStringLiteral("http"));
        url.setHost(host, QUrl::StrictMode);
        url.setPort(int(port));
    }
    if (!url.isValid() || url.host().isEmpty() || port < 0 || port > 65535)
        return std::nullopt;
    return url;
}

std::optional<QUrl> MenubarController::webAdminURL(const QString& host, qint64 port,
                                                   const std::optional<QString>& apiKey, const QString& redirect)
{
    std::optional<QUrl> url = baseURL(host, port);
    if (!url)
        return std::nullopt;
    url->setPath(QStringLiteral("/admin/auto-login"));
    QStringList query{queryItem("redirect", redirect)};
    if (apiKey && !apiKey->isEmpty())
        query << queryItem("key", *apiKey);
    url->setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    if (!url->isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> MenubarController::liveBaseURL() const
{
    return m_server ? baseURL(m_server->bindAddress(), m_server->port()) : baseURL(m_config.bindAddress, m_config.port);
}

void MenubarController::openWebAdmin()
{
    if (!serverRunning() || !m_desktop)
        return;
    if (const auto url = webAdminURL(m_server->bindAddress(), m_server->port(), m_config.apiKey,
                                     QStringLiteral("/admin/dashboard")))
        m_desktop->openDashboard(*url);
}

void MenubarController::openChat()
{
    if (!serverRunning() || !m_desktop)
        return;
    std::optional<QUrl> url = baseURL(m_server->bindAddress(), m_server->port());
    if (!url)
        return;
    url->setPath(QStringLiteral("/admin/chat"));
    m_desktop->openURL(*url);
}
