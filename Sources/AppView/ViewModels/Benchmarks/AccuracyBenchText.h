#pragma once

#include "Net/DTO/AccuracyProgressDTO.h"
#include "Net/DTO/AccuracyResultDTO.h"
#include "Net/DTO/ModelDTO.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The texts of the Accuracy benchmark screen that are worked out from what the
// server sent, kept apart from the widgets so they are tested headless. Numbers
// are written in the C locale: a full stop, no digit groups.
namespace AccuracyBenchText {

// A choice of a pop-up or segmented control: its value and its label.
template<typename T>
using Option = std::pair<T, QString>;

// The model pop-up: the placeholder (value ""), then loaded models before the
// others, each group by identifier in the locale's case-insensitive order
// (equal identifiers in the server's order); loaded ones carry a suffix.
QList<Option<QString>> modelOptions(const QList<ModelDTO>& models);
// Questions per benchmark: "Full" (0) and five counts.
const QList<Option<qint64>>& sampleSizeOptions();
const QList<Option<qint64>>& batchSizeOptions();

// The configuration section's subtitle and the line beside "Benchmarks".
QString configurationSubtitle(bool hasModels, qsizetype selectedCount);
QString benchmarksSubtitle(qsizetype selectedCount);

// "3 queued", and "3 queued · 1 running" while a run is active.
QString queueSubtitle(bool running, qsizetype queued);
// The running row's title: the model, else "Running…".
QString runningTitle(const QString& modelId);
// The running row's second line: benchmark, message, counts and benchmark
// counts as far as known, joined by " · "; nothing when none is known.
std::optional<QString> progressLine(const std::optional<AccuracyProgressDTO>& progress);
// A queued row's benchmarks by name, joined with ", ".
QString benchmarkNames(const QList<QString>& keys);

// A fraction from 0 to 1 as a percentage with one decimal ("87.3%").
QString percent(double fraction);
// How an accuracy is coloured, decided on the unrounded value.
enum class Tone { high, middle, low };
Tone accuracyTone(double fraction);
// "87 / 100 · 12.3 s"
QString resultSubtitle(const AccuracyResultDTO& result);
// The category scores, highest first (equal scores in the map's order).
QList<std::pair<QString, double>> categoriesByScore(const QMap<QString, double>& scores);

// Every result on one line, in the given order, joined by line feeds:
// "mmlu · demo-model · 72.5% (145/200) · 312.4 s".
QString textDump(const QList<AccuracyResultDTO>& results);

}
