/*
 * Reads the first NVIDIA card through functions looked up at run time, so the program starts
 * without the driver installed. openNvml resolves and initialises the library once, and
 * readNvidiaGPU uses the resulting table for each reading.
 */
#include "Menubar/NvidiaGPU.h"

#include <dlfcn.h>

namespace {

// The few entry points of the management library used here, with its own layouts.
struct NvmlUtilization {
    unsigned int gpu;
    unsigned int memory;
};
// Filled in by the library, so the field order and widths must match its own; swapping two would
// misreport memory without any error.
struct NvmlMemory {
    unsigned long long total;
    unsigned long long free;
    unsigned long long used;
};
using NvmlDevice = void*;
using InitFn = int (*)();
using HandleFn = int (*)(unsigned int, NvmlDevice*);
using UtilizationFn = int (*)(NvmlDevice, NvmlUtilization*);
using MemoryFn = int (*)(NvmlDevice, NvmlMemory*);

struct Nvml {
    UtilizationFn utilization = nullptr;
    MemoryFn memory = nullptr;
    NvmlDevice device = nullptr;
};

std::optional<Nvml> openNvml()
{
    void* library = dlopen("libnvidia-ml.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    const auto init = reinterpret_cast<InitFn>(dlsym(library, "nvmlInit_v2"));
    const auto handle = reinterpret_cast<HandleFn>(dlsym(library, "nvmlDeviceGetHandleByIndex_v2"));
    Nvml nvml;
    nvml.utilization = reinterpret_cast<UtilizationFn>(dlsym(library, "nvmlDeviceGetUtilizationRates"));
    nvml.memory = reinterpret_cast<MemoryFn>(dlsym(library, "nvmlDeviceGetMemoryInfo"));
    // The order matters: every pointer is tested before init is called, and init must succeed
    // before a device is requested. Zero means success.
    if (!init || !handle || !nvml.utilization || !nvml.memory || init() != 0 || handle(0, &nvml.device) != 0) {
        dlclose(library);
        return std::nullopt;
    }
    return nvml;  // the library stays loaded for the life of the process
}

} // namespace

std::optional<SystemStatsSampler::GPUStatistics> readNvidiaGPU()
{
    // Tried once per process; a failure is remembered too, so later calls return at once.
    static const std::optional<Nvml> nvml = openNvml();
    if (!nvml)
        return std::nullopt;
    SystemStatsSampler::GPUStatistics statistics;
    NvmlUtilization utilization {};
    // The library reports whole percent: 37 becomes 0.37.
    if (nvml->utilization(nvml->device, &utilization) == 0)
        statistics.usage = std::clamp(utilization.gpu / 100.0, 0.0, 1.0);
    NvmlMemory memory {};
    if (nvml->memory(nvml->device, &memory) == 0) {
        statistics.memoryInUseBytes = memory.used;
        statistics.memoryTotalBytes = memory.total;
    }
    // One successful reading is enough; the other stays unset.
    if (!statistics.usage && !statistics.memoryInUseBytes)
        return std::nullopt;
    return statistics;
}
