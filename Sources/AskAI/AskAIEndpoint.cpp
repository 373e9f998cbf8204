#include "AskAI/AskAIEndpoint.h"

#include "AskAI/ModelAPISession.h"
#include "Config/AppConfig.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/RecordCoder.h"
#include "Net/VORNClientError.h"
#include "Net/VORNTransportError.h"
#include "Shared/Utf8Text.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QUrlQuery>

namespace {

const QString kModelsPath = QStringLiteral("/v1/models/status");

QString withoutOuterBrackets(QString host)
{
    while (host.startsWith(QLatin1Char('[')) || host.startsWith(QLatin1Char(']')))
        host.remove(0, 1);
    while (host.endsWith(QLatin1Char('[')) || host.endsWith(QLatin1Char(']')))
        host.chop(1);
    return host;
}

std::optional<QString> usableKey(const std::optional<QString>& key)
{
    const QString trimmed = key.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QString normalizedPath(const QString& path)
{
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
    const ModelAPISession::Reply reply(ModelAPISession::shared().get(ModelAPISession::request(*url, apiKey)));
    // An overall deadline: a transfer time-out counts only time without data,
    // so a server that trickles its answer would hold the caller for minutes.
    // Letting go of the reply aborts it.
    auto finished = qCoro(reply.get()).waitForFinished(deadline);
    if (!co_await finished)
        throw VORNTransportError(QNetworkReply::TimeoutError, QString());

    if (ModelAPISession::isTransportFailure(reply->error()))
        throw VORNTransportError(reply->error(), ModelAPISession::failureText(*reply));
    const bool protocolFailed = reply->error() == QNetworkReply::ProtocolFailure
                                || reply->error() == QNetworkReply::ProtocolUnknownError;
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (protocolFailed || !statusAttribute.isValid())
        throw VORNClientError::invalidResponse();
    const int status = statusAttribute.toInt();
    const QByteArray body = reply->readAll();
    if (status == 401 && !apiKey)
        throw VORNClientError::unauthenticated();
    if (status < 200 || status > 299)
        throw VORNClientError::http(status, Utf8Text::decode(body));
    co_return RecordCoder::decode<ListModelsResponse>(body).models;
}
