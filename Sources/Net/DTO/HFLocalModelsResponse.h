/*
 * Wraps the list of models found in the model folders.
 */
#pragma once

#include "Net/DTO/HFLocalModelDTO.h"

#include <QList>

struct HFLocalModelsResponse {
    QList<HFLocalModelDTO> models;
    VORN_RECORD(HFLocalModelsResponse, models)
};
