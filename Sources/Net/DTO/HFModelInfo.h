/*
 * Describes a hub model as shown in lists, with raw figures beside their display texts.
 */
#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// One hub model of a search result or a recommended list.
struct HFModelInfo {
    QString repoId;
    std::optional<QString> name;
    std::optional<qint64> downloads;
    std::optional<qint64> likes;
    std::optional<double> trendingScore;
    // Raw number and formatted text are separate optionals, so one can be present without the
    // other.
    std::optional<qint64> size;
    std::optional<QString> sizeFormatted;
    std::optional<qint64> params;
    std::optional<QString> paramsFormatted;
    std::optional<QString> architecture;

    // Returns a reference into this record, valid only while the record lives.
    const QString& id() const { return repoId; }

    VORN_RECORD(HFModelInfo, repoId, name, downloads, likes, trendingScore, size, sizeFormatted, params,
                paramsFormatted, architecture)
};
