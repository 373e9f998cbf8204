#pragma once

#include "Net/DTO/BenchResultDTO.h"
#include "Net/DTO/DeviceInfoDTO.h"

#include <QString>

#include <optional>

// The texts of the Throughput benchmark screen worked out from the server's
// records; numbers in the C locale.
namespace ThroughputBenchText {

// A prompt length as its chip reads: 1K for 1000 and for 1024, 1.5K, 999.
QString promptLength(qint64 tokens);
// "Apple M4 Max · 128 GB · 40 GPU cores", or "—" when nothing is known.
QString deviceLabel(const DeviceInfoDTO& device);
// A measure with one decimal, or "—".
QString measure(const std::optional<double>& value);
// A batch row's generation speed against the baseline's, "3.00×", or "—".
QString speedup(const std::optional<double>& batchTps, const std::optional<BenchResultDTO>& baseline);
// The export as it is shown: within each block (blocks are separated by an
// empty line), every tab-separated cell but a line's last is padded with
// spaces to its column's widest cell plus two; lines of one cell count for no
// column. The copied text keeps its tabs.
QString alignedColumns(const QString& text);

}
