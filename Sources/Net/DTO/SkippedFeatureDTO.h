/*
 * Pairs a feature that was skipped with the reason, as text.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct SkippedFeatureDTO {
    QString feature;
    QString reason;

    VORN_RECORD(SkippedFeatureDTO, feature, reason)
};
