#pragma once

#include "Shared/VornError.h"

#include <QString>

#include <optional>

// The failures of a chat stream, with the text a user sees.
class ChatStreamError : public VornError {
public:
    enum class Case {
        server,           // the server reported an error inside the stream
        http,             // a status other than 200
        invalidResponse,  // the answer was not an HTTP answer
        noAnswer,         // the stream ended without text, reasoning or a tool call
    };

    static ChatStreamError server(QString message);
    static ChatStreamError http(int status, std::optional<QString> message);
    static ChatStreamError invalidResponse();
    // An answer of nothing is a failure the user must see, not an empty success.
    static ChatStreamError noAnswer();

    Case errorCase() const { return m_case; }
    int status() const { return m_status; }                             // http only
    const std::optional<QString>& message() const { return m_message; }  // server and http

    bool operator==(const ChatStreamError& other) const
    {
        return m_case == other.m_case && m_status == other.m_status && m_message == other.m_message;
    }

private:
    ChatStreamError(Case errorCase, QString description, int status, std::optional<QString> message);

    Case m_case;
    int m_status;
    std::optional<QString> m_message;
};
