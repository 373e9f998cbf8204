#pragma once

#include "Updater/UpdateChannel.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The update controller's preferences, kept in "update-prefs.json" in the
// application-data folder. Reading is lenient and silent: a missing, unreadable
// or malformed file gives the defaults and is replaced by the next write.
struct UpdatePrefs {
    UpdateChannel channel = UpdateChannel::stable;
    bool autoCheck = true;
    bool autoNotify = false;
    bool backgroundDownload = true;
    std::optional<QString> deferredPromptVersion {};

    bool operator==(const UpdatePrefs&) const = default;

    // The file's location in the application-data folder.
    static QString defaultPath();

    // The preferences in `json`; the defaults when it is not a readable record.
    static UpdatePrefs decode(const QByteArray& json);
    static UpdatePrefs read(const QString& path);

    // Compact JSON with the keys in a fixed order; the legacy "autoDownload" is never written.
    QByteArray encoded() const;
    // Replaces the file atomically; a failure leaves the previous file and is ignored.
    void write(const QString& path) const;
};
