#pragma once

#include "Menubar/SystemStatsSampler.h"

#include <optional>

// The first NVIDIA card's load and memory through the driver's management
// library, loaded on first use; absent where the library or a card is missing.
std::optional<SystemStatsSampler::GPUStatistics> readNvidiaGPU();
