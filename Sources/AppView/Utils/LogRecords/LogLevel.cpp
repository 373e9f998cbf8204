/*
 * Converts levels to and from their written names by array position, so rawValues has to keep the
 * same order as the enumeration and allCases.
 */
#include "AppView/Utils/LogRecords/LogLevel.h"

namespace LogLevels {

namespace {
constexpr std::array<const char16_t*, 6> rawValues{u"TRACE", u"DEBUG", u"INFO", u"WARNING", u"ERROR", u"CRITICAL"};
}

QString rawValue(LogLevel level)
{
    return QString::fromUtf16(rawValues[static_cast<size_t>(level)]);
}

std::optional<LogLevel> fromRawValue(QStringView text)
{
    for (size_t i = 0; i < rawValues.size(); ++i) {
        if (text == QStringView(rawValues[i]))
            return allCases[i];
    }
    return std::nullopt;
}

}
