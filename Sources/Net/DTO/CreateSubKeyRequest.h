/*
 * Carries the key text and name for creating a sub key, both plain fields.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct CreateSubKeyRequest {
    QString key;
    QString name;

    VORN_RECORD(CreateSubKeyRequest, key, name)
};
