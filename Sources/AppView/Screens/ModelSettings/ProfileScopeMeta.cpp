/*
 * Maps a profile scope to its localized word and to its colour. Both are plain lookups that keep
 * no state, so each call depends on its arguments alone.
 */
#include "AppView/Screens/ModelSettings/ProfileScopeMeta.h"

#include "Shared/Localized.h"
#include "Theme/VORNTheme.h"

QString ProfileScopeMeta::label(ProfileScope scope)
{
    switch (scope) {
    case ProfileScope::preset:
        return localized("profile.scope.preset", "Preset", "Scope of a profile shipped with the server");
    case ProfileScope::global:
        return localized("profile.scope.global", "Global", "Scope of a profile shared by all models");
    case ProfileScope::model:
        // Leaving the switch makes the model word the fallback: a value outside the three
        // enumerators gets it too.
        break;
    }
    return localized("profile.scope.model", "Model", "Scope of a profile of one model");
}

QColor ProfileScopeMeta::color(const std::optional<ProfileScope>& scope, const VORNTheme& theme)
{
    if (!scope)
        return theme.textTertiary;
    switch (*scope) {
    case ProfileScope::preset:
        return theme.amberDot;
    case ProfileScope::global:
        return QColor::fromRgb(175, 82, 222);
    case ProfileScope::model:
        break;
    }
    return theme.blueDot;
}
