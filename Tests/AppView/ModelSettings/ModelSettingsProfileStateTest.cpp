// Which profile a model's working settings follow: the resolution of the
// stored active-profile name, and the state the view model derives from it.
#include "AppView/ViewModels/ModelSettings/ActiveProfileState.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include <gtest/gtest.h>

namespace {

using Ref = ActiveProfileState::NamedProfileRef;

// The display name is the upper-cased name, so a test can tell which of the two it got back:
// identity "t" against display name "T". The source template and the built-in flag stay unset
// unless passed, and an unset flag is a different input from false.
ProfileDTO profile(const char* name, std::optional<AnyCodable::Map> settings, std::optional<QString> source = {},
                   std::optional<bool> builtin = {})
{
    ProfileDTO result;
    result.name = QString::fromUtf8(name);
    result.displayName = result.name.toUpper();
    result.settings = std::move(settings);
    result.sourceTemplate = std::move(source);
    result.isBuiltin = builtin;
    return result;
}

// Both maps hold the same number, once as an integer and once as a floating-point value. The
// kind_mismatch_is_model case relies on the two comparing as different settings.
const AnyCodable::Map kWhole{{QStringLiteral("top_k"), 40}};
const AnyCodable::Map kReal{{QStringLiteral("top_k"), 40.0}};

struct ResolveCase {
    const char* name;
    std::optional<QString> active;
    QList<ProfileDTO> profiles;
    QList<ProfileDTO> templates;
    std::optional<Ref> expected;
};

// GoogleTest finds this overload through the namespace of ResolveCase, so it must stay beside the
// type. Failures then show the case name instead of raw bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

class Resolution : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(Resolution, ShowsTheTemplateAModelProfileStillMirrors)
{
    const ResolveCase& c = GetParam();
    EXPECT_EQ(resolveActiveProfileDisplay(c.active, c.profiles, c.templates), c.expected);
}

// A template is shown in place of the profile only when it has the source template's name and
// equal settings; otherwise the result is the profile's own name under model scope, even if no
// such profile exists. In first_equal_template_of_the_name, the first "t" holds 40.0 and is passed
// over, so the second, holding 40 and not built in, gives global rather than preset. An unset
// built-in flag also gives global.
INSTANTIATE_TEST_SUITE_P(
    Profiles, Resolution,
    ::testing::Values(
        ResolveCase{"no_name", std::nullopt, {}, {}, std::nullopt},
        ResolveCase{"empty_name", QString(), {profile("", kWhole)}, {}, std::nullopt},
        ResolveCase{"built_in_is_preset", QStringLiteral("p"), {profile("p", kWhole, QStringLiteral("t"))},
                    {profile("t", kWhole, {}, true)}, Ref{ProfileScope::preset, QStringLiteral("t")}},
        ResolveCase{"not_built_in_is_global", QStringLiteral("p"), {profile("p", kWhole, QStringLiteral("t"))},
                    {profile("t", kWhole)}, Ref{ProfileScope::global, QStringLiteral("t")}},
        ResolveCase{"kind_mismatch_is_model", QStringLiteral("p"), {profile("p", kWhole, QStringLiteral("t"))},
                    {profile("t", kReal, {}, true)}, Ref{ProfileScope::model, QStringLiteral("p")}},
        ResolveCase{"absent_settings_equal_empty", QStringLiteral("p"), {profile("p", std::nullopt, QStringLiteral("t"))},
                    {profile("t", AnyCodable::Map{}, {}, false)}, Ref{ProfileScope::global, QStringLiteral("t")}},
        ResolveCase{"first_equal_template_of_the_name", QStringLiteral("p"),
                    {profile("p", kWhole, QStringLiteral("t"))},
                    {profile("t", kReal, {}, true), profile("t", kWhole, {}, false)},
                    Ref{ProfileScope::global, QStringLiteral("t")}},
        ResolveCase{"no_source_template", QStringLiteral("p"), {profile("p", kWhole)}, {profile("p", kWhole, {}, true)},
                    Ref{ProfileScope::model, QStringLiteral("p")}},
        ResolveCase{"unknown_name", QStringLiteral("gone"), {profile("p", kWhole)}, {},
                    Ref{ProfileScope::model, QStringLiteral("gone")}}));

TEST(ActiveProfile, StateFollowsTheNameAndTheDirtyFlag)
{
    ModelSettingsScreenVM vm;
    vm.setTemplates({profile("t", kWhole, {}, true)});
    // Without an active name a clean view model is at its defaults, even though a template is
    // loaded.
    EXPECT_EQ(vm.activeProfileState(), ActiveProfileState::defaultsState());
    vm.setProfileDirty(true);
    EXPECT_EQ(vm.activeProfileState(), ActiveProfileState::working(std::nullopt));
    // Working settings based on no profile must stay distinct from working settings based on a
    // profile with an empty name.
    EXPECT_NE(vm.activeProfileState(), ActiveProfileState::working(Ref{ProfileScope::model, QString()}));

    vm.setActiveProfileScope(ProfileScope::preset);
    vm.setActiveProfileName(QStringLiteral("t"));
    EXPECT_EQ(vm.activeProfileState(), ActiveProfileState::working(Ref{ProfileScope::preset, QStringLiteral("t")}));
    // The display state differs from the active state only in the name: identity "t" is replaced
    // by the loaded template's display name "T".
    EXPECT_EQ(vm.displayProfileState(), ActiveProfileState::working(Ref{ProfileScope::preset, QStringLiteral("T")}));
    vm.setProfileDirty(false);
    EXPECT_EQ(vm.activeProfileState(), ActiveProfileState::namedProfile(ProfileScope::preset, QStringLiteral("t")));
    EXPECT_EQ(vm.displayProfileState(), ActiveProfileState::namedProfile(ProfileScope::preset, QStringLiteral("T")));

    // Model profiles are looked up among the model's own; a name not found shows as it is.
    vm.setActiveProfileScope(ProfileScope::model);
    // Only the scope has changed and no model profiles were set, so the lower-case "t" shows that
    // the loaded template is not consulted here.
    EXPECT_EQ(vm.displayProfileState(), ActiveProfileState::namedProfile(ProfileScope::model, QStringLiteral("t")));
}

}
