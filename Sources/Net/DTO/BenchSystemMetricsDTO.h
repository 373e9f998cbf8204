/*
 * Groups load readings into four nested records, for processor, graphics, thermal state and
 * memory. Each group is optional and so is each field inside it, so a group can be present with
 * only some readings filled in. Readers therefore check two levels, the group and then the value.
 */
#pragma once

#include "Net/RecordFields.h"

#include <QtGlobal>

#include <optional>

// Machine load sampled during one trial, in the server's units; carried, not shown.
struct BenchSystemMetricsDTO {
    struct CPU {
        std::optional<double> totalAvg;
        std::optional<double> totalMax;
        std::optional<double> pAvg;
        std::optional<double> eAvg;
        VORN_RECORD(CPU, totalAvg, totalMax, pAvg, eAvg)
    };
    struct GPU {
        std::optional<double> utilAvg;
        std::optional<double> utilMax;
        VORN_RECORD(GPU, utilAvg, utilMax)
    };
    struct Thermal {
        std::optional<qint64> start;
        std::optional<qint64> max;
        VORN_RECORD(Thermal, start, max)
    };
    struct Memory {
        std::optional<double> physFootprintPeak;
        std::optional<double> mlxActivePeak;
        std::optional<double> mlxCachePeak;
        std::optional<double> systemUsedPeak;
        std::optional<double> systemWiredPeak;
        std::optional<double> totalRam;
        VORN_RECORD(Memory, physFootprintPeak, mlxActivePeak, mlxCachePeak, systemUsedPeak, systemWiredPeak,
                    totalRam)
    };

    // The optional groups below store their records inline, so each nested type must be fully
    // defined above this point.
    std::optional<qint64> sampleCount;
    std::optional<double> intervalS;
    std::optional<CPU> cpu;
    std::optional<GPU> gpu;
    std::optional<Thermal> thermal;
    std::optional<Memory> memory;
    VORN_RECORD(BenchSystemMetricsDTO, sampleCount, intervalS, cpu, gpu, thermal, memory)
};
