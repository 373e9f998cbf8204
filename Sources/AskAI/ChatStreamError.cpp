/*
 * Builds each kind of stream failure through a factory that picks the description handed to
 * VornError and keeps the status and message beside it for comparison.
 */
#include "AskAI/ChatStreamError.h"

#include "AskAI/HttpReasonPhrase.h"
#include "Shared/Localized.h"

ChatStreamError::ChatStreamError(Case errorCase, QString description, int status, std::optional<QString> message)
    : VornError(std::move(description))
    , m_case(errorCase)
    , m_status(status)
    , m_message(std::move(message))
{
}

ChatStreamError ChatStreamError::server(QString message)
{
    // The message is both the description and the stored message; 0 stands for no HTTP status.
    return ChatStreamError(Case::server, message, 0, message);
}

ChatStreamError ChatStreamError::http(int status, std::optional<QString> message)
{
    // An absent message falls back to the status's reason phrase, while a present but empty one is
    // used as it stands. This copy must precede the move below.
    QString description = message ? *message : HttpReasonPhrase::of(status);
    return ChatStreamError(Case::http, std::move(description), status, std::move(message));
}

ChatStreamError ChatStreamError::invalidResponse()
{
    return ChatStreamError(Case::invalidResponse,
                           localized("askai.error.invalid_response", "The server sent a response Ask AI could not read.",
                                     "Error when the chat stream response is not HTTP"),
                           0, std::nullopt);
}

ChatStreamError ChatStreamError::noAnswer()
{
    return ChatStreamError(Case::noAnswer,
                           localized("askai.error.no_answer", "The server sent no answer.",
                                     "Error when the chat stream ends without any text"),
                           0, std::nullopt);
}
