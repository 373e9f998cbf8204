#include "Menubar/MenubarMetricPrefs.h"

#include <QSettings>
#include <QVariant>

namespace {

bool flag(const QSettings& settings, const char* key)
{
    return settings.value(QLatin1String(key), false).toBool();
}

} // namespace

double MenubarMetricPrefs::refreshInterval()
{
    bool isNumber = false;
    const double value = QSettings().value(QStringLiteral("menubar.refreshInterval")).toDouble(&isNumber);
    if (!isNumber)
        return 1;
    for (double allowed : {0.5, 1.0, 2.0, 3.0})
        if (value == allowed)
            return value;
    return 1;
}

MenuBarModelScope MenubarMetricPrefs::modelLibraryScope()
{
    const QString scope = QSettings().value(QStringLiteral("menubar.modelLibraryScope")).toString();
    return scope == QLatin1String("favorites") ? MenuBarModelScope::favorites : MenuBarModelScope::all;
}

EnabledMetrics MenubarMetricPrefs::enabledMetrics()
{
    const QSettings settings;
    return {flag(settings, "showLiveActivityInMenuBar"), flag(settings, "menubar.showAverageActivity"),
            flag(settings, "menubar.showAlltimeActivity")};
}
