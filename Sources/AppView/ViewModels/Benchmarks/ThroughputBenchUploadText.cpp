/*
 * Words the state of a community upload at three levels: a subtitle for the whole upload, a reason
 * when it was skipped, and an outcome for each submission. Phases and reason codes are compared as
 * exact, case-sensitive strings from the server. Addresses pass a filter before they become links,
 * and a rejected address is treated like a missing one.
 */
#include "AppView/ViewModels/Benchmarks/ThroughputBenchUploadText.h"

#include "Shared/Localized.h"

namespace ThroughputBenchUploadText {

namespace {

// Only web pages open from a server's address.
QUrl webLink(const std::optional<QString>& address)
{
    if (!address)
        return {};
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it, so it is
    // rejected below.
    const QUrl url(*address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Needs a host as well as a web scheme: an ftp address or a bare path yields an empty URL,
    // which outcome reads as having no page.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

}

std::optional<QString> subtitle(const BenchUploadStateDTO& state)
{
    if (state.phase == QLatin1String("uploading"))
        return localized("bench.throughput.upload.subtitle.uploading", "Submitting results…",
                         "Community upload under way");
    if (state.phase == QLatin1String("skipped"))
        return localized("bench.throughput.upload.subtitle.skipped", "Skipped", "Community upload not made");
    // From here on the upload is done; another phase, such as idle, gets no subtitle.
    if (state.phase != QLatin1String("done"))
        return std::nullopt;
    // Failures come before the feature flags: with 3 successes and 1 failure the text is "3 ok · 1
    // failed", and flags are not mentioned.
    if (state.failedCount != 0)
        return localized("bench.throughput.upload.subtitle.done_partial", "%1 ok · %2 failed",
                         "Community upload with failures; succeeded, failed")
            .arg(state.successCount)
            .arg(state.failedCount);
    // An absent flag list counts as empty and leads to the plain text below. With 3 of 3 submitted
    // and 2 flags, the subtitle reads "3 of 3 submitted · 2 flags".
    const qsizetype flags = state.featureFlags.value_or(QList<BenchFeatureFlagDTO>()).size();
    if (flags > 0)
        return localized("bench.throughput.upload.subtitle.done_flagged", "%1 of %2 submitted · %3 flags",
                         "Community upload done; succeeded, total, tagged features")
            .arg(state.successCount)
            .arg(state.total)
            .arg(flags);
    return localized("bench.throughput.upload.subtitle.done_all", "%1 of %2 submitted",
                     "Community upload done; succeeded, total")
        .arg(state.successCount)
        .arg(state.total);
}

QString skippedBody(const std::optional<QString>& reason)
{
    // A missing reason takes the same path as an unknown code and ends at the general text, so a
    // code added on the server still gets a sentence.
    const QString code = reason.value_or(QString());
    if (code == QLatin1String("external_endpoint"))
        return localized("bench.throughput.upload.skipped.external",
                         "External endpoint results are not submitted because they measure remote hardware.",
                         "Why a run was not uploaded");
    if (code == QLatin1String("brumo"))
        return localized("bench.throughput.upload.skipped.brumo",
                         "Brumo results are not submitted because they measure the Brumo engine, not Vorn.",
                         "Why a run was not uploaded");
    if (code == QLatin1String("ane_aligned_prompt"))
        return localized("bench.throughput.upload.skipped.ane_aligned_prompt",
                         "ANE-aligned prompt results are not submitted because their prompt lengths do not match the "
                         "standard PP buckets.",
                         "Why a run was not uploaded");
    if (code == QLatin1String("custom_generation_length"))
        return localized("bench.throughput.upload.skipped.custom_generation_length",
                         "Results with a generation length other than 128 tokens are not submitted so they stay "
                         "comparable with other submissions.",
                         "Why a run was not uploaded");
    if (code == QLatin1String("lora_adapter"))
        return localized("bench.throughput.upload.skipped.lora_adapter",
                         "Results with a LoRA adapter are not submitted because the leaderboard lists them under the "
                         "base model.",
                         "Why a run was not uploaded");
    return localized("bench.throughput.upload.skipped.default", "The server skipped uploading these results.",
                     "Why a run was not uploaded");
}

Outcome outcome(const BenchUploadResultDTO& result)
{
    // An error decides the outcome even when the server also sent an address. Its text is shown as
    // received, not translated.
    if (result.error && !result.error->isEmpty())
        return {Outcome::Kind::failed, *result.error, {}};
    const QUrl link = webLink(result.url);
    // Tested before the duplicate flag, because both remaining kinds promise a link. A duplicate
    // whose address is missing or rejected is therefore reported as having no link.
    if (link.isEmpty())
        return {Outcome::Kind::noLink,
                localized("bench.throughput.upload.row.no_url", "No URL returned", "A submission without a page"),
                {}};
    // An absent flag counts as not a duplicate, so the result falls through to submitted.
    if (result.duplicate.value_or(false))
        return {Outcome::Kind::duplicate,
                localized("bench.throughput.upload.row.already", "Already submitted", "A submission already listed"),
                link};
    return {Outcome::Kind::submitted,
            localized("bench.throughput.upload.row.submitted", "Submitted", "A submission made"), link};
}

}
