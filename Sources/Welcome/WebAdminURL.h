#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Addresses of the server's web dashboard, for every screen that opens it.
class WebAdminURL {
public:
    // The automatic-login page: /admin/auto-login?redirect=<redirect>[&key=<key>]
    // on the connectable host and port; a "+" in the query is sent as %2B.
    // Nothing when no address can be formed from the host.
    static std::optional<QUrl> build(const QString& host, qint64 port, const std::optional<QString>& apiKey,
                                     const QString& redirect);

    // Opens the dashboard page `redirect` in the browser. The address handed
    // over carries no key: browser history and the opener's command line are
    // readable by others, so the server asks for the key itself. False (and
    // nothing opened) when no address can be formed.
    static bool open(const QString& host, qint64 port, const QString& redirect,
                     const std::function<void(const QUrl&)>& openExternally);
};
