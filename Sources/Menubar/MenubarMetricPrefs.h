#pragma once

#include "Menubar/EnabledMetrics.h"
#include "Menubar/MenuBarModelScope.h"

// The tray's metric preferences. They are read from the user settings once
// and again after each change made through the application's preferences,
// so a change applies at the next read while the tray's samples and polls,
// several a second, read no settings at all.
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
