/*
 * Divides by 1024 until the value drops below 1024 or the units run out, then picks the precision.
 */
#include "Theme/FormatBytes.h"

#include "Shared/CLocaleNumber.h"

#include <array>

QString formatBytes(qint64 bytes)
{
    static const std::array<QString, 5> units{
        QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB"), QStringLiteral("TB")};
    double x = static_cast<double>(bytes);
    std::size_t u = 0;
    if (bytes >= 1024) {
        x /= 1024;
        u = 1;
        while (u < units.size() - 1 && x >= 1024) {
            x /= 1024;
            ++u;
        }
    }
    // 1536 bytes become 1.5 and read "1.50 KB"; from 10 up, and for plain bytes, one digit is
    // kept.
    const int fractionDigits = (u >= 1 && x < 10) ? 2 : 1;
    return cLocaleFixed(x, fractionDigits) + u' ' + units[u];
}
