#include "Net/VORNClient.h"

#include "Net/CachingCookieJar.h"
#include "Net/HttpResponseParser.h"
#include "Net/ReplyAbort.h"
#include "Net/VORNClientError.h"
#include "Net/VORNTransportError.h"
#include "Server/PortListenerTrust.h"
#include "Shared/Utf8Text.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QStringList>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

namespace {

constexpr double kDefaultTimeoutSeconds = 60;
constexpr int kSessionTimeoutMs = 15000;
// The longest any admin exchange may take as a whole, however steadily it progresses.
constexpr double kWholeReplySeconds = 120;
const QString kLoginPath = QStringLiteral("/admin/api/login");
const QByteArray kJson = QByteArrayLiteral("application/json");

// Connection and proxy failures; the codes from 200 up mirror a reply's status.
constexpr const char* kTooLarge = "vornTooLarge";

// A reply is read to at most the limit the tray's own parser keeps to: one
// past it is aborted as it arrives, so no reply of any size is ever held whole.
void refuseBeyondLimit(QNetworkReply& reply)
{
    QObject::connect(&reply, &QNetworkReply::downloadProgress, &reply, [&reply](qint64 received, qint64 total) {
        if ((received > HttpResponseParser::kMaxBodyBytes || total > HttpResponseParser::kMaxBodyBytes)
            && !reply.property(kTooLarge).toBool()) {
            reply.setProperty(kTooLarge, true);
            abortReply(reply);
        }
    });
}

bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// Identifiers are inserted by AdminAPI as encoded segments; a segment that is
// empty, "." or ".." would address another resource than the caller meant.
bool hasSafeSegments(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded.isEmpty() || decoded == QLatin1String(".") || decoded == QLatin1String(".."))
            return false;
    }
    return true;
}

// Every character outside the unreserved set is encoded, "+", "&" and "="
// included, so a Python server reads each name and value back unchanged.
QString encodedQuery(const QList<QPair<QString, QString>>& query)
{
    QStringList items;
    for (const auto& [name, value] : query)
        items.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value)));
    return items.join(QLatin1Char('&'));
}

} // namespace

void VORNClient::raiseIfRefused(const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    const QJsonValue success = object.value(QStringLiteral("success"));
    if (!success.isBool() || success.toBool())
        return;
    for (const char* key : {"message", "detail", "error"}) {
        const QJsonValue message = object.value(QLatin1String(key));
        if (message.isString())
            throw VORNClientError::rejected(message.toString());
    }
    throw VORNClientError::rejected(std::nullopt);
}

VORNClient::VORNClient(QString host, qint64 port, std::optional<QString> apiKey, QNetworkAccessManager* session)
    : m_host(std::move(host))
    , m_port(port)
    , m_apiKey(std::move(apiKey))
{
    if (!session) {
        m_ownSession = std::make_unique<QNetworkAccessManager>();
        m_ownSession->setCookieJar(new CachingCookieJar(m_ownSession.get()));
        m_ownSession->setTransferTimeout(kSessionTimeoutMs);
        session = m_ownSession.get();
    }
    m_session = session;
}

VORNClient::~VORNClient() = default;

QUrl VORNClient::url(const QString& path, const Query& query) const
{
    if (!hasSafeSegments(path) || m_port < 0 || m_port > 65535)
        throw VORNClientError::invalidURL();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_host);
    url.setPort(int(m_port));
    url.setPath(path, QUrl::TolerantMode);
    if (!query.isEmpty())
        url.setQuery(encodedQuery(query), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw VORNClientError::invalidURL();
    return url;
}

int VORNClient::timeoutMs(std::optional<double> seconds) const
{
    return int(seconds.value_or(kDefaultTimeoutSeconds) * 1000 * m_timeoutScale);
}

