#pragma once

// The sub-pages of a model's settings screen, in declaration order.
enum class ModelSettingsPage { profiles, acceleration, memory, advanced, experimental };

#include <QString>

namespace ModelSettingsPages {

// "Profiles", "Acceleration", "Memory Saving", "Advanced Settings", "Experimental Features".
QString title(ModelSettingsPage page);

}
