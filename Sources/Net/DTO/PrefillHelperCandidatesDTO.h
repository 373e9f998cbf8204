/*
 * Pairs a version text with the list of devices, each one a nested PrefillHelperDevice record.
 */
#pragma once

#include "Net/DTO/PrefillHelperDevice.h"
#include "Net/RecordCoder.h"

#include <QList>
#include <QString>

struct PrefillHelperCandidatesDTO {
    using Device = PrefillHelperDevice;

    QString version;
    QList<PrefillHelperDevice> devices;

    VORN_RECORD(PrefillHelperCandidatesDTO, version, devices)
};
