#pragma once

#include "Net/RecordFields.h"

#include <QString>
#include <QUrl>

#include <optional>

// Outcome of the community upload of one accuracy result; the submission id travels as "id".
struct AccuracyUploadDTO {
    std::optional<QString> submissionId;
    std::optional<QString> url;
    std::optional<bool> duplicate;
    std::optional<QString> error;
    std::optional<QString> skipped; // present, even empty: not uploaded

    enum class Outcome { none, skipped, failed, uploaded, alreadyPresent };
    // Skipped wins over an error, an error over a leaderboard address.
    Outcome outcome() const;
    // The leaderboard address to open: absolute http or https only.
    std::optional<QUrl> openableUrl() const;
    VORN_RECORD(AccuracyUploadDTO, submissionId, url, duplicate, error, skipped)
    VORN_RECORD_KEYS({"submissionId", "id"})
};
