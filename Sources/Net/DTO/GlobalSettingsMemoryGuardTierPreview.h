/*
 * Breaks down the memory figures behind one memory guard tier; GlobalSettingsSystemInfo holds a
 * map of these.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct GlobalSettingsMemoryGuardTierPreview {
    std::optional<qint64> reserveBytes;
    std::optional<qint64> freeBytes;
    std::optional<qint64> inactiveBytes;
    std::optional<qint64> otherAppsBytes;
    std::optional<qint64> staticBytes;
    std::optional<qint64> dynamicBytes;
    std::optional<qint64> metalCapBytes;
    std::optional<qint64> ceilingBytes;
    /* The only field that is not a byte count; being plain text, it accepts words this program
       does not know. */
    std::optional<QString> binding;

    VORN_RECORD(GlobalSettingsMemoryGuardTierPreview, reserveBytes, freeBytes, inactiveBytes, otherAppsBytes,
                staticBytes, dynamicBytes, metalCapBytes, ceilingBytes, binding)
};
