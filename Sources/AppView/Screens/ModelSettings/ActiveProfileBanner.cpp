/*
 * Shows an ActiveProfileState as a card with a coloured dot, two lines of text and, for working
 * edits, a row of buttons. The constructor builds the fixed frame once and leaves texts, colours
 * and buttons to refresh, which setState runs again when the state differs. The buttons are
 * rebuilt on each refresh and hold copies of the callbacks given at construction. Nothing here
 * changes the state on a press; a new one has to arrive through setState.
 */
#include "AppView/Screens/ModelSettings/ActiveProfileBanner.h"

#include "AppView/Screens/Common/LayoutSlot.h"
#include "AppView/Screens/ModelSettings/ProfileScopeMeta.h"
#include "AppView/Screens/ModelSettings/ProfileSurface.h"
#include "AppView/Screens/ModelSettings/ScopeDot.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

bool isWorking(const ActiveProfileState& state)
{
    return state.state == ActiveProfileState::Case::working;
}

// Returns a function of the theme instead of a fixed colour, so the opacity is picked each time
// the colour is resolved: amberAt(0.08, 0.07) gives 0.08 in a dark theme and 0.07 in a light one.
ThemeColor amberAt(qreal dark, qreal light)
{
    return [dark, light](const VORNTheme& theme) { return withOpacity(theme.amberDot, theme.isDark ? dark : light); };
}

}

// isSlim affects just the margins set here and is not kept, so a banner cannot change its density
// later. An empty callback is allowed and means that its button is left out.
ActiveProfileBanner::ActiveProfileBanner(ActiveProfileState state, bool isSlim, Action onUpdateBasedOn,
                                         Action onSaveAsNew, Action onRevert, QWidget* parent)
    : QWidget(parent)
    , state(std::move(state))
    , onUpdateBasedOn(std::move(onUpdateBasedOn))
    , onSaveAsNew(std::move(onSaveAsNew))
    , onRevert(std::move(onRevert))
{
    setObjectName(QStringLiteral("active-profile-banner"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 0, 14, 12);
    card = new ProfileSurface(themeColor(&VORNTheme::groupBg), themeColor(&VORNTheme::groupBorder),
                              vornTheme().cornerRadius);
    outer->addWidget(card);

    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(isSlim ? 12 : 14, isSlim ? 10 : 12, isSlim ? 12 : 14, isSlim ? 10 : 12);
    row->setSpacing(12);
    dot = new ScopeDot(8, themeColor(&VORNTheme::textTertiary));
    row->addWidget(dot, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title = new ThemeText({}, themeFont(13.5, QFont::DemiBold), themeColor(&VORNTheme::text));
    title->setLines(ThemeText::Lines::single);
    subtitle = new ThemeText({}, themeFont(11.5), themeColor(&VORNTheme::textSecondary));
    subtitle->setLines(ThemeText::Lines::single);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    actions = new QHBoxLayout;
    actions->setSpacing(6);
    row->addLayout(actions);
    refresh();
}

// An equal state returns early, which keeps the existing buttons instead of tearing them down and
// creating them again.
void ActiveProfileBanner::setState(const ActiveProfileState& newState)
{
    if (newState == state)
        return;
    state = newState;
    refresh();
}

QString ActiveProfileBanner::titleText() const
{
    return title->text();
}

QString ActiveProfileBanner::subtitleText() const
{
    return subtitle->text();
}

// Reads the texts back from the layout, so the result follows the buttons really placed there.
// Items without a widget, such as spacers, give null in the cast and are skipped.
QStringList ActiveProfileBanner::actionTexts() const
{
    QStringList texts;
    for (int i = 0; i < actions->count(); ++i)
        if (auto* button = qobject_cast<VORNButton*>(actions->itemAt(i)->widget()))
            texts << button->text();
    return texts;
}

// Works on the stored state alone and sets every part of the card in each case, so nothing is left
// over from the state shown before.
void ActiveProfileBanner::refresh()
{
    const std::optional<ActiveProfileState::NamedProfileRef>& ref = state.named;
    switch (state.state) {
    case ActiveProfileState::Case::named: {
        // A named state without a reference falls back to the model scope and an empty title
        // instead of dereferencing an empty optional.
        const ProfileScope scope = ref ? ref->scope : ProfileScope::model;
        dot->setColor([scope](const VORNTheme& theme) { return ProfileScopeMeta::color(scope, theme); });
        title->setText(ref ? ref->name : QString());
        subtitle->setText(localized("profile.banner.named.subtitle", "%1 profile · active on this model",
                                    "Banner subtitle of a named profile; the scope label first")
                              .arg(ProfileScopeMeta::label(scope)));
        card->setColors(themeColor(&VORNTheme::groupBg), themeColor(&VORNTheme::groupBorder));
        break;
    }
    case ActiveProfileState::Case::working:
        dot->setColor(themeColor(&VORNTheme::amberDot));
        title->setText(localized("profile.banner.working.title", "Working profile", "Banner title of unsaved edits"));
        // The two-argument arg() fills both places in one pass, so a profile name that itself
        // contains "%2" is not substituted again. It belongs to the first branch alone, as the
        // text for server defaults has no places to fill.
        subtitle->setText(ref ? localized("profile.banner.working.subtitle.based_on", "Unsaved · based on %1 (%2)",
                                          "Banner subtitle of edits of a profile: its name, its scope label")
                                    .arg(ref->name, ProfileScopeMeta::label(ref->scope))
                              : localized("profile.banner.working.subtitle.defaults",
                                          "Unsaved · based on server defaults", "Banner subtitle of edits without a profile"));
        card->setColors(amberAt(0.08, 0.07), amberAt(0.28, 0.35));
        break;
    case ActiveProfileState::Case::defaults:
        dot->setColor(themeColor(&VORNTheme::textTertiary));
        title->setText(localized("profile.banner.defaults.title", "No profile", "Banner title without a profile"));
        subtitle->setText(localized("profile.banner.defaults.subtitle", "Changes save to this model automatically",
                                    "Banner subtitle without a profile"));
        card->setColors(themeColor(&VORNTheme::groupBg), themeColor(&VORNTheme::groupBorder));
        break;
    }

    // Clearing comes before the state test, so that leaving the working state also removes its
    // buttons.
    LayoutSlot::clear(actions);
    if (!isWorking(state))
        return;
    const VORNButtonStyle::Size small = VORNButtonStyle::Size::small;
    // Updating needs a base profile that is not a preset. With all callbacks set, edits based on a
    // preset offer "Save as new" and "Revert"; edits of a model profile get "Update" with its name
    // in front of these.
    if (ref && ref->scope != ProfileScope::preset && onUpdateBasedOn)
        actions->addWidget(new VORNButton(localized("profile.banner.action.update_based_on", "Update %1",
                                                    "Overwrites the base profile with the edits; its name")
                                              .arg(ref->name),
                                          {VORNButtonStyle::Kind::normal, small}, onUpdateBasedOn));
    if (onSaveAsNew)
        actions->addWidget(new VORNButton(localized("profile.banner.action.save_as_new", "Save as new",
                                                    "Saves the edits as a new profile"),
                                          {VORNButtonStyle::Kind::primary, small}, onSaveAsNew));
    // The same callback serves both labels: "Revert" when there is a profile to go back to,
    // "Discard" when the edits rest on server defaults.
    if (onRevert)
        actions->addWidget(new VORNButton(ref ? localized("profile.banner.action.revert", "Revert", "Drops the edits")
                                              : localized("profile.banner.action.discard", "Discard", "Drops the edits"),
                                          {VORNButtonStyle::Kind::plain, small}, onRevert));
}
