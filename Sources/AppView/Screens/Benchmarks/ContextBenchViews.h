#pragma once

#include "Net/DTO/ContextBenchResultDTO.h"
#include "Net/DTO/ModelDTO.h"

#include <QString>

#include <optional>

class QWidget;

// The parts of the Context benchmark screen that only show what they are given.
namespace ContextBenchViews {

// A run under way: spinner, the server's message (or "Starting…"), the
// percentage and the bar.
QWidget* progressCard(const QString& message, double progress);
// The applied size headline, the measurements and the hints of a result.
QWidget* resultSection(const ContextBenchResultDTO& result);
// The amber note above the start button that a run is long and disruptive.
QWidget* warningCallout();

}
