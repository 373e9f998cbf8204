#pragma once

#include "Net/DTO/ANETuningRecommendationDTO.h"

#include <QString>

// The one-line summary of the split a tuning run recommends.
namespace ANERecommendationText {

// A server fraction as a whole percentage, halves away from zero. A fraction
// that is not finite counts as 0, one outside 0 to 1 as the nearer bound, so
// no garbage or overflowing number is ever converted.
qint64 percent(std::optional<double> fraction);

QString text(const ANETuningRecommendationDTO& recommendation);

}
