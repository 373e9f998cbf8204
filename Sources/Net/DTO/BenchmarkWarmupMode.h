/*
 * Ties the warm-up choices to their wire texts and lists them in an array for iteration.
 */
#pragma once

#include "Net/RecordFields.h"

#include <array>

// The warm-up the server runs before timing starts.
enum class BenchmarkWarmupMode { quick, ane2048 };

// The wire text "ane_2048" has an underscore the enumerator lacks; a new mode must also join the
// array below and raise its size.
VORN_ENUM(BenchmarkWarmupMode, {BenchmarkWarmupMode::quick, "quick"}, {BenchmarkWarmupMode::ane2048, "ane_2048"})

inline constexpr std::array<BenchmarkWarmupMode, 2> allBenchmarkWarmupModes{BenchmarkWarmupMode::quick,
                                                                            BenchmarkWarmupMode::ane2048};
