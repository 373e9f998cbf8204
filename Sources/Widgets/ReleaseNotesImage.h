#pragma once

#include <QString>
#include <QUrl>

// One image of an image paragraph in release notes: its decoded source address
// (possibly relative) and alternative text.
struct ReleaseNotesImage {
    QUrl url;
    QString alt;

    QString id() const { return url.toString(QUrl::FullyEncoded) + QLatin1Char(':') + alt; }
    bool operator==(const ReleaseNotesImage&) const = default;
};
