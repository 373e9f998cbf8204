#pragma once

#include <QString>

#include <array>

// The figures a memory-guard message can carry, in gigabytes.
enum class LogMemoryField { usage, watermark, ceiling, peak };

namespace LogMemoryFields {

inline constexpr std::array<LogMemoryField, 4> allCases{LogMemoryField::usage, LogMemoryField::watermark,
                                                        LogMemoryField::ceiling, LogMemoryField::peak};

QString label(LogMemoryField field);

}
