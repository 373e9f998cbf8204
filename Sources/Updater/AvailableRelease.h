#pragma once

#include "Updater/AvailableUpdate.h"

#include <QString>
#include <QUrl>

#include <optional>

// The release checker's answer: the newest suitable release and the archive
// chosen for this computer (none when no archive fits).
struct AvailableRelease {
    QString version;
    QString notes;
    QUrl htmlURL;
    std::optional<QUrl> archiveURL;
    std::optional<qint64> archiveSize;  // present exactly when archiveURL is
    // Why the archive the release names is not taken, when it names one.
    std::optional<QString> archiveRefusal;

    bool operator==(const AvailableRelease&) const = default;

    // The offer shown to the user: the archive's size as a decimal file size in the user's locale.
    AvailableUpdate offer() const;
};
