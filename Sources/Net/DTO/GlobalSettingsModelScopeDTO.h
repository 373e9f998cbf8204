/*
 * Holds the ModelScope section, whose only field is a required endpoint.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct GlobalSettingsModelScopeDTO {
    QString endpoint;

    VORN_RECORD(GlobalSettingsModelScopeDTO, endpoint)
};
