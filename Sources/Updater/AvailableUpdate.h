#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// An update offered to the user, identified by its version.
struct AvailableUpdate {
    QString version;
    // The disk image's size as display text; absent when unknown.
    std::optional<QString> sizeText;
    // The release's body: Markdown that may embed HTML; empty when there is none.
    QString notes;
    QUrl htmlURL;
    std::optional<QUrl> dmgURL;
    // The archive's size in bytes as the feed announced it; a larger download is refused.
    qint64 dmgBytes = 0;

    bool operator==(const AvailableUpdate&) const = default;
};
