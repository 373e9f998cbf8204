/*
 * Offers the whole-model actions in a menu behind a small button, with a spinner beside it. The
 * actions only call into the view model, and its isApplyingSettings value comes back through
 * valueChanged to refresh(), which shows the spinner and locks the actions while a flow runs.
 */
#include "AppView/Screens/ModelSettings/SnapshotMenu.h"

#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"

#include <QHBoxLayout>
#include <QMenu>

SnapshotMenu::SnapshotMenu(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    busy = new Spinner(12);
    row->addWidget(busy, 0, Qt::AlignVCenter);

    items = new QMenu(this);
    optimal = items->addAction(localized("settings.actions.optimal", "Apply Optimal Settings…",
                                         "Fetches the best benchmark settings for this model"));
    recipe = items->addAction(localized("settings.actions.recipe", "Apply Custom Recipe…", "Applies a pasted recipe"));
    items->addSeparator();
    reset = items->addAction(localized("settings.actions.reset", "Reset to Defaults…", "Resets every setting of the model"));
    // The member is named explicitly because the constructor's own client parameter has been moved
    // from.
    connect(optimal, &QAction::triggered, this, [this] { this->vm.loadOptimalCandidates(this->client); });
    connect(recipe, &QAction::triggered, this, [this] {
        // The old error goes first, so whatever reacts to the new outcome does not meet a message
        // from an earlier attempt.
        this->vm.setApplyError(std::nullopt);
        this->vm.setApplyOutcome(SettingsApplyOutcome{SettingsApplyOutcome::Kind::recipeInput, std::nullopt, std::nullopt});
    });
    connect(reset, &QAction::triggered, this, [this] { this->vm.setPendingReset(true); });

    const QString label = localized("settings.actions.menu", "Settings Actions", "Menu of whole-model actions");
    trigger = new VORNButton(label, {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small}, [this] {
        // The menu opens at the button's lower left corner: a button 24 high at global (100, 200)
        // puts it at (100, 224).
        items->popup(trigger->mapToGlobal(QPoint(0, trigger->height())));
    });
    trigger->setObjectName(QStringLiteral("settings-actions-menu"));
    trigger->setSymbol(QStringLiteral("ellipsis.circle"));
    trigger->setToolTip(label);
    trigger->setAccessibleName(label);
    row->addWidget(trigger, 0, Qt::AlignVCenter);

    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, [this](ModelSettingsProperty property) {
        if (property == ModelSettingsProperty::isApplyingSettings)
            refresh();
    });
    // No signal announces the current value, so a widget created in the middle of a flow needs
    // this call to start out locked.
    refresh();
}

void SnapshotMenu::refresh()
{
    const bool applying = vm.isApplyingSettings();
    busy->setVisible(applying);
    trigger->setEnabled(!applying);
    // Disabling the button is not enough: popup() returns at once, so the menu may still be open
    // when a flow starts.
    items->setEnabled(!applying);
    for (QAction* action : {optimal, recipe, reset})
        action->setEnabled(!applying);
}
