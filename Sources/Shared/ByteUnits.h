#pragma once

#include <QtGlobal>

// The units every size figure of the system statistics is written in, so two
// figures side by side under one label always mean the same amount: a
// gigabyte is 2^30 bytes and a megabyte 2^20 bytes. Each caller keeps its own
// digit format.
inline constexpr double kBytesPerGigabyte = 1024.0 * 1024.0 * 1024.0;
inline constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

inline double gigabytes(quint64 bytes) { return double(bytes) / kBytesPerGigabyte; }
inline double megabytes(quint64 bytes) { return double(bytes) / kBytesPerMegabyte; }
