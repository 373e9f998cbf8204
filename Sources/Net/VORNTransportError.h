#pragma once

#include "Shared/VornError.h"

#include <QNetworkReply>

// The exchange itself failed: no connection, a time-out, a cancelled request.
class VORNTransportError : public VornError {
public:
    VORNTransportError(QNetworkReply::NetworkError code, const QString& transportText);

    QNetworkReply::NetworkError code() const { return m_code; }
    bool isTimeout() const;

private:
    QNetworkReply::NetworkError m_code;
};
