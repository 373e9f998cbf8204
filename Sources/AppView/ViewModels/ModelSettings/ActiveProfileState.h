#pragma once

#include "Net/DTO/ProfileDTO.h"
#include "Net/DTO/ProfileScope.h"

#include <QList>
#include <QString>

#include <optional>

// Which profile the working settings of a model follow.
struct ActiveProfileState {
    struct NamedProfileRef {
        ProfileScope scope = ProfileScope::model;
        QString name;
        bool operator==(const NamedProfileRef&) const = default;
    };

    enum class Case {
        named,     // the working settings are those of `named`
        working,   // they differ from what was loaded, perhaps starting from `named`
        defaults,  // no profile and no change
    };

    Case state = Case::defaults;
    std::optional<NamedProfileRef> named;  // the profile (named), the base of the edits (working)

    static ActiveProfileState namedProfile(ProfileScope scope, QString name)
    {
        return {Case::named, NamedProfileRef{scope, std::move(name)}};
    }
    static ActiveProfileState working(std::optional<NamedProfileRef> basedOn) { return {Case::working, basedOn}; }
    static ActiveProfileState defaultsState() { return {}; }

    bool operator==(const ActiveProfileState&) const = default;
};

// The profile to show as active for a model's stored active-profile name: none
// for no name; a template that a model profile still matches, as a preset when
// built in and global otherwise; else the name itself as a model profile.
std::optional<ActiveProfileState::NamedProfileRef> resolveActiveProfileDisplay(
    const std::optional<QString>& activeName, const QList<ProfileDTO>& modelProfiles,
    const QList<ProfileDTO>& templates);
