/*
 * Answers the tray's preference questions from one cached snapshot. Each getter goes through
 * current(), which reads the settings again when the revision of the shared Preferences differs
 * from the one kept. A new preference needs a field in Read and its value at the matching place in
 * readFrom(), which fills the fields by position.
 */
#include "Menubar/MenubarMetricPrefs.h"

#include "Shared/Preferences.h"

#include <optional>

namespace {

struct Read {
    quint64 revision = 0;
    double refreshInterval = 1;
    MenuBarModelScope modelLibraryScope = MenuBarModelScope::all;
    EnabledMetrics enabledMetrics;
    EnabledSystemItems enabledSystemItems;
};

double refreshIntervalIn(const Preferences& preferences)
{
    const std::optional<double> value = preferences.number(QStringLiteral("menubar.refreshInterval"));
    if (!value)
        return 1;
    for (double allowed : {0.5, 1.0, 2.0, 3.0})
        if (*value == allowed)
            return allowed;
    return 1;
}

Read readFrom(const Preferences& preferences)
{
    const QString scope = preferences.text(QStringLiteral("menubar.modelLibraryScope"));
    return {preferences.revision(),
            refreshIntervalIn(preferences),
            scope == QLatin1String("favorites") ? MenuBarModelScope::favorites : MenuBarModelScope::all,
            {preferences.flag(QStringLiteral("showLiveActivityInMenuBar")),
             preferences.flag(QStringLiteral("menubar.showAverageActivity")),
             preferences.flag(QStringLiteral("menubar.showAlltimeActivity"))},
            {preferences.flag(QStringLiteral("menubar.showCPU")), preferences.flag(QStringLiteral("menubar.showGPU")),
             preferences.flag(QStringLiteral("menubar.showMemory"))}};
}

// The reference stays valid, but a later call may overwrite what it refers to, so the getters
// return copies.
const Read& current()
{
    static std::optional<Read> kept;
    const Preferences& preferences = Preferences::shared();
    if (!kept || kept->revision != preferences.revision())
        kept = readFrom(preferences);
    return *kept;
}

} // namespace

double MenubarMetricPrefs::refreshInterval()
{
    return current().refreshInterval;
}

MenuBarModelScope MenubarMetricPrefs::modelLibraryScope()
{
    return current().modelLibraryScope;
}

EnabledMetrics MenubarMetricPrefs::enabledMetrics()
{
    return current().enabledMetrics;
}

EnabledSystemItems MenubarMetricPrefs::enabledSystemItems()
{
    return current().enabledSystemItems;
}
