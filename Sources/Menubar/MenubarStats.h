#pragma once

#include "Net/RecordCoder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One reply of the server's statistics endpoints as the tray reads it: the
// public status (this server session), the live activity and the all-time
// counters. Each reply fills the fields it has. The keys are the server's own,
// matched exactly; a value of the wrong kind, or an integer field holding a
// number that is not a whole 64-bit integer, fails the whole reply.
struct MenubarStats {
    struct PrefillProgress {
        std::optional<qint64> processed;
        std::optional<qint64> total;
        std::optional<double> speed;
        std::optional<double> eta;
        std::optional<QString> detail;

        VORN_RECORD(PrefillProgress, processed, total, speed, eta, detail)
        VORN_RECORD_KEYS({"processed", "processed"}, {"total", "total"}, {"speed", "speed"}, {"eta", "eta"},
                         {"detail", "detail"})
    };

    struct GenerationProgress {
        std::optional<qint64> generatedTokens;
        std::optional<double> tokensPerSecond;
        std::optional<double> elapsedSeconds;

        VORN_RECORD(GenerationProgress, generatedTokens, tokensPerSecond, elapsedSeconds)
        VORN_RECORD_KEYS({"generatedTokens", "generated_tokens"}, {"tokensPerSecond", "tokens_per_second"},
                         {"elapsedSeconds", "elapsed_seconds"})
    };

    struct NonStreamingActivity {
        std::optional<QString> kind;
        std::optional<QString> detail;
        std::optional<double> elapsedSeconds;

        VORN_RECORD(NonStreamingActivity, kind, detail, elapsedSeconds)
        VORN_RECORD_KEYS({"kind", "kind"}, {"detail", "detail"}, {"elapsedSeconds", "elapsed_seconds"})
    };

    struct ActiveModel {
        QString id;
        std::optional<QList<PrefillProgress>> prefilling;
        std::optional<QList<GenerationProgress>> generating;
        std::optional<QList<NonStreamingActivity>> activities;

        VORN_RECORD(ActiveModel, id, prefilling, generating, activities)
        VORN_RECORD_KEYS({"id", "id"}, {"prefilling", "prefilling"}, {"generating", "generating"},
                         {"activities", "activities"})
    };

    struct ActiveModels {
        QList<ActiveModel> models;
        std::optional<qint64> totalWaitingRequests;

        VORN_RECORD(ActiveModels, models, totalWaitingRequests)
        VORN_RECORD_KEYS({"models", "models"}, {"totalWaitingRequests", "total_waiting_requests"})
    };

    // The two lines of the Live Activity block: what the server is busiest with.
    // Prefill beats generation, generation other requests, and those the queue.
    struct LiveActivity {
        QString headline;
        QString detailLine;

        static std::optional<LiveActivity> from(const std::optional<ActiveModels>& activeModels);
        bool operator==(const LiveActivity&) const = default;
    };

    std::optional<qint64> totalPromptTokens;
    std::optional<qint64> totalCachedTokens;
    std::optional<double> cacheEfficiency;
    std::optional<double> avgPrefillTps;
    std::optional<double> avgGenerationTps;
    std::optional<qint64> totalRequests;
    std::optional<ActiveModels> activeModels;

    VORN_RECORD(MenubarStats, totalPromptTokens, totalCachedTokens, cacheEfficiency, avgPrefillTps,
                avgGenerationTps, totalRequests, activeModels)
    VORN_RECORD_KEYS({"totalPromptTokens", "total_prompt_tokens"}, {"totalCachedTokens", "total_cached_tokens"},
                     {"cacheEfficiency", "cache_efficiency"}, {"avgPrefillTps", "avg_prefill_tps"},
                     {"avgGenerationTps", "avg_generation_tps"}, {"totalRequests", "total_requests"},
                     {"activeModels", "active_models"})

    // Throws DecodingError for a body that breaks the rules above.
    static MenubarStats decode(const QByteArray& body) { return RecordCoder::decode<MenubarStats>(body); }
};

// Seconds as the tray writes them: 59s, 1m, 1m 5s, 62m 5s (no hour unit).
QString formatDuration(double seconds);
