/*
 * Carries the listed models, each with its settings nested inside.
 */
#pragma once

#include "Net/DTO/ModelDTO.h"
#include "Net/RecordCoder.h"

#include <QList>

struct ListModelsResponse {
    QList<ModelDTO> models;

    VORN_RECORD(ListModelsResponse, models)
};
