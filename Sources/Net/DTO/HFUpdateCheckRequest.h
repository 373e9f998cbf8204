#pragma once

#include "Net/RecordFields.h"

#include <QList>
#include <QString>

// Body of asking which downloaded repositories changed on the hub.
struct HFUpdateCheckRequest {
    QList<QString> repoIds;
    QString hfToken;
    VORN_RECORD(HFUpdateCheckRequest, repoIds, hfToken)
};
