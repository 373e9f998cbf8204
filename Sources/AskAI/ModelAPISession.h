#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// The one HTTP session of the model API (/v1/...), shared by every request
// of Ask AI and Talk AI and kept for the life of the application: no cookies,
// no cache, and 600 s without data before a running transfer gives up.
namespace ModelAPISession {

QNetworkAccessManager& shared();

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
// Connection and proxy failures; the codes from 200 up mirror a reply's status.
bool isTransportFailure(QNetworkReply::NetworkError error);

}
