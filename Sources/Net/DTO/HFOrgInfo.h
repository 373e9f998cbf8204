#pragma once

#include "Net/RecordFields.h"

#include <QString>

// An organisation of the hub account: another namespace an upload may target.
struct HFOrgInfo {
    QString name;
    const QString& id() const { return name; }
    VORN_RECORD(HFOrgInfo, name)
};
