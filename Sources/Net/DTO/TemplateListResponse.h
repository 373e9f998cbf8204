/*
 * Wraps the templates, which share the ProfileDTO record with model profiles.
 */
#pragma once

#include "Net/DTO/ProfileDTO.h"

// The global templates.
struct TemplateListResponse {
    QList<ProfileDTO> templates;
    VORN_RECORD(TemplateListResponse, templates)
};
