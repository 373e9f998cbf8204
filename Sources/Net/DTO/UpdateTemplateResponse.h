#pragma once

#include "Net/DTO/ProfileDTO.h"

// The global template after the change.
struct UpdateTemplateResponse {
    ProfileDTO template_; // "template" is a C++ keyword
    VORN_RECORD(UpdateTemplateResponse, template_)
    VORN_RECORD_KEYS({"template_", "template"})
};
