#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// The leaderboard submission of one result; the submission id travels as "id".
struct BenchUploadResultDTO {
    qint64 contextLength = 0;
    std::optional<QString> submissionId;
    std::optional<QString> url;
    std::optional<bool> duplicate;
    std::optional<QString> error;

    qint64 id() const { return contextLength; }

    VORN_RECORD(BenchUploadResultDTO, contextLength, submissionId, url, duplicate, error)
    VORN_RECORD_KEYS({"submissionId", "id"})
};
