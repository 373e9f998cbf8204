/*
 * Builds the texts, picker options and colour tones of the Accuracy benchmark section from plain
 * values and server replies. The functions keep no state apart from option lists built once, so
 * the same input gives the same text as long as the language stays the same. Sentences and labels
 * go through localized(), while numbers are written in the C locale, without digit grouping. The
 * shared separator joins the parts of progress lines, result subtitles and the text dump.
 */
#include "AppView/ViewModels/Benchmarks/AccuracyBenchText.h"

#include "AppView/ViewModels/Benchmarks/BenchmarkCatalogEntry.h"
#include "Shared/CLocaleNumber.h"
#include "Shared/Localized.h"

#include <QCollator>

#include <algorithm>

namespace AccuracyBenchText {

namespace {

const QString kJoin = QStringLiteral(" · ");

// Plain digits in any system language: 1000 gives "1000", not "1,000".
QString digits(qint64 value)
{
    return QString::number(value);
}

}

// Loaded models come first, then the rest, each group by name without regard to case. The stable
// sort keeps models whose names compare equal in the order received.
QList<Option<QString>> modelOptions(const QList<ModelDTO>& models)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<ModelDTO> sorted = models;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const ModelDTO& a, const ModelDTO& b) {
        if (a.loaded != b.loaded)
            return a.loaded;
        return collator.compare(a.id, b.id) < 0;
    });
    // The placeholder carries an empty id, which is also what the view model holds before a choice
    // and what blocks submitting.
    QList<Option<QString>> options{
        {QString(), localized("bench.accuracy.model.placeholder", "Select a model…",
                              "Placeholder option in the Accuracy Bench model picker")}};
    const QString loaded = localized("bench.accuracy.model.loaded_badge", " • loaded",
                                     "Suffix appended to a loaded model's name in the Accuracy Bench picker");
    // The badge goes into the label only; the value stays the bare id that is sent to the server.
    for (const ModelDTO& model : sorted)
        options.append({model.id, model.loaded ? model.id + loaded : model.id});
    return options;
}

const QList<Option<qint64>>& sampleSizeOptions()
{
    // Built at the first call and kept, so the "Full" label keeps the language in use at that
    // moment. The value 0 stands for the whole dataset.
    static const QList<Option<qint64>> options{
        {0, localized("bench.accuracy.sample_size.full", "Full", "Sample-size dropdown option: full dataset")},
        {50, QStringLiteral("50")},
        {100, QStringLiteral("100")},
        {200, QStringLiteral("200")},
        {500, QStringLiteral("500")},
        {1000, QStringLiteral("1000")},
    };
    return options;
}

const QList<Option<qint64>>& batchSizeOptions()
{
    static const QList<Option<qint64>> options{
        {1, QStringLiteral("1")}, {2, QStringLiteral("2")},   {4, QStringLiteral("4")},
        {8, QStringLiteral("8")}, {16, QStringLiteral("16")}, {32, QStringLiteral("32")},
    };
    return options;
}

QString configurationSubtitle(bool hasModels, qsizetype selectedCount)
{
    if (!hasModels)
        return localized("bench.accuracy.subtitle.loading_models", "Loading models…",
                         "Accuracy Bench section subtitle while models are loading");
    return localized("bench.accuracy.subtitle.selected_count", "Benchmarks selected: %1",
                     "Accuracy Bench section subtitle showing how many benchmarks the user has picked; placeholder is "
                     "the count")
        .arg(digits(selectedCount));
}

QString benchmarksSubtitle(qsizetype selectedCount)
{
    if (selectedCount == 0)
        return localized("bench.accuracy.benchmarks.subtitle.empty", "Tap to select. 0 = full dataset.",
                         "Subtitle next to the Benchmarks grid when nothing is selected");
    return localized("bench.accuracy.benchmarks.subtitle.count", "%1 selected",
                     "Subtitle next to the Benchmarks grid showing the selected count")
        .arg(digits(selectedCount));
}

