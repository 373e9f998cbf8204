/*
 * Looks up two localized strings for a settings sub-page: its own title and its group's title.
 */
#include "AppView/AskAIPage.h"

#include "Shared/Localized.h"

namespace AskAIPages {

QString title(AskAIPage page)
{
    if (page == AskAIPage::presets)
        return localized("askai.section.presets", "Presets", "Ask AI settings sub-page: presets");
    // Both textAdvanced and voiceAdvanced get this title; sectionTitle tells them apart.
    return localized("askai.section.advanced", "Advanced Settings", "Ask AI settings sub-page: advanced settings");
}

QString sectionTitle(AskAIPage page)
{
    if (page == AskAIPage::voiceAdvanced)
        return localized("talkai.section", "Ask via Voice", "Ask AI settings group: voice");
    // Reached by presets as well as textAdvanced.
    return localized("askai.section.text", "Ask via Text", "Ask AI settings group: text");
}

}
