#pragma once

#include "AppView/Screens/Status/MemoryBar.h"
#include "Net/DTO/StatsDTO.h"

#include <QString>
#include <QWidget>

#include <optional>

// The trailing end of the "GPU Wired Memory" row: a bar of the memory the
// loaded models use against the most they may use, and "used / max GB".
class GpuMemoryTrailing : public MemoryBar {
    Q_OBJECT

public:
    explicit GpuMemoryTrailing(const std::optional<StatsDTO>& stats = std::nullopt, QWidget* parent = nullptr);

    void setStats(const std::optional<StatsDTO>& stats);

    // "5.6 / 17.7 GB" in gigabytes of 2^30 bytes, counts below 0 as 0; "—"
    // when either count is missing.
    static QString labelText(std::optional<qint64> used, std::optional<qint64> max);
    // used / max, not clamped; 0 without both counts or without a maximum.
    static double fillFraction(const std::optional<StatsDTO>& stats);
};
