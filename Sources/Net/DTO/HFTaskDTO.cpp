/*
 * Turns a download task's raw status, speed and remaining time into an enum case and display
 * texts. The texts are built afresh on each call from the decoded fields.
 */
#include "Net/DTO/HFTaskDTO.h"

#include "Net/EnumRawValue.h"
#include "Shared/CLocaleNumber.h"

#include <QStringList>

namespace {

const QStringList speedUnits{QStringLiteral("KB/s"), QStringLiteral("MB/s"), QStringLiteral("GB/s"),
                             QStringLiteral("TB/s")};

// Rounds the exact binary value (512.5 gives 512, 1.25 gives 1.2); QString::asprintf
// would round such ties upwards.
QString formatRate(double value, const QString& unit, bool wholeNumber)
{
    // The number is formatted independently of the user's locale, so the decimal sign does not
    // vary.
    return cLocaleFixed(value, wholeNumber ? 0 : 1) + u' ' + unit;
}

} // namespace

// Matches against the VORN_ENUM table in the header, so a new state needs an entry there.
std::optional<HFTaskDTO::Status> HFTaskDTO::statusValue() const
{
    return enumFromRawValue<Status>(status);
}

std::optional<QString> HFTaskDTO::speedText() const
{
    if (!speedBps)
        return std::nullopt;
    double value = *speedBps;
    if (value < 1024)
        return formatRate(value, QStringLiteral("B/s"), true);
    // A factor of 1/1024 is a power of two, so scaling adds no rounding error: 1536 becomes
    // exactly 1.5, shown as "1.5 KB/s".
    value *= 1.0 / 1024;
    qsizetype unit = 0;
    // The bound keeps the index inside speedUnits; speeds beyond 1024 TB/s stay in TB/s with a
    // larger number.
    while (value >= 1024 && unit < speedUnits.size() - 1) {
        value *= 1.0 / 1024;
        ++unit;
    }
    // The choice is made before rounding: 100 gives "100 KB/s", but 99.96 still gets a decimal and
    // gives "100.0 KB/s".
    return formatRate(value, speedUnits.at(unit), value >= 100);
}

std::optional<QString> HFTaskDTO::etaText() const
{
    if (!etaSeconds)
        return std::nullopt;
    const qint64 s = *etaSeconds;
    // Seconds are dropped from an hour up: 9000 gives 2 and 1800 / 60 = 30, so "2h 30m".
    if (s >= 3600)
        return QStringLiteral("%1h %2m").arg(s / 3600).arg((s % 3600) / 60);
    // Below an hour, 307 gives 5 and 7, so "5m 7s".
    if (s % 3600 >= 60)
        return QStringLiteral("%1m %2s").arg((s % 3600) / 60).arg(s % 60);
    return QStringLiteral("%1s").arg(s % 60);
}
