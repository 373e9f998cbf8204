#pragma once

#include "Net/DTO/ProfileDTO.h"

// The global template after the change.
struct UpdateTemplateResponse {
    ProfileDTO template;
    VORN_RECORD(UpdateTemplateResponse, template)
};
