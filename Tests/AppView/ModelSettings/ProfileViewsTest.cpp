/*
 * Checks what the profile widgets show for given inputs, without a server or a view model. Banner,
 * detail card and group are built straight from state or input structs and then read back through
 * their accessors as texts, badges, buttons and chips. Callbacks matter twice here: whether one is
 * set helps decide which buttons exist, and a click must report through it. The layout test is
 * separate and checks exact positions of boxes with fixed sizes.
 */
#include "AppView/Screens/ModelSettings/ActiveProfileBanner.h"
#include "Widgets/FlowLayout.h"
#include "AppView/Screens/ModelSettings/ProfileDetailCard.h"
#include "AppView/Screens/ModelSettings/ProfileDetailSections.h"
#include "AppView/Screens/ModelSettings/ProfileGroup.h"
#include "Theme/Components/RowSwitch.h"
#include "AppView/Screens/ModelSettings/ProfileRefreshButton.h"
#include "Theme/Components/VORNButton.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

using Ref = ActiveProfileState::NamedProfileRef;
using Chip = ProfileDetailSections::Chip;
// A callback that is set but does nothing. The widgets treat an empty callback as an action that
// is not offered, so tests pass this one where a button may appear.
const auto nothing = [] {};

struct BannerCase {
    const char* name;
    ActiveProfileState state;
    const char* title;
    const char* subtitle;
    // Compared as a list, so the order of the buttons counts as well as their texts.
    QStringList actions;
};

void PrintTo(const BannerCase& c, std::ostream* out)
{
    *out << c.name;
}

class BannerStates : public testing::TestWithParam<BannerCase> {};

TEST_P(BannerStates, ShowTheirTitleSubtitleAndActions)
{
    const BannerCase& c = GetParam();
    // All three callbacks are given in each row, so a button that is absent is absent because of
    // the state and not for lack of a handler.
    ActiveProfileBanner banner(c.state, false, nothing, nothing, nothing);
    EXPECT_EQ(banner.titleText(), QString::fromUtf8(c.title));
    EXPECT_EQ(banner.subtitleText(), QString::fromUtf8(c.subtitle));
    EXPECT_EQ(banner.actionTexts(), c.actions);
}

