/*
 * Turns a Qt network error code into a sentence for the user, and keeps the code and the raw
 * transport text beside it so that callers can still tell the kinds of failure apart.
 */
#include "Net/VORNTransportError.h"

#include "Shared/Localized.h"

namespace {

QString userText(QNetworkReply::NetworkError code, const QString& transportText)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        return localized("net.error.refused", "Could not connect to the server: the connection was refused.");
    case QNetworkReply::RemoteHostClosedError:
        return localized("net.error.closed", "The server closed the connection unexpectedly.");
    case QNetworkReply::HostNotFoundError:
        return localized("net.error.hostNotFound", "The server's address could not be found.");
    // isTimeout groups the same two codes; change both together, or the text and the test will
    // disagree.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        // A transfer time-out ends the reply as cancelled; the client cancels nothing else.
        return localized("net.error.timeout", "The request timed out.");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return localized("net.error.network", "The network connection was lost.");
    // Only this case shows the transport's own text. Redirect refusals end here too, so the reason
    // they carry reaches the user.
    default:
        return localized("net.error.other", "Could not reach the server: %1").arg(transportText);
    }
}

} // namespace

VORNTransportError::VORNTransportError(QNetworkReply::NetworkError code, const QString& transportText)
    : VornError(userText(code, transportText))
    , m_code(code)
    , m_transportText(transportText)
{
}

bool VORNTransportError::isRedirectRefusal() const
{
    return m_code == QNetworkReply::InsecureRedirectError || m_code == QNetworkReply::TooManyRedirectsError;
}

bool VORNTransportError::isTimeout() const
{
    return m_code == QNetworkReply::TimeoutError || m_code == QNetworkReply::OperationCanceledError;
}
