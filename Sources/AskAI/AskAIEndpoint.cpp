/*
 * Turns a typed server address into an endpoint, builds the HTTP and WebSocket URLs for it, and
 * asks a remote server for its models. An address is checked once when the endpoint is made, and
 * each URL is checked again when it is built. The model request sends a GET on its own exchange,
 * follows permitted redirects by hand and decodes the final answer. One deadline covers all of
 * these steps, and failures are thrown while bad addresses give an empty optional.
 */
#include "AskAI/AskAIEndpoint.h"

#include "AskAI/ModelAPISession.h"
#include "Config/AppConfig.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/HttpExchange.h"
#include "Net/RecordCoder.h"
#include "Net/VORNClientError.h"
#include "Net/VORNTransportError.h"
#include "Shared/Utf8Text.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QUrlQuery>

namespace {

const QString kModelsPath = QStringLiteral("/v1/models/status");

struct Answer {
    int status = 0;
    QByteArray location;
    QByteArray body;
};

// Asked once on a connection of its own, so that an answer that is not HTTP
// is told from no answer by its own bytes.
QCoro::Task<Answer> answerTo(QNetworkRequest request, QDeadlineTimer overall)
{
    HttpExchange reply(request, QByteArrayLiteral("GET"), {},
                       std::chrono::duration_cast<std::chrono::milliseconds>(overall.remainingTimeAsDuration()));
    Answer answer;
    while (!reply.isFinished()) {
        // Tested on each round, because every piece of data wakes the loop and a slow but steady
        // answer would otherwise keep it going.
        if (overall.hasExpired())
            throw VORNTransportError(QNetworkReply::TimeoutError, QString());
        // The wait has the remaining time as its own limit, so a silent server also brings the
        // loop back to the deadline test.
        auto news = qCoro(&reply, &HttpExchange::changed,
                          std::chrono::duration_cast<std::chrono::milliseconds>(overall.remainingTimeAsDuration()));
        co_await std::move(news);
        answer.body += reply.takeBody();
    }
    // Picks up what arrived with the end of the exchange, or all of it if the loop was never
    // entered.
    answer.body += reply.takeBody();
    const bool unreadable = reply.failure() && reply.failure()->code() == QNetworkReply::ProtocolFailure;
    // Has to come before the general failure: bytes that cannot be read as HTTP mean that
    // something answered, while the failures below are passed on as transport errors.
    if (reply.answeredNotHttp() || unreadable)
        throw VORNClientError::invalidResponse();
    if (reply.failure())
        throw *reply.failure();
    answer.status = reply.status();
    answer.location = reply.header("Location");
    co_return answer;
}

QList<ModelDTO> modelsOf(const Answer& answer, bool keySent)
{
    // A 401 without a key means that one is needed. With a key it falls through and is reported as
    // HTTP 401 together with the server's text.
    if (answer.status == 401 && !keySent)
        throw VORNClientError::unauthenticated();
    if (answer.status < 200 || answer.status > 299)
        throw VORNClientError::http(answer.status, Utf8Text::decode(answer.body));
    return RecordCoder::decode<ListModelsResponse>(answer.body).models;
}

QString withoutOuterBrackets(QString host)
{
    // Takes "[::1]" to "::1". The endpoint stores the bare host, and httpURL() puts the brackets
    // back.
    while (host.startsWith(QLatin1Char('[')) || host.startsWith(QLatin1Char(']')))
        host.remove(0, 1);
    while (host.endsWith(QLatin1Char('[')) || host.endsWith(QLatin1Char(']')))
        host.chop(1);
    return host;
}

std::optional<QString> usableKey(const std::optional<QString>& key)
{
    const QString trimmed = key.value_or(QString()).trimmed();
    // A blank key becomes no key, so that its presence alone can later tell whether one was sent.
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QString normalizedPath(const QString& path)
{
    // An empty path stays empty, while "v1/models" becomes "/v1/models".
    return path.isEmpty() || path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

// The host as the user wrote it: the parser lower-cases names.
QString typedSpelling(const QString& text, const QString& host)
{
    const qsizetype at = text.indexOf(host, text.indexOf(QStringLiteral("://")) + 3, Qt::CaseInsensitive);
    return at < 0 ? host : text.sliced(at, host.size());
}

std::optional<QUrl> validURL(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() ? std::optional(url) : std::nullopt;
}

}

std::optional<AskAIEndpoint> AskAIEndpoint::fromRemoteAddress(const QString& address,
                                                               const std::optional<QString>& apiKey)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Must precede the parsing, since "box:9000" alone would be read with "box" as the scheme.
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    const QString host = typedSpelling(text, withoutOuterBrackets(url.host(QUrl::FullyDecoded)));
    if (host.isEmpty())
        return std::nullopt;
    const QString path = url.path();
    if (!path.isEmpty() && path != QLatin1String("/"))
        return std::nullopt;
    const qint64 port = url.port(scheme == QLatin1String("https") ? 443 : 8000);
    return AskAIEndpoint{scheme, host, port, usableKey(apiKey), true};
}

std::optional<QUrl> AskAIEndpoint::httpURL(const QString& path) const
{
    const QString normalizedHost = AppConfig::normalizedURLHost(host);
    const QString fullPath = normalizedPath(path);
    // Tested on the 64-bit value, before it is narrowed to int below.
    if (port < 0 || port > 65535)
        return std::nullopt;
    if (normalizedHost.contains(QLatin1Char(':'))) {
        QString zoned = normalizedHost;
        zoned.replace(QLatin1Char('%'), QStringLiteral("%25"));
        const QString text = scheme + QStringLiteral("://[") + zoned + QStringLiteral("]:") + QString::number(port) + fullPath;
        return validURL(QUrl(text, QUrl::StrictMode));
    }
    QUrl url;
    url.setScheme(scheme);
    url.setHost(normalizedHost);
    url.setPort(int(port));
    if (!fullPath.isEmpty())
        url.setPath(fullPath);
    return validURL(url);
}

std::optional<QUrl> AskAIEndpoint::webSocketURL(const QString& path, const QList<QPair<QString, QString>>& query) const
{
    std::optional<QUrl> url = httpURL(path);
    if (!url)
        return std::nullopt;
    // The port was written out by httpURL(), so changing the scheme does not change where the URL
    // points.
    url->setScheme(scheme.toLower() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    if (!query.isEmpty()) {
        QUrlQuery items;
        for (const auto& [name, value] : query)
            items.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                               QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url->setQuery(items);
    }
    return validURL(*url);
}

QString AskAIEndpoint::modelsPath() { return kModelsPath; }

QCoro::Task<QList<ModelDTO>> AskAIEndpoint::remoteModels(std::chrono::milliseconds deadline) const
{
    const std::optional<QUrl> url = httpURL(kModelsPath);
    if (!url)
        throw VORNClientError::invalidURL();
    // An overall deadline: an exchange's own limit counts only time without
    // data, so a server that trickles its answer would hold the caller for minutes.
    const QDeadlineTimer overall(deadline);
    QNetworkRequest request = ModelAPISession::request(*url, apiKey);
    for (int redirects = 0;; ++redirects) {
        auto asking = answerTo(request, overall);
        const Answer answer = co_await asking;
        if (!ModelAPISession::isRedirect(answer.status))
            co_return modelsOf(answer, apiKey.has_value());
        const QUrl target = ModelAPISession::redirectTarget(request, answer.location);
        // Asked before the request is reused, since setUrl() below changes only the address and
        // the headers go along to the target.
        if (!ModelAPISession::mayFollow(request, target))
            throw ModelAPISession::redirectRefusal(request, target);
        // Compared before the counter rises, so exactly the permitted number is followed: with a
        // limit of 3, the fourth redirect throws.
        if (redirects == ModelAPISession::maxRedirects)
            throw ModelAPISession::tooManyRedirects(target);
        request.setUrl(target);
    }
}
