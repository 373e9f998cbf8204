/*
 * Maps a settings page value to its translated title through a single switch; the text is looked
 * up again at each call, so nothing is kept between calls.
 */
#include "AppView/ModelSettingsPage.h"

#include "Shared/Localized.h"

namespace ModelSettingsPages {

QString title(ModelSettingsPage page)
{
    // Leaving out a default label lets the compiler warn when a new enumerator has no title.
    switch (page) {
    case ModelSettingsPage::profiles:
        return localized("modelsettings.page.profiles", "Profiles", "Title of a model's settings page: profiles");
    case ModelSettingsPage::acceleration:
        return localized("modelsettings.page.acceleration", "Acceleration", "Title of a model's settings page: acceleration");
    case ModelSettingsPage::memory:
        return localized("modelsettings.page.memory", "Memory Saving", "Title of a model's settings page: memory saving");
    case ModelSettingsPage::advanced:
        return localized("modelsettings.page.advanced", "Advanced Settings", "Title of a model's settings page: advanced");
    case ModelSettingsPage::experimental:
        return localized("modelsettings.page.experimental", "Experimental Features",
                         "Title of a model's settings page: experimental features");
    }
    // Reached for a value outside the enumerators, such as a cast integer; the caller then gets a
    // null string.
    return {};
}

}
