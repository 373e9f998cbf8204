/*
 * Converts the number scale to and from its stored string; both directions share one constant for
 * "exact", so what is written reads back the same.
 */
#include "Theme/NumberScale.h"

#include "Shared/Preferences.h"

namespace {
const QString exactRaw = QStringLiteral("exact");
}

QString numberScaleRawValue(NumberScale scale)
{
    return scale == NumberScale::exact ? exactRaw : QStringLiteral("compact");
}

NumberScale numberScaleFromRaw(const QString& raw)
{
    return raw == exactRaw ? NumberScale::exact : NumberScale::compact;
}

NumberScale storedNumberScale()
{
    return numberScaleFromRaw(Preferences::shared().text(QStringLiteral("VORNNumberScale")));
}
