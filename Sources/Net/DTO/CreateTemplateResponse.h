#pragma once

#include "Net/DTO/ProfileDTO.h"

// The global template just created.
struct CreateTemplateResponse {
    ProfileDTO template;
    VORN_RECORD(CreateTemplateResponse, template)
};