// The base of the working state decides the actions. A global base can be updated in place, a
// preset base cannot, and without a base the last action reads Discard because there is no profile
// to go back to. A named profile and the defaults offer nothing, although the callbacks are there.
INSTANTIATE_TEST_SUITE_P(
    States, BannerStates,
    testing::Values(
        BannerCase{"named", ActiveProfileState::namedProfile(ProfileScope::global, "Fast"), "Fast",
                   "Global profile · active on this model", {}},
        BannerCase{"defaults", ActiveProfileState::defaultsState(), "No profile", "Changes save to this model automatically", {}},
        BannerCase{"working_on_global", ActiveProfileState::working(Ref{ProfileScope::global, "Fast"}), "Working profile",
                   "Unsaved · based on Fast (Global)", {"Update Fast", "Save as new", "Revert"}},
        BannerCase{"working_on_preset", ActiveProfileState::working(Ref{ProfileScope::preset, "Balanced"}),
                   "Working profile", "Unsaved · based on Balanced (Preset)", {"Save as new", "Revert"}},
        BannerCase{"working_on_defaults", ActiveProfileState::working(std::nullopt), "Working profile",
                   "Unsaved · based on server defaults", {"Save as new", "Discard"}}),
    [](const testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

TEST(ActiveProfileBanner, AWorkingStateWithoutActionsShowsNoButtons)
{
    // The same kind of state offers buttons in the table above; here empty callbacks remove them
    // all, and the subtitle must still be complete.
    ActiveProfileBanner banner(ActiveProfileState::working(Ref{ProfileScope::model, "Mine"}), true, {}, {}, {});
    EXPECT_TRUE(banner.actionTexts().isEmpty());
    EXPECT_EQ(banner.subtitleText(), QStringLiteral("Unsaved · based on Mine (Model)"));
}

// Builds the smallest inputs for a card, with other fields left at their defaults so that each
// test sets only what it is about. Passing std::nullopt as the scope gives a card that belongs to
// no stored profile, as for the server defaults or the working state.
ProfileDetailCard::Inputs scoped(AnyCodable::Map settings, std::optional<ProfileScope> scope = ProfileScope::global)
{
    ProfileDetailCard::Inputs in;
    in.name = QStringLiteral("Card");
    in.scope = scope;
    in.settings = std::move(settings);
    return in;
}

TEST(ProfileDetailCard, SectionsFollowTheKeysThatArePresent)
{
    // A key brings up its section even when its value is null or 0, but an empty text does not: ""
    // for the parser gives no section, while two spaces give Templates. A key that no section
    // knows adds nothing.
    const std::pair<AnyCodable::Map, QStringList> cases[] = {
        {{}, {}},
        {{{"temperature", AnyCodable(nullptr)}}, {"Sampling"}},
        {{{"reasoning_parser", AnyCodable("")}}, {}},
        {{{"reasoning_parser", AnyCodable("  ")}}, {"Templates"}},
        {{{"index_cache_freq", AnyCodable(0)}}, {"Acceleration"}},
        {{{"top_k", AnyCodable(40)}, {"ttl_seconds", AnyCodable(0)}, {"presence_penalty", AnyCodable(-2)},
          {"is_pinned", AnyCodable(true)}, {"unknown_key", AnyCodable(1)}},
         {"Sampling", "Capacity", "Penalties", "Behavior"}},
    };
    for (const auto& [settings, titles] : cases) {
        ProfileDetailCard card(scoped(settings));
        EXPECT_EQ(card.sections()->sectionTitles(), titles);
    }
    // Sections and the settings count follow different rules: a null temperature opens the
    // Sampling section above, yet counts as 0 settings in the subtitle.
    ProfileDetailCard onlyNull(scoped({{"temperature", AnyCodable(nullptr)}}));
    EXPECT_EQ(onlyNull.subtitleText(), QStringLiteral("Global profile · settings: 0"));
}

TEST(ProfileDetailCard, FiguresAndChipsReadTheirValues)
{
    using Figures = QList<std::pair<QString, QString>>;
    // Token counts use the short form only for the context: 32768 reads 33K, while 4096.9 is cut
    // to 4096. A negative TTL is printed as it is, and an override of only whitespace gives no
    // figure.
    EXPECT_EQ(ProfileDetailSections::capacityFigures({{"max_context_window", AnyCodable(32768)},
                                                     {"max_tokens", AnyCodable(4096.9)},
                                                     {"ttl_seconds", AnyCodable(-1)},
                                                     {"model_type_override", AnyCodable(" \t")}}),
              (Figures{{"Context", "33K tk"}, {"Max Tokens", "4096 tk"}, {"TTL", "-1s"}}));
    // 1e30 does not fit an integer, so the context figure is left out rather than shown wrong. A
    // TTL of 0 has its own word.
    EXPECT_EQ(ProfileDetailSections::capacityFigures({{"max_context_window", AnyCodable(1e30)}, {"ttl_seconds", AnyCodable(0)}}),
              (Figures{{"TTL", "Persistent"}}));
    // A budget that is on without a token count shows 8K. A limit of 0 keeps its chip but turns it
    // off under a plain name. The chips have an order of their own: tool output comes before GPU
    // power, though the keys are listed the other way round.
    EXPECT_EQ(ProfileDetailSections::behaviorChips({{"thinking_budget_enabled", AnyCodable(true)},
                                                   {"gpu_power_limit_w", AnyCodable(0)},
                                                   {"max_tool_result_tokens", AnyCodable(0)}}),
              (QList<Chip>{{"Budget · 8K tk", true}, {"Limit tool output", false}, {"GPU power limit", false}}));
    EXPECT_EQ(ProfileDetailSections::behaviorChips({{"thinking_budget_enabled", AnyCodable(false)},
                                                   {"gpu_power_limit_w", AnyCodable(150)}}),
              (QList<Chip>{{"Thinking budget", false}, {"GPU 150 W", true}}));
    // The drafter quant chip depends on DFlash: while DFlash is off, its own enabled flag is
    // ignored and no chip appears.
    EXPECT_EQ(ProfileDetailSections::accelerationChips({{"dflash_enabled", AnyCodable(false)},
                                                       {"dflash_draft_quant_enabled", AnyCodable(true)}}),
              (QList<Chip>{{"DFlash", false}}));
    EXPECT_EQ(ProfileDetailSections::accelerationChips({{"dflash_enabled", AnyCodable(true)},
                                                       {"dflash_draft_quant_enabled", AnyCodable(true)},
                                                       {"index_cache_freq", AnyCodable(4)}}),
              (QList<Chip>{{"DFlash", true}, {"Drafter quant · W4 G64", true}, {"IndexCache · every 4", true}}));
    // The entries of a list count as keys, so "a" and "b" give 2, and the parser name loses its
    // outer spaces.
    EXPECT_EQ(ProfileDetailSections::templateChips(
                  {{"forced_ct_kwargs", AnyCodable(AnyCodable::Array{AnyCodable("a"), AnyCodable("b")})},
                   {"reasoning_parser", AnyCodable(" qwen3 ")}}),
              (QList<Chip>{{"Reasoning · qwen3", true}, {"Forced CT · keys: 2", true}}));
}

TEST(ProfileDetailCard, HeaderFollowsWhatTheCardShows)
{
    // No scope and no working flag make this the card of the server defaults, which has a fixed
    // explanation as its subtitle and nothing to click.
    ProfileDetailCard::Inputs defaults = scoped({}, std::nullopt);
    defaults.compact = true;
    ProfileDetailCard serverDefaults(defaults);
    EXPECT_EQ(serverDefaults.iconSymbol(), QStringLiteral("gauge.medium"));
    EXPECT_TRUE(serverDefaults.badges().isEmpty());
    EXPECT_TRUE(serverDefaults.buttonTexts().isEmpty());
    EXPECT_EQ(serverDefaults.exposeSwitch(), nullptr);
    EXPECT_EQ(serverDefaults.subtitleText(),
              QStringLiteral("Falls back here when no profile is set, or when a profile leaves a field empty"));

    // Only isActive changes against the card above, so the new badge can come from nothing else.
    defaults.isActive = true;
    EXPECT_EQ(ProfileDetailCard(defaults).badges(), QStringList{QStringLiteral("ACTIVE")});

    ProfileDetailCard::Inputs working = scoped({}, std::nullopt);
    // The working card is active too, but UNSAVED takes the place of ACTIVE; the two badges are
    // not shown together.
    working.isActive = working.isWorking = working.hasWorking = true;
    ProfileDetailCard workingCard(working);
    EXPECT_EQ(workingCard.iconSymbol(), QStringLiteral("sparkles"));
    EXPECT_EQ(workingCard.badges(), QStringList{QStringLiteral("UNSAVED")});
    EXPECT_EQ(workingCard.subtitleText(), QStringLiteral("Working profile · based on server defaults"));

    ProfileDetailCard::Inputs preset = scoped({}, ProfileScope::preset);
    // Four callbacks are set, yet only Done and Apply may appear: a preset offers no trash button
    // even with a delete handler. hasWorking keeps its default here.
    preset.onApply = preset.onDelete = preset.onClosePreview = preset.onUpdateFromWorking = nothing;
    preset.isWorkingBase = true;
    ProfileDetailCard presetCard(preset);
    EXPECT_EQ(presetCard.buttonTexts(), (QStringList{"Done", "Apply"}));
    EXPECT_EQ(presetCard.badges(), QStringList{QStringLiteral("BASE OF WORKING")});
    EXPECT_EQ(presetCard.iconSymbol(), QStringLiteral("cpu"));

    ProfileDetailCard::Inputs model = scoped({}, ProfileScope::model);
    model.onApply = model.onDelete = model.onUpdateFromWorking = nothing;
    // The card is already active, so Apply must be missing although onApply is set.
    model.isActive = model.hasWorking = true;
    QList<bool> flips;
    // The lambda writes to flips by reference. flips is declared before the card, so it outlives
    // the card that holds the callback.
    model.onToggleExpose = [&](bool on) { flips << on; };
    model.exposeAsModel = true;
    model.hasEngineFields = true;
    ProfileDetailCard modelCard(model);
    EXPECT_EQ(modelCard.buttonTexts(), (QStringList{"Update with Current Settings", "trash"}));
    ASSERT_NE(modelCard.exposeSwitch(), nullptr);
    // The callback receives the value asked for, the opposite of the stored one: true is stored,
    // so the click reports false. The switch does not move by itself; whoever handles the callback
    // has to bring the new value back through the inputs.
    modelCard.exposeSwitch()->click();
    EXPECT_EQ(flips, QList<bool>{false});
    EXPECT_TRUE(modelCard.exposeSwitch()->isOn()) << "the switch shows the stored value until the profile changes";
}

TEST(ProfileGroup, AGroupWithoutNamesSaysSoAndKeepsItsButtons)
{
    ProfileGroup::Inputs inputs;
    inputs.scope = ProfileScope::global;
    inputs.label = QStringLiteral("Global Profiles");
    inputs.canSaveCurrent = true;
    // The save button depends on canSaveCurrent and the refresh button on its callback. With empty
    // callbacks the first exists and the second does not.
    ProfileGroup group(inputs, {});
    EXPECT_EQ(group.emptyText(), QStringLiteral("No global profiles yet."));
    EXPECT_TRUE(group.chips().isEmpty());
    EXPECT_NE(group.saveCurrentButton(), nullptr);
    EXPECT_EQ(group.refreshButton(), nullptr);

    ProfileGroup::Callbacks presets;
    presets.onRefresh = nothing;
    ProfileGroup::Inputs refreshing;
    refreshing.scope = ProfileScope::preset;
    refreshing.names = {QStringLiteral("a")};
    // A running refresh disables the button, so it cannot be started twice, and swaps the symbol.
    refreshing.isRefreshing = true;
    ProfileGroup presetGroup(refreshing, presets);
    ASSERT_NE(presetGroup.refreshButton(), nullptr);
    EXPECT_FALSE(presetGroup.refreshButton()->isEnabled());
    EXPECT_EQ(presetGroup.refreshButton()->symbol(), QStringLiteral("arrow.triangle.2.circlepath"));
    refreshing.isRefreshing = false;
    // New inputs are applied to the living group, and the button is asked for again afterwards
    // instead of being kept in a pointer across the update.
    presetGroup.setInputs(refreshing);
    EXPECT_TRUE(presetGroup.refreshButton()->isEnabled());
    EXPECT_EQ(presetGroup.refreshButton()->symbol(), QStringLiteral("arrow.clockwise"));
    EXPECT_EQ(presetGroup.saveCurrentButton(), nullptr);
}

// Fixed-size boxes for the flow layout.
QWidget* box(QWidget& host, int width, int height)
{
    // The host owns the child through the Qt parent link and deletes it, so the tests never delete
    // a box themselves.
    auto* child = new QWidget(&host);
    child->setFixedSize(width, height);
    return child;
}

TEST(FlowLayout, WrapsOnlyWhenTheNextChildPassesTheWidth)
{
    QWidget host;
    // The spacing of 6 applies across and down. The first row takes 40 + 6 + 54 = 100, and its
    // height is that of its tallest child, 20. The layout belongs to the host, which lives on the
    // stack until the test ends.
    auto* flow = new FlowLayout(6, &host);
    QWidget* a = box(host, 40, 10);
    QWidget* b = box(host, 54, 20);
    QWidget* c = box(host, 200, 10);
    flow->addWidget(a);
    flow->addWidget(b);
    flow->addWidget(c);
    // a and b exactly fill 100; c goes alone on the next row, wider than the width.
    EXPECT_EQ(flow->heightForWidth(100), 20 + 6 + 10);
    // Sets the positions directly, so the host need not be shown. b starts at 40 + 6 = 46, and the
    // second row at 20 + 6 = 26. c keeps its 200 although the row has only 100: children are
    // moved, never squeezed.
    flow->setGeometry(QRect(0, 0, 100, 36));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 40, 10));
    EXPECT_EQ(b->geometry(), QRect(46, 0, 54, 20));
    EXPECT_EQ(c->geometry(), QRect(0, 26, 200, 10));
    // A width of 0 puts every child on a row of its own.
    EXPECT_EQ(flow->heightForWidth(0), 10 + 6 + 20 + 6 + 10);

    QWidget empty;
    // Without children there is no row and no spacing either, so the height is 0.
    auto* none = new FlowLayout(6, &empty);
    EXPECT_EQ(none->heightForWidth(100), 0);
}

}
