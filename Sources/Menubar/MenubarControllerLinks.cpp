/*
 * Turns the server's bind address and port into web addresses and opens the dashboard and the chat
 * page through the desktop object. Both actions do nothing unless the server is running.
 */
#include "Menubar/MenubarController.h"

#include "Welcome/WebAdminURL.h"

std::optional<QUrl> MenubarController::webAdminURL(const QString& host, qint64 port,
                                                   const std::optional<QString>& apiKey, const QString& redirect)
{
    return WebAdminURL::build(host, port, apiKey, redirect);
}

std::optional<QUrl> MenubarController::baseURL(const QString& bindAddress, qint64 port)
{
    const std::optional<QUrl> url = WebAdminURL::build(bindAddress, port, std::nullopt, QStringLiteral("/"));
    if (!url)
        return std::nullopt;
    // Only scheme, host and port remain, so a caller can set a path of its own, as openChat()
    // does.
    return url->adjusted(QUrl::RemovePath | QUrl::RemoveQuery);
}

std::optional<QUrl> MenubarController::liveBaseURL() const
{
    return m_server ? baseURL(m_server->bindAddress(), m_server->port()) : baseURL(m_config.bindAddress, m_config.port);
}

void MenubarController::openWebAdmin()
{
    // serverRunning() also rules out a null m_server, which is used unchecked below.
    if (!serverRunning() || !m_desktop)
        return;
    // The browser gets the auto-login address without the key; the server asks for it.
    WebAdminURL::open(m_server->bindAddress(), m_server->port(), QStringLiteral("/admin/dashboard"),
                      [this](const QUrl& url) { m_desktop->openURL(url); });
}

void MenubarController::openChat()
{
    if (!serverRunning() || !m_desktop)
        return;
    // Uses the server's own address and port, not the configuration's, which may differ from them.
    std::optional<QUrl> url = baseURL(m_server->bindAddress(), m_server->port());
    if (!url)
        return;
    url->setPath(QStringLiteral("/admin/chat"));
    m_desktop->openURL(*url);
}
