#pragma once

#include "Net/DTO/ModelDTO.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// The server Ask AI and Talk AI talk to: the one on this machine, or a
// remote one the user typed. Builds the addresses of its paths (IPv6 hosts in
// brackets, a zone's "%" written "%25") and lists a remote server's models.
struct AskAIEndpoint {
    QString scheme;  // "http" or "https"
    QString host;    // never in brackets
    qint64 port = 0;
    std::optional<QString> apiKey;  // sent as a bearer token
    bool isRemote = false;

    bool operator==(const AskAIEndpoint&) const = default;

    // A typed address ("192.168.1.20", "https://host", "http://[::1]:8080/");
    // nothing when it is not usable (another scheme, a path, no host).
    static std::optional<AskAIEndpoint> fromRemoteAddress(const QString& address,
                                                           const std::optional<QString>& apiKey);

    std::optional<QUrl> httpURL(const QString& path) const;
    // Where `remoteModels` asks.
    std::optional<QUrl> modelsURL() const { return httpURL(modelsPath()); }
    static QString modelsPath();
    std::optional<QUrl> webSocketURL(const QString& path, const QList<QPair<QString, QString>>& query) const;

    static constexpr std::chrono::milliseconds modelsDeadline{15000};

    // GET /v1/models/status, whole within `deadline`. Throws VORNClientError
    // (invalidURL, invalidResponse: an answer that is not HTTP,
    // unauthenticated: a 401 without a key, http), a VORNTransportError (a
    // time-out past the deadline) or a DecodingError.
    QCoro::Task<QList<ModelDTO>> remoteModels(std::chrono::milliseconds deadline = modelsDeadline) const;
};
