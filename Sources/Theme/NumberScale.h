#pragma once

#include <QString>

// The user's choice between compact and exact counts in the main window,
// kept under "VORNNumberScale" as its raw string.
enum class NumberScale { compact, exact };

QString numberScaleRawValue(NumberScale scale);
// Anything but the exact word "exact" (absent, empty, other case) reads as compact.
NumberScale numberScaleFromRaw(const QString& raw);
// Read afresh on every call, so a change applies at the next redraw.
NumberScale storedNumberScale();
