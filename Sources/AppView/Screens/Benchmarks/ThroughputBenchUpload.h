#pragma once

#include "Net/DTO/BenchUploadStateDTO.h"

class QWidget;

// The Community Leaderboard section of the Throughput benchmark screen: how
// the server's submission of a finished run goes, one row per prompt length,
// the owner hash, why nothing was submitted, and the features the run was
// tagged with.
namespace ThroughputBenchUpload {

// None for the "idle" phase.
QWidget* section(const BenchUploadStateDTO& state);

}
