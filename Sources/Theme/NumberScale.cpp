#include "Theme/NumberScale.h"

#include <QSettings>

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
    return numberScaleFromRaw(QSettings().value(QStringLiteral("VORNNumberScale")).toString());
}
