#pragma once

#include <QString>

// A byte count as a short size in binary steps ("1.50 KB", "15.0 GB"), with "."
// as the decimal separator whatever the locale. TB is the largest unit.
QString formatBytes(qint64 bytes);
