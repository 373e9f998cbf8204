#pragma once

#include <QString>

#include <array>
#include <optional>

// The server's log levels, declared in order of severity so that the
// enumeration's own comparison is the severity comparison.
enum class LogLevel { trace, debug, info, warning, error, critical };

namespace LogLevels {

inline constexpr std::array<LogLevel, 6> allCases{LogLevel::trace, LogLevel::debug, LogLevel::info,
                                                  LogLevel::warning, LogLevel::error, LogLevel::critical};

// The level's name as the server writes it ("TRACE" ... "CRITICAL").
QString rawValue(LogLevel level);

// Only an exact, case-sensitive raw value is a level: "info" or "WARN" are not.
std::optional<LogLevel> fromRawValue(QStringView text);

}
