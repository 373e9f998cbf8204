// The texts of the accuracy benchmark screen worked out from the server's
// records: progress, subtitles, model order, percentages and the text export.
#include "AppView/ViewModels/Benchmarks/AccuracyBenchText.h"
#include "AppView/ViewModels/Benchmarks/BenchmarkCatalogEntry.h"

#include <QLocale>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Passing {} leaves a field absent, while QString() makes it present but empty; the cases below
// rely on the difference.
AccuracyProgressDTO progress(std::optional<QString> benchmark, std::optional<QString> message,
                             std::optional<qint64> current, std::optional<qint64> total,
                             std::optional<qint64> benchCurrent, std::optional<qint64> benchTotal)
{
    AccuracyProgressDTO p;
    p.benchmark = std::move(benchmark);
    p.message = std::move(message);
    p.current = current;
    p.total = total;
    p.benchCurrent = benchCurrent;
    p.benchTotal = benchTotal;
    return p;
}

// Only the id and the loaded flag are set, the two things the option list is tested on.
ModelDTO model(const char* id, bool loaded)
{
    ModelDTO m;
    m.id = QString::fromUtf8(id);
    m.loaded = loaded;
    return m;
}

// The accuracy is passed separately from correct and total and is not derived from them, so a test
// can tell which of them a text uses. The model is the same for all.
AccuracyResultDTO result(const char* benchmark, double accuracy, qint64 correct, qint64 total, double seconds)
{
    AccuracyResultDTO r;
    r.benchmark = QString::fromUtf8(benchmark);
    r.modelId = QStringLiteral("demo-model");
    r.accuracy = accuracy;
    r.correct = correct;
    r.total = total;
    r.timeS = seconds;
    return r;
}

}

TEST(AccuracyBenchText, ProgressLineShowsWhatIsKnown)
{
    using P = std::optional<AccuracyProgressDTO>;
    // A part appears only when it is fully known. Empty strings and totals of 0 count as unknown,
    // so the third row gives no line at all, and in the fifth row the 7 is dropped for want of a
    // total. Numbers carry no group separator: 1234/5000.
    const struct {
        P progress;
        std::optional<QString> line;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {progress({}, {}, {}, {}, {}, {}), std::nullopt},
        {progress(QString(), QString(), 5, 0, 1, 0), std::nullopt},
        {progress(QStringLiteral("gsm8k"), {}, 12, 100, 2, 3), QStringLiteral("gsm8k · 12/100 · bench 2/3")},
        {progress(QStringLiteral("mmlu_pro"), QStringLiteral("Evaluating"), 7, {}, {}, {}),
         QStringLiteral("mmlu_pro · Evaluating")},
        {progress({}, {}, {}, {}, 1, 4), QStringLiteral("bench 1/4")},
        {progress({}, {}, 1234, 5000, {}, {}), QStringLiteral("1234/5000")},
    };
    // The optionals are compared whole, so an empty string in place of no line would fail.
    for (const auto& c : cases)
        EXPECT_EQ(AccuracyBenchText::progressLine(c.progress), c.line) << c.line.value_or("(none)").toStdString();
}

TEST(AccuracyBenchText, SubtitlesCountQueuedRunsAndChoices)
{
    // With a run under way the queued count is shown even at 0.
    EXPECT_EQ(AccuracyBenchText::queueSubtitle(true, 0), QStringLiteral("0 queued · 1 running"));
    EXPECT_EQ(AccuracyBenchText::queueSubtitle(true, 3), QStringLiteral("3 queued · 1 running"));
    EXPECT_EQ(AccuracyBenchText::queueSubtitle(false, 2), QStringLiteral("2 queued"));
    EXPECT_EQ(AccuracyBenchText::runningTitle(QString()), QStringLiteral("Running…"));
    EXPECT_EQ(AccuracyBenchText::runningTitle(QStringLiteral("m")), QStringLiteral("m"));
    // While the models are loading, the count of 2 is ignored.
    EXPECT_EQ(AccuracyBenchText::configurationSubtitle(false, 2), QStringLiteral("Loading models…"));
    EXPECT_EQ(AccuracyBenchText::configurationSubtitle(true, 0), QStringLiteral("Benchmarks selected: 0"));
    EXPECT_EQ(AccuracyBenchText::benchmarksSubtitle(0), QStringLiteral("Tap to select. 0 = full dataset."));
    EXPECT_EQ(AccuracyBenchText::benchmarksSubtitle(3), QStringLiteral("3 selected"));
    // Names keep the order given, and a key outside the catalogue appears as it is.
    EXPECT_EQ(AccuracyBenchText::benchmarkNames({QStringLiteral("mmlu_pro"), QStringLiteral("gsm8k"),
                                                 QStringLiteral("custom_eval")}),
              QStringLiteral("MMLU-Pro, GSM8K, custom_eval"));
    EXPECT_EQ(AccuracyBenchText::benchmarkNames({}), QString());
}

TEST(AccuracyBenchText, ModelOptionsListLoadedModelsFirst)
{
    // Mixed case and the pair x and X are there to test the order: a plain character comparison
    // would put X ahead of a.
    const auto options = AccuracyBenchText::modelOptions(
        {model("b", false), model("a", false), model("C", true), model("A", true), model("x", false),
         model("X", false)});
    QStringList values;
    QStringList labels;
    for (const auto& [value, label] : options) {
        values << value;
        labels << label;
    }
    // The leading empty value is the "Select a model…" entry. Loaded models follow, then the rest,
    // each group ordered without regard to case; x stays ahead of X, as in the input.
    EXPECT_EQ(values, (QStringList{"", "A", "C", "a", "b", "x", "X"}));
    EXPECT_EQ(labels, (QStringList{"Select a model…", "A • loaded", "C • loaded", "a", "b", "x", "X"}));
    // Without models the placeholder is still offered.
    EXPECT_EQ(AccuracyBenchText::modelOptions({}).size(), 1);
}

