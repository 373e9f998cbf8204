#pragma once

#include "Net/AdminAPI.h"

#include <QLocale>
#include <QString>

#include <cmath>

// Texts that the hub, quantization, upload and benchmark operations put into
// their paths and queries.

// A boolean query value: "true" or "false".
inline QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// `prefix`, the task or run id as one path segment, then `suffix`:
// idPath("/admin/api/bench/", "r1", "/cancel") is "/admin/api/bench/r1/cancel".
inline QString idPath(const QString& prefix, const QString& id, const QString& suffix = {})
{
    return prefix + AdminAPI::segment(id) + suffix;
}

// A Zq level as a query value: "4" for a whole level (never "4.0"), else the
// shortest text that reads back as the same number ("3.5"); always with a full
// stop, whatever the locale.
inline QString zqLevelText(double level)
{
    if (std::isfinite(level) && std::round(level) == level)
        return QString::number(level, 'f', 0);
    return QString::number(level, 'g', QLocale::FloatingPointShortest);
}
