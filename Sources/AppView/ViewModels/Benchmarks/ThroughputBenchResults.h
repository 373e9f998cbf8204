#pragma once

#include "Net/DTO/BenchResultDTO.h"

#include <QList>
#include <QStringList>

#include <optional>

// The results of one throughput run as the tables and the export read them.
struct ThroughputBenchResults {
    QList<BenchResultDTO> single;  // by prompt length, then generated tokens
    QList<BenchResultDTO> batch;   // by batch size

    bool operator==(const ThroughputBenchResults&) const = default;

    // One reply's results: the first of each prompt and generation length (and
    // of each batch size) kept, in the server's order, then sorted.
    static ThroughputBenchResults absorb(const QList<BenchResultDTO>& results);

    // The single-request result batch speed is compared with: the 1024-token
    // prompt, else the shortest.
    std::optional<BenchResultDTO> batchBaseline() const;

    // The run as tab-separated text: the header lines, then each table.
    QString exportText(const QStringList& runHeader) const;
};
