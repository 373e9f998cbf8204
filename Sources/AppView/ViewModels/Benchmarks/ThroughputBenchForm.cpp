/*
 * Checks the throughput form and turns it into a start request, and names the features that the
 * chosen model's settings switch on. An external endpoint changes both paths: startRequest() then
 * takes the model from the typed fields, and pendingFeatureFlags() reports nothing. An empty
 * optional from startRequest() means the form cannot be started as it stands.
 */
#include "AppView/ViewModels/Benchmarks/ThroughputBenchForm.h"

#include "Shared/DecimalText.h"
#include "Shared/Localized.h"

#include <algorithm>
#include <cmath>

namespace {

QList<qint64> ascending(const QSet<qint64>& values)
{
    // A QSet has no fixed order; sorting makes equal selections give equal requests, with sizes
    // ascending.
    QList<qint64> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QString kvCacheLabel(const ModelSettingsDTO& settings)
{
    // An unset scheme, like any value other than the two affine ones, is labelled as TurboQuant.
    const QString scheme = settings.turboquantKvScheme.value_or(QStringLiteral("turboquant"));
    QString label = scheme == QLatin1String("affine4")   ? QStringLiteral("Affine4 KV")
                    : scheme == QLatin1String("affine8") ? QStringLiteral("Affine8 KV")
                                                         : QStringLiteral("TurboQuant KV");
    if (const auto bits = settings.turboquantKvBits) {
        // The limit lies just below 2^63 (about 9.223e18), which keeps the cast to qint64 defined.
        // 4.0 reads "4-bit" and 3.5 reads "3.5-bit".
        const bool whole = std::isfinite(*bits) && *bits == std::trunc(*bits) && std::fabs(*bits) < 9.2e18;
        label += u' ' + (whole ? QString::number(qint64(*bits)) : QString::asprintf("%g", *bits))
            + QStringLiteral("-bit");
    }
    return label;
}

}

std::optional<BenchStartRequest> ThroughputBenchForm::startRequest() const
{
    // Trimmed before the checks, so a field holding only spaces counts as empty. The API key is
    // passed on exactly as typed.
    const QString baseUrl = externalBaseUrl.trimmed();
    const QString model = externalModel.trimmed();
    if (promptLengths.isEmpty() || batchSizes.isEmpty())
        return std::nullopt;
    // The length is held as text; text that yields no integer, or one that is not above 0, blocks
    // the start.
    const std::optional<qint64> generation = DecimalText::toInt64(genLength);
    if (!generation || *generation <= 0)
        return std::nullopt;
    // The conditional binds more loosely than ||, so external mode needs both the address and the
    // model, while local mode needs only a selected model.
    if (externalEnabled ? baseUrl.isEmpty() || model.isEmpty() : selectedModelId.isEmpty())
        return std::nullopt;
    BenchStartRequest request;
    request.modelId = externalEnabled ? model : selectedModelId;
    request.contextProfile = contextProfile;
    request.warmupMode = warmupMode;
    request.alignPromptToAne = alignPromptToAne;
    request.promptLengths = ascending(promptLengths);
    request.generationLength = *generation;
    request.batchSizes = ascending(batchSizes);
    // The engine choice is dropped for an external endpoint even if its box is still ticked.
    request.forceLmEngine = forceLmEngine && !externalEnabled;
    if (externalEnabled)
        request.external = BenchExternalEndpoint{baseUrl, externalApiKey, model};
    return request;
}

QStringList ThroughputBenchForm::pendingFeatureFlags(const QList<ModelDTO>& models) const
{
    // The settings read below belong to listed models, so they say nothing about an external one.
    if (externalEnabled)
        return {};
    const auto model = std::find_if(models.begin(), models.end(),
                                    [&](const ModelDTO& m) { return m.id == selectedModelId; });
    // The selected id may no longer be in the list, or its entry may carry no settings; either way
    // there are no flags to show.
    if (model == models.end() || !model->settings)
        return {};
    const ModelSettingsDTO& settings = *model->settings;
    QStringList flags;
    if (settings.dflashEnabled.value_or(false))
        flags << QStringLiteral("DFlash");
    if (settings.specprefillEnabled.value_or(false))
        flags << QStringLiteral("SpecPrefill");
    if (settings.turboquantKvEnabled.value_or(false))
        flags << kvCacheLabel(settings);
    if (settings.mtpEnabled.value_or(false))
        flags << QStringLiteral("Trellin MTP");
    if (settings.vlmMtpEnabled.value_or(false))
        flags << QStringLiteral("VLM MTP");
    return flags;
}

QString contextProfileLabel(BenchmarkContextProfile profile)
{
    // There is no default branch, so a compiler can warn when a new profile lacks a label; a value
    // outside the enumerators gives an empty string.
    switch (profile) {
    case BenchmarkContextProfile::codePython:
        return localized("bench.throughput.context.code_python", "Code (Python)",
                         "Python code context profile for the throughput benchmark");
    case BenchmarkContextProfile::codeMixed:
        return localized("bench.throughput.context.code_mixed", "Code (Mixed)",
                         "Mixed-language code context profile for the throughput benchmark");
    case BenchmarkContextProfile::novelKorean:
        return localized("bench.throughput.context.novel_ko", "Novel (Korean)",
                         "Korean novel context profile for the throughput benchmark");
    case BenchmarkContextProfile::novelEnglish:
        return localized("bench.throughput.context.novel_en", "Novel (English)",
                         "English novel context profile for the throughput benchmark");
    case BenchmarkContextProfile::novelJapanese:
        return localized("bench.throughput.context.novel_ja", "Novel (Japanese)",
                         "Japanese novel context profile for the throughput benchmark");
    }
    return QString();
}
