#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QNetworkReply>
#include <QString>

#include <chrono>

// The finished state of one HTTP reply, for tests that want a plain value:
// `SyncReply r = awaitReply(nam.get(request));`. Header names are lower case.
struct SyncReply {
    int status = 0;                 // 0 when no HTTP answer came
    QByteArray body;
    QMap<QByteArray, QByteArray> headers;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    bool timedOut = false;          // the limit passed and the request was aborted

    QJsonObject json() const;       // the body as an object; empty when it is none
    QByteArray header(const QByteArray& lowerCaseName) const { return headers.value(lowerCaseName); }
};

// Waits (spinning the event loop) until `reply` finishes or the scaled limit
// passes, then aborts it if needed, deletes it and returns what it got.
SyncReply awaitReply(QNetworkReply* reply, std::chrono::milliseconds limit = std::chrono::seconds(10));
