/*
 * Keeps the fixed table of accuracy benchmarks and answers name lookups from it. The table is
 * filled on the first call of benchmarkCatalog(), and benchmarkDisplayName() scans that same list,
 * so whichever is called first fixes the texts for the rest of the process.
 */
#include "AppView/ViewModels/Benchmarks/BenchmarkCatalogEntry.h"

#include "Shared/Localized.h"

namespace {

QList<BenchmarkCatalogEntry> buildCatalog()
{
    // Each category text is looked up once and shared by its rows, so entries of one category hold
    // equal strings.
    const QString knowledge = localized("bench.accuracy.category.knowledge", "Knowledge",
                                        "Accuracy bench catalog category: knowledge benchmarks");
    const QString reasoning = localized("bench.accuracy.category.reasoning", "Reasoning",
                                        "Accuracy bench catalog category: reasoning benchmarks");
    const QString math = localized("bench.accuracy.category.math", "Math",
                                   "Accuracy bench catalog category: math benchmarks");
    const QString code = localized("bench.accuracy.category.code", "Code",
                                   "Accuracy bench catalog category: code benchmarks");
    const QString safety = localized("bench.accuracy.category.safety", "Safety",
                                     "Accuracy bench catalog category: safety benchmarks");
    // One translator note serves the three names with a language tag; the other names are literals
    // and stay the same in every language.
    const char* tagged = "Accuracy bench display name with language tag";
    return {
        {QStringLiteral("mmlu"), QStringLiteral("MMLU"), knowledge},
        {QStringLiteral("mmlu_pro"), QStringLiteral("MMLU-Pro"), knowledge},
        {QStringLiteral("kmmlu"), localized("bench.accuracy.dataset.kmmlu", "KMMLU (Korean)", tagged), knowledge},
        {QStringLiteral("cmmlu"), localized("bench.accuracy.dataset.cmmlu", "CMMLU (Chinese)", tagged), knowledge},
        {QStringLiteral("jmmlu"), localized("bench.accuracy.dataset.jmmlu", "JMMLU (Japanese)", tagged), knowledge},
        {QStringLiteral("hellaswag"), QStringLiteral("HellaSwag"), reasoning},
        {QStringLiteral("truthfulqa"), QStringLiteral("TruthfulQA"), reasoning},
        {QStringLiteral("arc_challenge"), QStringLiteral("ARC-Challenge"), reasoning},
        {QStringLiteral("winogrande"), QStringLiteral("WinoGrande"), reasoning},
        {QStringLiteral("gsm8k"), QStringLiteral("GSM8K"), math},
        {QStringLiteral("mathqa"), QStringLiteral("MathQA"), math},
        {QStringLiteral("humaneval"), QStringLiteral("HumanEval"), code},
        {QStringLiteral("mbpp"), QStringLiteral("MBPP"), code},
        {QStringLiteral("livecodebench"), QStringLiteral("LiveCodeBench"), code},
        {QStringLiteral("bbq"), QStringLiteral("BBQ"), safety},
        {QStringLiteral("safetybench"), QStringLiteral("SafetyBench"), safety},
    };
}

}

const QList<BenchmarkCatalogEntry>& benchmarkCatalog()
{
    // Built at the first call rather than during static initialisation, so localized() does not
    // run before it is needed. The list is never changed afterwards, and the returned reference
    // stays good until the program exits.
    static const QList<BenchmarkCatalogEntry> catalog = buildCatalog();
    return catalog;
}

QString benchmarkDisplayName(const QString& key)
{
    for (const BenchmarkCatalogEntry& entry : benchmarkCatalog()) {
        // The comparison is case-sensitive: "mmlu_pro" gives "MMLU-Pro", while "MMLU_PRO" matches
        // nothing and comes back unchanged.
        if (entry.key == key)
            return entry.displayName;
    }
    return key;
}
