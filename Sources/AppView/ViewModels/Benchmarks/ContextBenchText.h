#pragma once

#include "Net/DTO/ContextBenchResultDTO.h"

#include <QString>

#include <optional>

// The texts of the Context benchmark screen that are built from numbers:
// token counts in the locale's digit grouping, speeds, durations and
// percentages as whole numbers (halves away from zero). A value too large
// for a whole number reads as the em dash.
namespace ContextBenchText {

QString grouped(qint64 tokens);
// "16k" for 16384: the size in units of 1024, not localised.
QString targetLabel(qint64 tokens);
// "43%" for 42.5.
QString percentLabel(double progress);
// The share of the bar a percentage fills, from 0 to 1 (0 for an unusable value).
double barFraction(double progress);
// "1,523 tok/s", or the em dash without a speed above 0.
QString prefillTpsLabel(const ContextBenchResultDTO& result);
QString cappedByLabel(const ContextBenchResultDTO& result);
// "59s", "1m 0s", "62m 5s": minutes never become hours.
QString durationLabel(double seconds);

}
