#pragma once

#include "Menubar/EnabledMetrics.h"
#include "Menubar/MenuBarModelScope.h"

// The tray's metric preferences, read afresh from the user settings on every
// access so a change made anywhere applies at the next read.
class MenubarMetricPrefs {
public:
    // "menubar.refreshInterval" when it is exactly 0.5, 1, 2 or 3 seconds, else 1.
    static double refreshInterval();
    // "menubar.modelLibraryScope": "favorites", anything else means all.
    static MenuBarModelScope modelLibraryScope();
    // "showLiveActivityInMenuBar", "menubar.showAverageActivity", "menubar.showAlltimeActivity".
    static EnabledMetrics enabledMetrics();
    // "menubar.showCPU", "menubar.showGPU", "menubar.showMemory".
    static EnabledSystemItems enabledSystemItems();
};
