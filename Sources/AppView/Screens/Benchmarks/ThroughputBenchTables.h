#pragma once

#include "Net/DTO/BenchResultDTO.h"

#include <QWidget>

#include <optional>

// The results of the Throughput benchmark as tables: one row per test in the
// order given, equal flexible columns, numbers with one decimal.
namespace ThroughputBenchTables {

QWidget* singleResults(const QList<BenchResultDTO>& results);
QWidget* batchResults(const QList<BenchResultDTO>& results, const std::optional<BenchResultDTO>& baseline);

// The card above the tables while a run waits or runs; null when neither.
QWidget* progressCard(bool running, const std::optional<qint64>& queuedAhead, qsizetype resultCount);

}
