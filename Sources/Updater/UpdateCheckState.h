#pragma once

#include "Updater/AvailableUpdate.h"

#include <QDateTime>

#include <optional>

// Where the update controller stands: idle (since its last check, if any),
// checking, downloading (a percentage), or holding an update that is available
// (not downloaded) or ready (downloaded and staged). An idle state after a
// check that failed says so; its `lastCheck` is then the last check that
// succeeded.
struct UpdateCheckState {
    enum class Kind { idle, checking, downloading, available, ready };

    Kind kind = Kind::idle;
    std::optional<QDateTime> lastCheck;
    int percent = 0;
    std::optional<AvailableUpdate> update;
    bool checkFailed = false;
    QString failureReason = {};  // why the failed check failed, even when nobody asked for it

    static UpdateCheckState idle(std::optional<QDateTime> lastCheck = std::nullopt) { return {Kind::idle, lastCheck, 0, {}}; }
    static UpdateCheckState failedCheck(std::optional<QDateTime> lastSuccessfulCheck, const QString& reason = {})
    {
        return {Kind::idle, lastSuccessfulCheck, 0, {}, true, reason};
    }
    static UpdateCheckState checking() { return {Kind::checking, {}, 0, {}}; }
    static UpdateCheckState downloading(int percent) { return {Kind::downloading, {}, percent, {}}; }
    static UpdateCheckState available(const AvailableUpdate& update) { return {Kind::available, {}, 0, update}; }
    static UpdateCheckState ready(const AvailableUpdate& update) { return {Kind::ready, {}, 0, update}; }

    // Ready, holding exactly this version.
    bool isReady(const QString& version) const { return kind == Kind::ready && update && update->version == version; }
    // Available or ready with exactly this version: an install request for it does something.
    bool canInstall(const QString& version) const
    {
        return (kind == Kind::ready || kind == Kind::available) && update && update->version == version;
    }

    bool operator==(const UpdateCheckState&) const = default;
};
