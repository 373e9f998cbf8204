#pragma once

#include "Shared/VornError.h"

#include <QString>

#include <exception>
#include <optional>

// The failures the admin client raises by itself. Transport, encoding and
// decoding failures reach callers as their own error types
// (VORNTransportError, EncodingError, DecodingError); `vornDescription` turns
// any of them into the line a screen shows.
class VORNClientError : public VornError {
public:
    enum class Case {
        http,             // a reply status outside 200..299
        invalidURL,       // no URL could be formed (also a path with an empty, "." or ".." segment)
        invalidResponse,  // the reply was not an HTTP reply
        unauthenticated,  // a first 401 and no API key to log in with
        otherUsersPort,   // the port's listener is another user's: nothing is sent to it
        rejected,         // a 2xx reply that says `success: false` and that no caller reads (ReadReplies.h)
    };

    static VORNClientError http(qint64 status, std::optional<QString> body);
    static VORNClientError invalidURL();
    static VORNClientError invalidResponse();
    // A reply longer than `limit` bytes, not read (an invalid response).
    static VORNClientError tooLarge(qint64 limit);
    static VORNClientError unauthenticated();
    static VORNClientError otherUsersPort(qint64 port);
    static VORNClientError rejected(std::optional<QString> message);

    Case errorCase() const { return m_case; }
    qint64 status() const { return m_status; }                      // http only; 0 otherwise
    const std::optional<QString>& body() const { return m_body; }   // http: the reply text; rejected: its message

private:
    VORNClientError(Case errorCase, QString description, qint64 status = 0, std::optional<QString> body = {});

    Case m_case;
    qint64 m_status;
    std::optional<QString> m_body;
};

// What went wrong, in the terms a screen acts on.
enum class VORNErrorCategory {
    connection,  // the server could not be reached or did not answer in time
    request,     // the server answered, but refused or failed the request
    parsing,     // a body could not be encoded, or a reply could not be read
    other,
};

// The one line a user sees for any error (empty for a null exception_ptr).
QString vornDescription(const std::exception& error);
QString vornDescription(const std::exception_ptr& error);
VORNErrorCategory vornErrorCategory(const std::exception& error);
// Whether the server answered 404: the thing asked about is gone.
bool isNotFound(const std::exception& error);
