/*
 * Describes one device, of which only the id, name and online flag are plain fields; the rest may
 * be absent.
 */
#pragma once

#include "Net/DTO/PrefillHelperDeviceLending.h"
#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct PrefillHelperDevice {
    using Lending = PrefillHelperDeviceLending;

    QString nodeId;
    QString name;
    std::optional<QString> chip;
    std::optional<double> ramGb;
    bool online = false;
    std::optional<QString> reason;
    std::optional<QString> link;
    std::optional<QString> version;
    /* An unset value is neither true nor false, so test for presence before reading the flag. */
    std::optional<bool> versionOk;
    std::optional<qint64> layersFit;
    std::optional<bool> onBattery;
    std::optional<PrefillHelperDeviceLending> lending;

    VORN_RECORD(PrefillHelperDevice, nodeId, name, chip, ramGb, online, reason, link, version, versionOk,
                layersFit, onBattery, lending)
};
