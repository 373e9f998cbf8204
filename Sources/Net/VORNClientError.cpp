/*
 * Builds the errors the admin client raises by itself, and turns any exception into a line of text
 * or a category for a screen. Each named factory composes its message and passes it with a case to
 * the one private constructor, which gives the text to the VornError base. The functions that read
 * errors go by the dynamic type of the exception, and where types derive from one another the
 * order of the tests decides the answer. An exception_ptr is first rethrown and then described by
 * the reference overload.
 */
#include "Net/VORNClientError.h"

#include "Net/DecodingError.h"
#include "Net/EncodingError.h"
#include "Net/VORNTransportError.h"
#include "Shared/Localized.h"

namespace {

// Status 500 gives "HTTP 500" without a body and "HTTP 500: busy" with the body busy. A body that
// is present but empty still adds the colon.
QString httpText(qint64 status, const std::optional<QString>& body)
{
    QString text = QStringLiteral("HTTP ") + QString::number(status);
    if (body)
        text += QStringLiteral(": ") + *body;
    return text;
}

// An empty message counts as a missing one, so the user is never shown a blank line.
QString rejectedText(const std::optional<QString>& message)
{
    if (message && !message->isEmpty())
        return *message;
    return localized("net.error.rejected", "The server reported that the request failed");
}

} // namespace

VORNClientError::VORNClientError(Case errorCase, QString description, qint64 status, std::optional<QString> body)
    : VornError(std::move(description))
    , m_case(errorCase)
    , m_status(status)
    , m_body(std::move(body))
{
}

VORNClientError VORNClientError::http(qint64 status, std::optional<QString> body)
{
    // The text must be made before the return statement, which moves body away.
    QString text = httpText(status, body);
    return VORNClientError(Case::http, std::move(text), status, std::move(body));
}

VORNClientError VORNClientError::invalidURL()
{
    return VORNClientError(Case::invalidURL, QStringLiteral("Invalid URL"));
}

VORNClientError VORNClientError::invalidResponse()
{
    return VORNClientError(Case::invalidResponse, QStringLiteral("Invalid response from server"));
}

// Shares the invalidResponse case, so only the text tells it apart from invalidResponse(). The
// division drops the remainder: a limit of 67108864 bytes reads as 64 MiB, one of 1572864 as 1
// MiB.
VORNClientError VORNClientError::tooLarge(qint64 limit)
{
    return VORNClientError(Case::invalidResponse,
                           localized("net.error.tooLarge", "The server's answer is larger than %1 MiB and was not read")
                               .arg(limit / (1024 * 1024)));
}

VORNClientError VORNClientError::unauthenticated()
{
    return VORNClientError(Case::unauthenticated, QStringLiteral("Not authenticated (no API key configured)"));
}

VORNClientError VORNClientError::otherUsersPort(qint64 port)
{
    return VORNClientError(Case::otherUsersPort,
                           localized("net.error.otherUsersPort",
                                     "Port %1 is held by another user of this computer. Vorn does not send it "
                                     "your API key.")
                               .arg(port));
}

VORNClientError VORNClientError::rejected(std::optional<QString> message)
{
    // Reads message before it is moved. body() keeps the message as it came, missing or empty,
    // even when the text is the fallback.
    QString text = rejectedText(message);
    return VORNClientError(Case::rejected, std::move(text), 0, std::move(message));
}

QString vornDescription(const std::exception& error)
{
    // The two specific types are tested before VornError, which they derive from. Tested later,
    // they would be caught by the general branch and lose their lead-in sentence.
    if (dynamic_cast<const DecodingError*>(&error))
        return localized("net.error.decoding", "The server's reply could not be read (%1)")
            .arg(static_cast<const VornError&>(error).description());
    if (dynamic_cast<const EncodingError*>(&error))
        return localized("net.error.encoding", "The request could not be prepared (%1)")
            .arg(static_cast<const VornError&>(error).description());
    if (const auto* vorn = dynamic_cast<const VornError*>(&error))
        return vorn->description();
    return QString::fromUtf8(error.what());
}

QString vornDescription(const std::exception_ptr& error)
{
    if (!error)
        return {};  // no error: nothing to show (rethrowing a null pointer is undefined)
    // The object behind an exception_ptr can only be reached by rethrowing it. The last handler
    // takes whatever does not derive from std::exception, such as a thrown int.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return vornDescription(caught);
    } catch (...) {
        return localized("net.error.unknown", "An unknown error occurred");
    }
}

// Goes by type alone: each VORNClientError gives request, whatever its case.
VORNErrorCategory vornErrorCategory(const std::exception& error)
{
    if (dynamic_cast<const VORNTransportError*>(&error))
        return VORNErrorCategory::connection;
    if (dynamic_cast<const VORNClientError*>(&error))
        return VORNErrorCategory::request;
    if (dynamic_cast<const CodingError*>(&error))
        return VORNErrorCategory::parsing;
    return VORNErrorCategory::other;
}

bool isNotFound(const std::exception& error)
{
    const auto* client = dynamic_cast<const VORNClientError*>(&error);
    // The case is checked along with the status, so only a real HTTP reply of 404 counts. A null
    // client, meaning some other error type, ends the test first.
    return client && client->errorCase() == VORNClientError::Case::http && client->status() == 404;
}