TEST(AccuracyBenchText, AccuracyIsColouredOnTheUnroundedValue)
{
    using T = AccuracyBenchText::Tone;
    // Both limits belong to the higher tone: 0.70 is high and 0.40 is middle. 0.6999 prints as
    // 70.0% yet stays middle, so two equal texts can differ in colour.
    const struct {
        double fraction;
        const char* text;
        T tone;
    } cases[] = {
        {0.70, "70.0%", T::high},  {0.6999, "70.0%", T::middle}, {0.40, "40.0%", T::middle},
        {0.3999, "40.0%", T::low}, {1.0, "100.0%", T::high},     {0.0, "0.0%", T::low},
        {0.8734, "87.3%", T::high},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccuracyBenchText::percent(c.fraction), QString::fromUtf8(c.text)) << c.fraction;
        EXPECT_EQ(AccuracyBenchText::accuracyTone(c.fraction), c.tone) << c.fraction;
    }
    // Every ordered comparison with NaN is false, so a value that is not a number must end in the
    // lowest tone and not in high.
    EXPECT_EQ(AccuracyBenchText::accuracyTone(std::nan("")), T::low);
}

TEST(AccuracyBenchText, ResultSubtitleAndCategoryOrder)
{
    // The count comes from correct and total, and the time is rounded to one decimal: 12.34 gives
    // 12.3, and 0.04 gives 0.0.
    EXPECT_EQ(AccuracyBenchText::resultSubtitle(result("mmlu", 0.87, 87, 100, 12.34)),
              QStringLiteral("87 / 100 · 12.3 s"));
    EXPECT_EQ(AccuracyBenchText::resultSubtitle(result("mmlu", 0.2, 1234, 5000, 0.04)),
              QStringLiteral("1234 / 5000 · 0.0 s"));
    // The best score comes first: 0.9, 0.7, 0.5 gives B, C, A, which neither the input order nor
    // the names would produce.
    const auto rows = AccuracyBenchText::categoriesByScore({{"A", 0.5}, {"B", 0.9}, {"C", 0.7}});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].first, QStringLiteral("B"));
    EXPECT_EQ(rows[1].first, QStringLiteral("C"));
    EXPECT_EQ(rows[2].first, QStringLiteral("A"));
}

TEST(AccuracyBenchText, TextDumpIsOneLinePerResultInAnyLocale)
{
    // A default-constructed QLocale copies the current default, which is kept here to be put back.
    const QLocale before;
    // German writes a decimal comma, so a dump that followed the default locale would read 72,5%
    // and fail.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString dump = AccuracyBenchText::textDump(
        {result("mmlu", 0.725, 145, 200, 312.44), result("gsm8k", 0.87, 87, 100, 95.06),
         result("mmlu_pro", 1.0, 1200, 1200, 1.0), result("mmlu", 0.0, 0, 0, 0.0)});
    // Restored straight after the call, because the default locale is shared by the whole process
    // and would affect later tests.
    QLocale::setDefault(before);
    // Results keep their order and are not merged, so mmlu appears twice. Lines are joined by
    // newlines with none at the end, 95.06 rounds to 95.1, and a 0/0 result still gets a normal
    // line.
    EXPECT_EQ(dump, QStringLiteral("mmlu · demo-model · 72.5% (145/200) · 312.4 s\n"
                                   "gsm8k · demo-model · 87.0% (87/100) · 95.1 s\n"
                                   "mmlu_pro · demo-model · 100.0% (1200/1200) · 1.0 s\n"
                                   "mmlu · demo-model · 0.0% (0/0) · 0.0 s"));
    EXPECT_EQ(AccuracyBenchText::textDump({}), QString());
    EXPECT_EQ(AccuracyBenchText::textDump({result("bbq", 0.5, 1, 2, 3)}), QStringLiteral("bbq · demo-model · 50.0% (1/2) · 3.0 s"));
}

TEST(AccuracyBenchText, CatalogueNamesSixteenBenchmarksByKey)
{
    const auto& catalog = benchmarkCatalog();
    // An assertion and not an expectation, because first() and last() below need a list that is
    // not empty.
    ASSERT_EQ(catalog.size(), 16);
    EXPECT_EQ(catalog.first().key, QStringLiteral("mmlu"));
    EXPECT_EQ(catalog.last().key, QStringLiteral("safetybench"));
    EXPECT_EQ(benchmarkDisplayName(QStringLiteral("mmlu_pro")), QStringLiteral("MMLU-Pro"));
    EXPECT_EQ(benchmarkDisplayName(QStringLiteral("kmmlu")), QStringLiteral("KMMLU (Korean)"));
    EXPECT_EQ(benchmarkDisplayName(QStringLiteral("MMLU")), QStringLiteral("MMLU"));  // case matters: no entry
    EXPECT_EQ(benchmarkDisplayName(QStringLiteral("custom")), QStringLiteral("custom"));
    // The value 0 stands for the full dataset, the same 0 that the benchmarks subtitle explains,
    // and it is offered first.
    const auto sizes = AccuracyBenchText::sampleSizeOptions();
    EXPECT_EQ(sizes.first(), (AccuracyBenchText::Option<qint64>{0, QStringLiteral("Full")}));
}