QCoro::Task<VORNClient::Finished> VORNClient::perform(const QNetworkRequest& request, const QByteArray& method,
                                                     const std::optional<QByteArray>& body)
{
    // The coroutine resumes inside the reply's finished signal: delete it later, not here.
    const QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(
        body ? m_session->sendCustomRequest(request, method, *body) : m_session->sendCustomRequest(request, method));
    refuseBeyondLimit(*reply);
    // The transfer time-out counts only time without progress: a reply that
    // drips without end would never end without a deadline for the whole.
    auto finishing = qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(timeoutMs(kWholeReplySeconds)));
    if (!co_await std::move(finishing)) {
        abortReply(*reply);
        throw VORNTransportError(QNetworkReply::TimeoutError, QString());
    }
    if (reply->property(kTooLarge).toBool())
        throw VORNClientError::tooLarge(HttpResponseParser::kMaxBodyBytes);
    // Checked before the status: a time-out or a dropped connection after the
    // headers leaves a status but only part of the body.
    if (isTransportFailure(reply->error()))
        throw VORNTransportError(reply->error(), reply->errorString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        co_return Finished{status.toInt(), reply->readAll()};
    if (reply->error() != QNetworkReply::NoError)
        throw VORNTransportError(reply->error(), reply->errorString());
    throw VORNClientError::invalidResponse();
}

QCoro::Task<QJsonValue> VORNClient::send(Exchange exchange, bool isRetry)
{
    auto sending = sendForBody(std::move(exchange), isRetry);
    const QByteArray body = co_await std::move(sending);
    // A large body (a log tail of megabytes) takes the main thread tens of
    // milliseconds to parse: a worker parses it, so the UI keeps answering.
    constexpr qsizetype parsedAsideFrom = 256 * 1024;
    if (body.size() < parsedAsideFrom)
        co_return RecordCoder::parse(body);
    auto parsing = QtConcurrent::run([body]() -> std::pair<QJsonValue, std::exception_ptr> {
        try {
            return {RecordCoder::parse(body), nullptr};
        } catch (...) {
            return {QJsonValue(), std::current_exception()};
        }
    });
    const auto [value, error] = co_await parsing;
    if (error)
        std::rethrow_exception(error);
    co_return value;
}

QCoro::Task<QByteArray> VORNClient::sendForBody(Exchange exchange, bool isRetry)
{
    // Bodies carry keys and tokens: the port's listener is looked at again
    // first if nobody held it at the last look.
    if (exchange.body)
        PortListenerTrust::refresh(m_port);
    if (PortListenerTrust::isHeldByOtherUser(m_port))
        throw VORNClientError::otherUsersPort(m_port);
    QNetworkRequest request(url(exchange.path, exchange.query));
    request.setTransferTimeout(timeoutMs(exchange.timeoutSeconds));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Accept", kJson);
    if (exchange.body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, kJson);

    auto performing = perform(request, exchange.method, exchange.body);
    const Finished reply = co_await std::move(performing);
    if (reply.status == 401 && !isRetry) {
        const QString key = m_apiKey.value_or(QString());
        if (key.isEmpty())
            throw VORNClientError::unauthenticated();
        PortListenerTrust::refresh(m_port);  // someone answered
        if (!PortListenerTrust::mayReceiveKey(m_port))
            throw VORNClientError::otherUsersPort(m_port);
        auto loggingIn = login(key);
        co_await std::move(loggingIn);
        auto repeating = sendForBody(std::move(exchange), true);
        co_return co_await std::move(repeating);
    }
    if (!isSuccess(reply.status))
        throw VORNClientError::http(reply.status, Utf8Text::decode(reply.body));
    co_return reply.body;
}

QCoro::Task<> VORNClient::login(QString apiKey)
{
    QNetworkRequest request(url(kLoginPath, {}));
    request.setTransferTimeout(timeoutMs(std::nullopt));
    request.setHeader(QNetworkRequest::ContentTypeHeader, kJson);
    const LoginReq credentials{std::move(apiKey), true};
    const std::optional<QByteArray> body = RecordCoder::encode(credentials);
    const QByteArray method = QByteArrayLiteral("POST");

    auto performing = perform(request, method, body);
    const Finished reply = co_await std::move(performing);
    if (!isSuccess(reply.status))
        throw VORNClientError::http(reply.status, Utf8Text::decode(reply.body));
}
