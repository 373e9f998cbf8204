/*
 * Holds the integrations section: models for coding tools, file conversion by markitdown, web
 * search and the Brumo engine's options. Each field is optional on its own, so a server that lacks
 * one integration can leave out just its fields. The record checks no ranges and no relations
 * between fields.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct GlobalSettingsIntegrationsSettings {
    /* This and the other tool models drop the "integrations" prefix their counterparts carry in
       GlobalSettingsPatch. */
    std::optional<QString> codexModel;
    std::optional<QString> opencodeModel;
    std::optional<QString> openclawModel;
    std::optional<QString> piModel;
    std::optional<QString> vibeModel;
    std::optional<QString> openclawToolsProfile;
    std::optional<QString> hermesModel;
    std::optional<QString> copilotModel;
    std::optional<QString> dshModel;
    std::optional<bool> markitdownEnabled;
    std::optional<bool> markitdownExposeModel;
    std::optional<qint64> markitdownMaxFileSizeMb;
    std::optional<qint64> markitdownMaxFilesPerRequest;
    std::optional<QString> markitdownPdfProcessingEngine;
    std::optional<QString> webSearchProvider;
    /* Kept as text, whereas the auth section reports its main API key only as a flag. */
    std::optional<QString> webSearchBraveApiKey;
    std::optional<QString> webSearchSearxngUrl;
    std::optional<QString> webSearchDdgsBackends;
    std::optional<qint64> webSearchMaxResults;
    std::optional<QString> webSearchContentMode;
    /* Independent of webSearchContentMaxChars here: either one may be present without the other. */
    std::optional<bool> webSearchContentTruncate;
    std::optional<qint64> webSearchContentMaxChars;
    std::optional<QString> brumoPath;
    std::optional<QString> brumoKvFormat;
    std::optional<QString> brumoActivations;
    /* Read as a double, so a fraction such as 1.5 fits; GlobalSettingsPatch uses PatchOptionalInt
       for its counterpart. */
    std::optional<double> brumoMaxMemoryGb;
    std::optional<double> brumoSsdCacheGb;
    std::optional<bool> brumoAnePrefill;
    std::optional<qint64> brumoMaxConcurrentRequests;

    VORN_RECORD(GlobalSettingsIntegrationsSettings, codexModel, opencodeModel, openclawModel, piModel,
                vibeModel, openclawToolsProfile, hermesModel, copilotModel, dshModel, markitdownEnabled,
                markitdownExposeModel, markitdownMaxFileSizeMb, markitdownMaxFilesPerRequest,
                markitdownPdfProcessingEngine, webSearchProvider, webSearchBraveApiKey, webSearchSearxngUrl,
                webSearchDdgsBackends, webSearchMaxResults, webSearchContentMode, webSearchContentTruncate,
                webSearchContentMaxChars, brumoPath, brumoKvFormat, brumoActivations, brumoMaxMemoryGb,
                brumoSsdCacheGb, brumoAnePrefill, brumoMaxConcurrentRequests)
};
