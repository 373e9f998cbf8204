/*
 * Turns a stored profile name into the scope and name to display, following the matching profile
 * to its template if it has one.
 */
#include "AppView/ViewModels/ModelSettings/ActiveProfileState.h"

std::optional<ActiveProfileState::NamedProfileRef> resolveActiveProfileDisplay(
    const std::optional<QString>& activeName, const QList<ProfileDTO>& modelProfiles,
    const QList<ProfileDTO>& templates)
{
    if (!activeName || activeName->isEmpty())
        return std::nullopt;
    for (const ProfileDTO& profile : modelProfiles) {
        if (profile.name != *activeName)
            continue;
        if (const std::optional<ProfileDTO> matching = profile.matchingTemplate(templates)) {
            const ProfileScope scope = matching->isBuiltin.value_or(false) ? ProfileScope::preset : ProfileScope::global;
            return ActiveProfileState::NamedProfileRef{scope, matching->name};
        }
        // The named profile matches no template, so it keeps model scope, as does a name absent
        // from the list.
        break;
    }
    return ActiveProfileState::NamedProfileRef{ProfileScope::model, *activeName};
}
