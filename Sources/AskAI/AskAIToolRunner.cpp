/*
 * Carries out one tool call and turns its outcome into a result the model can read. The call's
 * name selects the route: search and fetch are posted as JSON to the server, while a screenshot
 * comes from the capture function given at construction. Bad addresses, transport errors,
 * unexpected statuses and capture errors become failure results with a code and a message. A web
 * answer with status 200 is passed on as text, and its own "ok" member decides whether it counts
 * as failed.
 */
#include "AskAI/AskAIToolRunner.h"

#include "AskAI/AskAITool.h"
#include "AskAI/ModelAPISession.h"
#include "AskAI/ScreenCapture.h"
#include "AskAI/ScreenCaptureError.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

namespace {

// Qt aborts the transfer when no bytes have moved for this long, so it is not a cap on the total
// time.
constexpr int kWebTimeoutMs = 60'000;

const QString kScreenshotNote = QStringLiteral(R"({"ok":true,"note":"The screenshot follows as an image."})");

QString permissionMessage()
{
    return QStringLiteral(
        "Vorn cannot capture the screen in this desktop session: screenshots need an X11 session. Tell the user to "
        "log in to an X11 session to share the screen, then ask again.");
}

bool isWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

// Only a JSON object with a boolean true counts. The string "true", the number 1 or a body that is
// not JSON makes the result a failed one.
bool saysOk(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue ok = document.object().value(QStringLiteral("ok"));
    return document.isObject() && ok.isBool() && ok.toBool();
}

// The body as UTF-8 text (bad sequences replaced), at most the limit, cut on a
// character boundary and marked so the model knows it saw only a part.
QString toolText(const QByteArray& body)
{
    if (body.size() <= AskAIToolRunner::maxToolTextBytes)
        return QString::fromUtf8(body);
    qsizetype end = AskAIToolRunner::maxToolTextBytes;
    // UTF-8 continuation bytes have the form 10xxxxxx. If the first byte left out is one, the cut
    // would split a character, so the end moves back to that character's lead byte and drops it
    // whole. A three-byte character starting one byte before the limit moves the end back by one.
    while (end > 0 && (uchar(body[end]) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(body.first(end))
        + QStringLiteral("\n\n[The tool's answer was cut at 2 MiB; the rest was not read.]");
}

QByteArray encodedBody(const QMap<QString, QString>& body)
{
    QJsonObject object;
    for (auto it = body.begin(); it != body.end(); ++it)
        object.insert(it.key(), it.value());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}

AskAIToolRunner::AskAIToolRunner(AskAIEndpoint endpoint, int screenshotPixels, Capture capture)
    : m_endpoint(std::move(endpoint))
    , m_screenshotPixels(screenshotPixels)
    , m_capture(capture ? std::move(capture) : Capture(&ScreenCapture::capture))
{
}

// The call is taken by value so that the coroutine frame holds its own copy and the caller's
// object may go away while the work is pending.
QCoro::Task<AskAIToolResult> AskAIToolRunner::run(ChatToolCall call) const
{
    const QMap<QString, QString> given = AskAITool::arguments(call.arguments);
    if (call.name == AskAITool::webSearchName) {
        // A missing query is sent as an empty string, with no check on this side.
        auto searching = web(QStringLiteral("/v1/web/search"), {{QStringLiteral("query"), given.value("query")}});
        AskAIToolResult result = co_await searching;
        co_return result;
    }
    if (call.name == AskAITool::fetchURLName) {
        const QString url = given.value(QStringLiteral("url"));
        // A missing url arrives as an empty string and is refused here too, before any request is
        // made.
        if (!isWebAddress(url))
            co_return AskAITool::failure(QStringLiteral("request_failed"),
                                         QStringLiteral("Only http and https addresses can be fetched."), false);
        auto fetching = web(QStringLiteral("/v1/web/fetch"), {{QStringLiteral("url"), url}});
        AskAIToolResult result = co_await fetching;
        co_return result;
    }
    if (call.name == AskAITool::captureScreenName) {
        auto capturing = screen();
        AskAIToolResult result = co_await capturing;
        co_return result;
    }
    co_return AskAITool::failure(QStringLiteral("unknown_tool"),
                                 QStringLiteral("No tool named ") + call.name + QStringLiteral(" is available."), false);
}

QCoro::Task<AskAIToolResult> AskAIToolRunner::web(QString path, QMap<QString, QString> body) const
{
    const std::optional<QUrl> url = m_endpoint.httpURL(path);
    if (!url)
        co_return AskAITool::failure(QStringLiteral("request_failed"),
                                     QStringLiteral("The Vorn server address is invalid."), false);
    QNetworkRequest request = ModelAPISession::request(*url, m_endpoint.apiKey);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(kWebTimeoutMs);
    const ModelAPISession::Reply reply(ModelAPISession::shared().post(request, encodedBody(body)));
    QNetworkReply* pending = reply.get();
    co_await pending;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also sets error() for HTTP answers such as 404, so an error alone does not prove that the
    // server was silent. Only an error without a status counts as no answer; statuses that pass
    // this test are reported by number below.
    const bool noAnswer = !status.isValid() && reply->error() != QNetworkReply::NoError;
    if (noAnswer || ModelAPISession::isTransportFailure(reply->error()))
        co_return AskAITool::failure(QStringLiteral("request_failed"), ModelAPISession::failureText(*reply), false);
    if (status.toInt() != 200)
        co_return AskAITool::failure(QStringLiteral("request_failed"),
                                     QStringLiteral("The Vorn server answered HTTP %1.").arg(status.toInt()), false);
    const QByteArray answer = reply->readAll();
    // The flag is read from the full answer, not the shortened text: JSON cut in the middle no
    // longer parses and would make a good answer look failed. An answer with "ok" false keeps its
    // own error details for the model.
    co_return AskAIToolResult{toolText(answer), std::nullopt, !saysOk(answer)};
}

QCoro::Task<AskAIToolResult> AskAIToolRunner::screen() const
{
    try {
        // Both the call and the await have to stay inside the try, since a QCoro task rethrows its
        // exception when it is awaited.
        auto capturing = m_capture(m_screenshotPixels);
        AskAIImage image = co_await capturing;
        co_return AskAIToolResult{kScreenshotNote, std::move(image), false};
    } catch (const ScreenCaptureError& error) {
        // Only this case sets the user-action flag, because retrying cannot help until the user
        // changes the session.
        if (error.errorCase() == ScreenCaptureError::Case::permission)
            co_return AskAITool::failure(QStringLiteral("permission_denied"), permissionMessage(), true);
        co_return AskAITool::failure(QStringLiteral("capture_failed"), error.description(), false);
    } catch (const VornError& error) {
        co_return AskAITool::failure(QStringLiteral("capture_failed"), error.description(), false);
    }
}
