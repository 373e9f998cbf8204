#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One entry of the release feed.
struct GitHubRelease {
    struct Asset {
        QString name;
        QUrl browserDownloadURL;
        qint64 size = 0;

        bool operator==(const Asset&) const = default;
    };

    QString tagName;
    std::optional<QString> name;
    std::optional<QString> body;
    QUrl htmlURL;
    bool prerelease = false;
    bool draft = false;
    QList<Asset> assets;

    bool operator==(const GitHubRelease&) const = default;

    // The feed's JSON array, strictly: a missing required key, a value of the
    // wrong type or an unusable URL fails the whole payload. Throws
    // ReleasesError::decode with the reason.
    static QList<GitHubRelease> decodeList(const QByteArray& json);
};
