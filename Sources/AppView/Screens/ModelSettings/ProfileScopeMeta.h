#pragma once

#include "Net/DTO/ProfileScope.h"

#include <QColor>
#include <QString>

#include <optional>

struct VORNTheme;

// The words and the colour of a profile's scope, shared by every profile view.
struct ProfileScopeMeta {
    static QString label(ProfileScope scope);
    // Preset amber, global a fixed purple, model blue; no scope the tertiary text colour.
    static QColor color(const std::optional<ProfileScope>& scope, const VORNTheme& theme);
};
