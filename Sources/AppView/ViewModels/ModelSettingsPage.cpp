/*
 * Gives each model settings page its localised title through a single switch, with the
 * experimental title returned after it.
 */
#include "AppView/ViewModels/ModelSettingsPage.h"

#include "Shared/Localized.h"

QString title(ModelSettingsPage page)
{
    switch (page) {
    case ModelSettingsPage::profiles:
        return localized("settings.section.profiles", "Profiles", "Title of the per-model Profiles page and its row");
    case ModelSettingsPage::acceleration:
        return localized("settings.acceleration.section", "Acceleration",
                         "Section header above the Acceleration settings group");
    case ModelSettingsPage::memory:
        return localized("settings.memory.section", "Memory Saving",
                         "Title of the per-model Memory Saving page and its row");
    case ModelSettingsPage::advanced:
        return localized("settings.advanced.section", "Advanced Settings",
                         "Section header above the Advanced tab fields");
    // Leaves the switch for the return below it, so the function ends in a title on every path. A
    // page added to the enum without its own case would also get the experimental title.
    case ModelSettingsPage::experimental:
        break;
    }
    return localized("settings.advanced.experimental.section", "Experimental Features",
                     "Section header above the Experimental settings group");
}
