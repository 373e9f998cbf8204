#pragma once

// The machine's thermal levels, in rising order.
enum class ThermalSeverity { nominal, fair, serious, critical };
