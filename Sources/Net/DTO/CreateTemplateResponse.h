#pragma once

#include "Net/DTO/ProfileDTO.h"

// The global template just created.
struct CreateTemplateResponse {
    ProfileDTO template_; // "template" is a C++ keyword
    VORN_RECORD(CreateTemplateResponse, template_)
    VORN_RECORD_KEYS({"template_", "template"})
};
