/*
 * Holds one sub key with its name and creation time as text.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct SubKeyDTO {
    QString key;
    QString name;
    QString createdAt;

    VORN_RECORD(SubKeyDTO, key, name, createdAt)
};
