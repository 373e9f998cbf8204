/*
 * Derives what the tool rows show from the switches, the model's abilities and the screen
 * permission, without keeping any state.
 */
#include "AppView/ViewModels/AskAISettings/AskAIToolRowsState.h"

#include "Shared/Localized.h"

AskAIToolRowsState AskAIToolRowsState::make(const AskAIToolPrefs& tools, bool modelReadsImages, bool isLast,
                                            bool screenGranted)
{
    AskAIToolRowsState state;
    state.showsChoices = tools.enabled;
    // With tools on, the checkboxes follow the switch, so it no longer ends the group.
    state.switchRowIsLast = isLast && !tools.enabled;
    state.screenEnabled = modelReadsImages;
    state.screenDetail = modelReadsImages
                             ? localized("askai.tools.screen.sub",
                                         "Takes a screenshot when you ask about something on your screen. Vorn windows "
                                         "are left out.")
                             : localized("askai.tools.screen.needs_vision", "Needs a vision (VLM) model.");
    // The notice appears only when permission is the one thing lacking: with screen capture off or
    // a model without vision it would ask for nothing useful.
    state.showsScreenNotice = tools.enabled && modelReadsImages && tools.screenCapture && !screenGranted;
    return state;
}
