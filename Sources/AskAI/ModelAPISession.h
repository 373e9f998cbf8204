#pragma once

#include "Net/VORNTransportError.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The one HTTP session of the model API (/v1/...), shared by every request
// of Ask AI and Talk AI and kept for the life of the application: no cookies,
// no cache, and 600 s without data before a running transfer gives up.
namespace ModelAPISession {

QNetworkAccessManager& shared();

// How long a running transfer may go without data.
inline constexpr std::chrono::milliseconds kIdleTimeout = std::chrono::seconds(600);

// A request to `url` that keeps and sends no cookies and bypasses every
// cache; "Authorization: Bearer <key>" when a non-empty key is given.
QNetworkRequest request(const QUrl& url, const std::optional<QString>& apiKey);

// Owns a reply: letting go of it aborts a transfer still running and deletes
// the reply from the event loop. Qt would keep reading an aborted answer to
// reuse its connection, so the session's idle connections are dropped too:
// the server sees the client leave and stops generating.
struct ReplyAborter {
    void operator()(QNetworkReply* reply) const;
};
using Reply = std::unique_ptr<QNetworkReply, ReplyAborter>;

// What went wrong, for the user: a redirect refused because the request
// carries the key names the address it led to.
QString failureText(const QNetworkReply& reply);
// Redirects are followed by hand, the way Qt's policy for these requests
// would: a request carrying the key only to its own server, one without it
// anywhere but from https to http, and not past `maxRedirects`. A question is
// never sent again, so its redirect is refused. Each failure names the address.
inline constexpr int maxRedirects = 50;
bool isRedirect(int status);
QUrl redirectTarget(const QNetworkRequest& request, const QByteArray& location);
bool mayFollow(const QNetworkRequest& request, const QUrl& target);
VORNTransportError redirectRefusal(const QNetworkRequest& request, const QUrl& target);
VORNTransportError tooManyRedirects(const QUrl& target);
// Connection and proxy failures; the codes from 200 up mirror a reply's status.
bool isTransportFailure(QNetworkReply::NetworkError error);

}
