/*
 * Groups two candidate lists, byPp and byTg, with an optional model name, context length and
 * search link. The lists are plain, so no candidates means an empty list.
 */
#pragma once

#include "Net/DTO/OptimalCandidateDTO.h"
#include "Net/RecordCoder.h"

#include <QList>
#include <QString>

#include <optional>

struct OptimalCandidatesDTO {
    bool found = false;
    std::optional<QString> modelName;
    std::optional<qint64> contextLength;
    QList<OptimalCandidateDTO> byPp;
    QList<OptimalCandidateDTO> byTg;
    std::optional<QString> searchUrl;

    VORN_RECORD(OptimalCandidatesDTO, found, modelName, contextLength, byPp, byTg, searchUrl)
};
