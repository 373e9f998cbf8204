/*
 * Describes one benchmark candidate; only its benchmark identifier is a plain member.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct OptimalCandidateDTO {
    QString benchmarkId;
    std::optional<QString> benchmarkUrl;
    /* An empty optional orders below any number, so check for presence before ranking by ppTps or
       tgTps. */
    std::optional<double> ppTps;
    std::optional<double> tgTps;
    std::optional<QString> quantization;
    std::optional<QString> vornVersion;
    std::optional<QString> createdAt;
    std::optional<QString> contextProfile;
    std::optional<qint64> memoryGb;

    VORN_RECORD(OptimalCandidateDTO, benchmarkId, benchmarkUrl, ppTps, tgTps, quantization, vornVersion,
                createdAt, contextProfile, memoryGb)
};