// The queued part is built first and then placed inside the longer sentence: 2 waiting runs give
// "2 queued", or "2 queued · 1 running" while one runs.
QString queueSubtitle(bool running, qsizetype queued)
{
    const QString fragment = localized("bench.accuracy.queue.subtitle.queued", "%1 queued",
                                       "Accuracy Bench queue subtitle fragment showing queued count")
                                 .arg(digits(queued));
    if (!running)
        return fragment;
    return localized("bench.accuracy.queue.subtitle.with_running", "%1 · 1 running",
                     "Accuracy Bench queue subtitle when one bench is running; placeholder is the queued-count "
                     "fragment")
        .arg(fragment);
}

QString runningTitle(const QString& modelId)
{
    if (!modelId.isEmpty())
        return modelId;
    return localized("bench.accuracy.queue.running.placeholder", "Running…",
                     "Accuracy Bench running-row title when the server hasn't reported the model id yet");
}

// Takes whatever the server has reported so far and skips the rest. A benchmark "abc" at 12 of
// 100, the first of 3, gives "abc · 12/100 · bench 1/3". With no usable part the result is
// nothing, not an empty line.
std::optional<QString> progressLine(const std::optional<AccuracyProgressDTO>& progress)
{
    if (!progress)
        return std::nullopt;
    QStringList pieces;
    if (progress->benchmark && !progress->benchmark->isEmpty())
        pieces << *progress->benchmark;
    if (progress->message && !progress->message->isEmpty())
        pieces << *progress->message;
    // A total of zero is treated as not known yet, so "0/0" never shows.
    if (progress->current && progress->total && *progress->total > 0)
        pieces << digits(*progress->current) + u'/' + digits(*progress->total);
    if (progress->benchCurrent && progress->benchTotal && *progress->benchTotal > 0)
        pieces << QStringLiteral("bench ") + digits(*progress->benchCurrent) + u'/' + digits(*progress->benchTotal);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(kJoin);
}

QString benchmarkNames(const QList<QString>& keys)
{
    QStringList names;
    for (const QString& key : keys)
        names << benchmarkDisplayName(key);
    return names.join(QStringLiteral(", "));
}

// Takes a fraction, not a percentage: 0.8333 gives "83.3%".
QString percent(double fraction)
{
    return cLocaleFixed(fraction * 100, 1) + u'%';
}

Tone accuracyTone(double fraction)
{
    // The limits apply to the unrounded value: 0.6996 is middle although percent() shows it as
    // "70.0%".
    const double points = fraction * 100;
    if (points >= 70)
        return Tone::high;
    if (points >= 40)
        return Tone::middle;
    return Tone::low;  // also not a number
}

// For example "42 / 50 · 12.3 s": correct answers, total and seconds.
QString resultSubtitle(const AccuracyResultDTO& result)
{
    return digits(result.correct) + QStringLiteral(" / ") + digits(result.total) + kJoin
        + cLocaleFixed(result.timeS, 1) + QStringLiteral(" s");
}

QList<std::pair<QString, double>> categoriesByScore(const QMap<QString, double>& scores)
{
    QList<std::pair<QString, double>> rows;
    for (auto it = scores.constBegin(); it != scores.constEnd(); ++it)
        rows.append({it.key(), it.value()});
    // Highest score first. The map is walked in key order and the sort is stable, so categories
    // with equal scores stay in key order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return rows;
}

// One line per result in the order given, such as "abc · model · 84.0% (42/50) · 12.3 s". The
// benchmark and model stand as the server sent them. No results give an empty text, and there is
// no line break after the last line.
QString textDump(const QList<AccuracyResultDTO>& results)
{
    QStringList lines;
    for (const AccuracyResultDTO& result : results) {
        lines << result.benchmark + kJoin + result.modelId + kJoin + percent(result.accuracy) + QStringLiteral(" (")
                + digits(result.correct) + u'/' + digits(result.total) + QStringLiteral(") · ")
                + cLocaleFixed(result.timeS, 1) + QStringLiteral(" s");
    }
    return lines.join(u'\n');
}

}
