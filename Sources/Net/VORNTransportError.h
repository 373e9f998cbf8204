#pragma once

#include "Shared/VornError.h"

#include <QNetworkReply>

// The exchange itself failed: no connection, a time-out, a cancelled request.
class VORNTransportError : public VornError {
public:
    VORNTransportError(QNetworkReply::NetworkError code, const QString& transportText);

    QNetworkReply::NetworkError code() const { return m_code; }
    bool isTimeout() const;
    // A redirect that was not followed (to another origin, or one too many):
    // the server was reached, and the transport's text names where it pointed.
    bool isRedirectRefusal() const;
    const QString& transportText() const { return m_transportText; }

private:
    QNetworkReply::NetworkError m_code;
    QString m_transportText;
};
