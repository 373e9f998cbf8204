/*
 * Turns a set of inputs into a header and an area of chips, and reports clicks and renames through
 * callbacks. New inputs arrive through setInputs, which either recreates the chips or only updates
 * their flags. The one piece of state the group holds itself is the name being renamed; the rename
 * methods keep it in step with the chip's edit mode. A committed rename does not alter the inputs
 * here: the owner is told and has to pass in new ones.
 */
#include "AppView/Screens/ModelSettings/ProfileGroup.h"

#include "AppView/Screens/ModelSettings/ProfileChip.h"
#include "AppView/Screens/ModelSettings/ProfileRefreshButton.h"
#include "AppView/Screens/ModelSettings/ProfileScopeMeta.h"
#include "AppView/Screens/ModelSettings/ProfileSurface.h"
#include "AppView/Screens/ModelSettings/ScopeDot.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/FlowLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Captures the scope by value and looks the colour up in the theme it is given, so the result
// stays valid after the call.
ThemeColor scopeColor(ProfileScope scope)
{
    return [scope](const VORNTheme& theme) { return ProfileScopeMeta::color(scope, theme); };
}

}

// The parameters are moved into the members, so the body must read current and not inputs.
ProfileGroup::ProfileGroup(Inputs inputs, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , current(std::move(inputs))
    , callbacks(std::move(callbacks))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 0, 14, 12);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(2, 0, 2, 0);
    header->setSpacing(8);
    header->addWidget(new ScopeDot(6, scopeColor(current.scope)), 0, Qt::AlignVCenter);
    title = new ThemeText(current.label.toUpper(), themeCapsFont(10.5, QFont::Black, 0.7),
                          themeColor(&VORNTheme::textSecondary));
    title->setLines(ThemeText::Lines::single);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addSpacing(8);
    const VORNButtonStyle quiet{VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small};
    // this-> is needed: the bare name means the constructor parameter, which has been moved from.
    if (this->callbacks.onRefresh) {
        refresh = new ProfileRefreshButton;
        connect(refresh, &QAbstractButton::clicked, this, [this] {
            // Checks the inputs as well as relying on the button being disabled, so a click during
            // a running refresh starts no second one.
            if (!current.isRefreshing && this->callbacks.onRefresh)
                this->callbacks.onRefresh();
        });
        refresh->setToolTip(localized("profile.group.refresh.help",
                                      "Refresh the presets from the community benchmark site that publishes them",
                                      "Tooltip of the preset group's refresh button"));
        refresh->setAccessibleName(refresh->toolTip());
        header->addWidget(refresh, 0, Qt::AlignVCenter);
    }
    if (current.canSaveCurrent) {
        auto* outline = new ProfileSurface(fixedColor(Qt::transparent), themeColor(&VORNTheme::inputBorder), 0);
        auto* inside = new QHBoxLayout(outline);
        inside->setContentsMargins(0, 0, 0, 0);
        saveCurrent = new VORNButton(localized("profile.group.save_current_as_new", "Save current as new",
                                               "Header button of a profile group"),
                                     quiet, [this] {
                                         // The button's existence depends on canSaveCurrent, not
                                         // on the callback, and calling an empty std::function
                                         // throws.
                                         if (this->callbacks.onSaveCurrent)
                                             this->callbacks.onSaveCurrent();
                                     });
        saveCurrent->setSymbol(QStringLiteral("plus"));
        saveCurrent->setLabelColor(themeColor(&VORNTheme::textSecondary));
        inside->addWidget(saveCurrent);
        header->addWidget(outline, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    area = new ProfileSurface(themeColor(&VORNTheme::groupBg), themeColor(&VORNTheme::groupBorder), 10);
    areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    empty = new ThemeText(emptyText(), themeFont(11.5), themeColor(&VORNTheme::textTertiary));
    // The empty text and the chip flow each get a host widget so that rebuildChips can show one
    // and hide the other as a whole.
    emptyHost = new QWidget;
    auto* emptyLine = new QVBoxLayout(emptyHost);
    emptyLine->setContentsMargins(12, 10, 12, 10);
    emptyLine->addWidget(empty);
    areaLayout->addWidget(emptyHost);
    flowHost = new QWidget;
    flow = new FlowLayout(6, flowHost);
    flow->setContentsMargins(10, 8, 10, 8);
    areaLayout->addWidget(flowHost);
    column->addWidget(area);
    // Comes last because it uses the flow, both hosts and the refresh button. It also applies the
    // initial flags and refresh state.
    rebuildChips();
}

// Chips are recreated only if names or display names differ. A change of selection, preview or
// refresh state keeps the existing widgets, and with them a rename in progress.
void ProfileGroup::setInputs(const Inputs& inputs)
{
    // Must be computed before current is overwritten, or the comparison would find no difference.
    const bool chipsChange = inputs.names != current.names || inputs.displayNames != current.displayNames;
    current = inputs;
    title->setText(current.label.toUpper());
    if (chipsChange)
        rebuildChips();
    else
        refreshFlags();
}

// Returns the first chip with this internal name, not its display name, or null if there is none.
ProfileChip* ProfileGroup::chip(const QString& name) const
{
    for (ProfileChip* chip : chipList)
        if (chip->name() == name)
            return chip;
    return nullptr;
}

QString ProfileGroup::emptyText() const
{
    return localized("profile.group.empty", "No %1 profiles yet.", "Chip area of a group without profiles; the scope label in lower case")
        .arg(ProfileScopeMeta::label(current.scope).toLower());
}

// Replaces all chips with new ones from current. A rename survives if its profile is still listed;
// it is then reopened on the new chip.
void ProfileGroup::rebuildChips()
{
    // A chip's own callback can lead here, for instance when the owner answers onRename with
    // setInputs. deleteLater keeps the chip and its running callback alive until control is back
    // in the event loop; hiding it removes it from view at once.
    for (ProfileChip* chip : std::as_const(chipList)) {
        chip->stopRenaming();
        chip->hide();
        chip->deleteLater();
    }
    chipList.clear();
    // This frees only the layout's items; the chip widgets were scheduled for deletion above.
    while (QLayoutItem* item = flow->takeAt(0))
        delete item;
    // Without this, renaming could name a profile that no longer has a chip.
    if (renaming && !current.names.contains(*renaming))
        renaming.reset();

    const QColor color = ProfileScopeMeta::color(current.scope, vornTheme());
    for (const QString& name : std::as_const(current.names)) {
        ProfileChip::Callbacks chipCallbacks;
        // An empty optional differs from any name, so without a rename each click selects. Clicks
        // on the chip being edited are ignored.
        chipCallbacks.onSingleClick = [this, name] {
            if (renaming != name && callbacks.onSelect)
                callbacks.onSelect(name);
        };
        chipCallbacks.onDoubleClick = [this, name] {
            // The second condition keeps a double click inside the edited chip from restarting its
            // rename.
            if (callbacks.onRename && renaming != name)
                startRename(name);
        };
        chipCallbacks.onRenameCommit = [this, name](const QString& text) { commitRename(name, text); };
        chipCallbacks.onRenameCancel = [this] { endRename(); };
        auto* chip = new ProfileChip(name, displayText(name), color, std::move(chipCallbacks));
        flow->addWidget(chip);
        chipList << chip;
    }
    empty->setText(emptyText());
    emptyHost->setVisible(chipList.isEmpty());
    flowHost->setVisible(!chipList.isEmpty());
    // New chips need their flags set, even if the flags in the inputs did not change.
    refreshFlags();
    // Editing restarts from the display text, not from what had been typed in the old chip.
    if (renaming)
        if (ProfileChip* renamed = chip(*renaming))
            renamed->startRenaming(displayText(*renaming));
}

// An unset optional equals no name, so it marks no chip. The flags are independent: one chip can
// be active and previewed at once.
void ProfileGroup::refreshFlags()
{
    for (ProfileChip* chip : std::as_const(chipList)) {
        ProfileChip::Flags flags;
        flags.active = current.activeName == chip->name();
        flags.basedOn = current.basedOnName == chip->name();
        flags.previewed = current.previewName == chip->name();
        chip->setFlags(flags);
    }
    if (refresh)
        refresh->setRefreshing(current.isRefreshing);
}

// At most one chip is in edit mode. The previous one is found through renaming, so it has to be
// closed before that is overwritten.
void ProfileGroup::startRename(const QString& name)
{
    if (renaming)
        if (ProfileChip* other = chip(*renaming))
            other->stopRenaming();
    renaming = name;
    if (ProfileChip* renamed = chip(name))
        renamed->startRenaming(displayText(name));
}

// A commit counts only for the chip being renamed; late ones are dropped. " Fast " is reported as
// "Fast", while blank text or the unchanged display text ends the rename without a callback. The
// owner receives the internal name and the new text.
void ProfileGroup::commitRename(const QString& original, const QString& text)
{
    if (renaming != original)
        return;
    const QString trimmed = text.trimmed();
    // Rename mode ends first, so a focus loss that follows commits nothing.
    endRename();
    if (!trimmed.isEmpty() && trimmed != displayText(original) && callbacks.onRename)
        callbacks.onRename(original, trimmed);
}

// renaming is cleared before the chip leaves edit mode, so a commit the chip sends while closing
// fails the check in commitRename. The copy is needed to find the chip after the reset.
void ProfileGroup::endRename()
{
    const std::optional<QString> name = renaming;
    renaming.reset();
    if (name)
        if (ProfileChip* renamed = chip(*name))
            renamed->stopRenaming();
}

// Falls back to the internal name for a profile without a display name.
QString ProfileGroup::displayText(const QString& name) const
{
    return current.displayNames.value(name, name);
}
