#pragma once

#include "AskAI/AskAIToolPrefs.h"

#include <functional>

class QWidget;

// Makes the screen's tool rows over one set of tool switches: read with
// `tools`, written with `setTools`; screen capture follows `modelReadsImages`.
// The pages that show tool rows make them anew when the model's abilities change.
using AskAIToolRowsFactory = std::function<QWidget*(std::function<AskAIToolPrefs()> tools,
                                                    std::function<void(const AskAIToolPrefs&)> setTools,
                                                    bool modelReadsImages, bool isLast)>;
