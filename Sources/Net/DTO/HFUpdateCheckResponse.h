#pragma once

#include "Net/DTO/HFModelUpdateDTO.h"

#include <QList>
#include <QMap>
#include <QString>

// Repositories that changed on the hub, keyed by repository identifier as sent.
struct HFUpdateCheckResponse {
    QMap<QString, HFModelUpdateDTO> updates;
    qint64 checked = 0;
    QList<QString> failed;
    VORN_RECORD(HFUpdateCheckResponse, updates, checked, failed)
};
