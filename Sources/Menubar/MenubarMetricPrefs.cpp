#include "Menubar/MenubarMetricPrefs.h"

#include "Shared/Preferences.h"

double MenubarMetricPrefs::refreshInterval()
{
    const std::optional<double> value = Preferences::shared().number(QStringLiteral("menubar.refreshInterval"));
    if (!value)
        return 1;
    for (double allowed : {0.5, 1.0, 2.0, 3.0})
        if (*value == allowed)
            return allowed;
    return 1;
}

MenuBarModelScope MenubarMetricPrefs::modelLibraryScope()
{
    const QString scope = Preferences::shared().text(QStringLiteral("menubar.modelLibraryScope"));
    return scope == QLatin1String("favorites") ? MenuBarModelScope::favorites : MenuBarModelScope::all;
}

EnabledMetrics MenubarMetricPrefs::enabledMetrics()
{
    const Preferences& preferences = Preferences::shared();
    return {preferences.flag(QStringLiteral("showLiveActivityInMenuBar")),
            preferences.flag(QStringLiteral("menubar.showAverageActivity")),
            preferences.flag(QStringLiteral("menubar.showAlltimeActivity"))};
}

EnabledSystemItems MenubarMetricPrefs::enabledSystemItems()
{
    const Preferences& preferences = Preferences::shared();
    return {preferences.flag(QStringLiteral("menubar.showCPU")), preferences.flag(QStringLiteral("menubar.showGPU")),
            preferences.flag(QStringLiteral("menubar.showMemory"))};
}
