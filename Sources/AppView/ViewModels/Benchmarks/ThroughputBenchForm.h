#pragma once

#include "Net/DTO/BenchStartRequest.h"
#include "Net/DTO/BenchmarkContextProfile.h"
#include "Net/DTO/BenchmarkWarmupMode.h"
#include "Net/DTO/ModelDTO.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the user fills in to measure throughput: a local model or an outside
// OpenAI-compatible endpoint, the prompt corpus, the warm-up, the prompt and
// generation lengths, the batch sizes and the engine. Held in memory only.
struct ThroughputBenchForm {
    QString selectedModelId;
    BenchmarkContextProfile contextProfile = BenchmarkContextProfile::codePython;
    BenchmarkWarmupMode warmupMode = BenchmarkWarmupMode::quick;
    bool alignPromptToAne = false;
    QSet<qint64> promptLengths{1024, 4096};
    QString genLength = QStringLiteral("128");  // as typed
    QSet<qint64> batchSizes{2, 4};
    bool forceLmEngine = false;
    bool externalEnabled = false;
    QString externalBaseUrl;
    QString externalApiKey;  // the user's own, sent exactly as typed
    QString externalModel;

    bool operator==(const ThroughputBenchForm&) const = default;

    // The run the form describes, or nothing while it is incomplete.
    std::optional<BenchStartRequest> startRequest() const;
    // The acceleration features on in the chosen model's settings, which the
    // community results site tags the run with.
    QStringList pendingFeatureFlags(const QList<ModelDTO>& models) const;
};

// The label of a prompt corpus in pickers and in the run header.
QString contextProfileLabel(BenchmarkContextProfile profile);
