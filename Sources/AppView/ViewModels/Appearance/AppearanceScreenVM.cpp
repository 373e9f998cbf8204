/*
 * Binds the screen's controls to the shared preference store without keeping a copy of any value.
 * A control passes one of the constants below to a getter or setter, which turns it into a store
 * call with that key and fallback. Writes emit nothing here; the news comes back through the
 * store's own change signal.
 */
#include "AppView/ViewModels/Appearance/AppearanceScreenVM.h"

#include "AppView/AppServices.h"
#include "Shared/Preferences.h"

using P = AppearanceScreenVM::Preference;

// The type of a fallback matters as well as its value: value() reads the key as a number only when
// the fallback is a double, so writing 1 here instead of 1.0 would switch it to text.
const P AppearanceScreenVM::refreshInterval{"menubar.refreshInterval", 1.0};
const P AppearanceScreenVM::showDockIcon{"showDockIcon", false};
const P AppearanceScreenVM::showLiveActivity{"showLiveActivityInMenuBar", false};
const P AppearanceScreenVM::showAverageActivity{"menubar.showAverageActivity", false};
const P AppearanceScreenVM::showAlltimeActivity{"menubar.showAlltimeActivity", false};
const P AppearanceScreenVM::showCPUItem{"menubar.showCPU", false};
const P AppearanceScreenVM::showGPUItem{"menubar.showGPU", false};
const P AppearanceScreenVM::showMemoryItem{"menubar.showMemory", false};
const P AppearanceScreenVM::modelLibraryScope{"menubar.modelLibraryScope", QStringLiteral("all")};
const P AppearanceScreenVM::enhancedReadability{"VORNEnhancedReadability", false};
const P AppearanceScreenVM::numberScale{"VORNNumberScale", QStringLiteral("compact")};

AppearanceScreenVM::AppearanceScreenVM(AppServices& services, QObject* parent)
    : QObject(parent)
    , services(services)
{
    // Relayed for whatever key the store reports, so a listener reads its values again instead of
    // assuming its own key changed.
    connect(&Preferences::shared(), &Preferences::changed, this, &AppearanceScreenVM::changed);
}

bool AppearanceScreenVM::flag(const Preference& preference) const
{
    return Preferences::shared().flag(QLatin1String(preference.key), preference.fallback.toBool());
}

void AppearanceScreenVM::setFlag(const Preference& preference, bool on)
{
    Preferences::shared().setValue(QLatin1String(preference.key), on);
}

QVariant AppearanceScreenVM::value(const Preference& preference) const
{
    const QString key = QLatin1String(preference.key);
    if (preference.fallback.typeId() == QMetaType::Double) {
        const std::optional<double> number = Preferences::shared().number(key);
        // A key without a readable number yields the fallback, here still a double, so comparisons
        // in the controls stay numeric.
        return number ? QVariant(*number) : preference.fallback;
    }
    return Preferences::shared().text(key, preference.fallback.toString());
}

void AppearanceScreenVM::setValue(const Preference& preference, const QVariant& value)
{
    Preferences::shared().setValue(QLatin1String(preference.key), value);
}

void AppearanceScreenVM::restoreMenubarIcon()
{
    services.requestMenubarIconRestore();
}
