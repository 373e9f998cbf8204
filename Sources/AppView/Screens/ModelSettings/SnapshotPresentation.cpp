/*
 * Turns two view model properties into dialogs: a pending reset opens a confirmation box, and a
 * present apply outcome opens the apply sheet. Each property has a follow method that compares it
 * with a held pointer, so at most one dialog of each kind is open and it goes once the property is
 * cleared. The box's answer clears the pending flag in the view model first, and only then can a
 * reset start.
 */
#include "AppView/Screens/ModelSettings/SnapshotPresentation.h"

#include "AppView/Screens/ModelSettings/SettingsApplySheet.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"

#include <QMessageBox>
#include <QPushButton>

SnapshotPresentation::SnapshotPresentation(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* host)
    : QObject(host)
    , vm(vm)
    , client(std::move(client))
    , host(host)
{
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, [this](ModelSettingsProperty property) {
        if (property == ModelSettingsProperty::pendingReset)
            followResetRequest();
        else if (property == ModelSettingsProperty::applyOutcome)
            followOutcome();
    });
    // A request that was already pending before the connection was made sends no signal, so both
    // properties are checked once here.
    followResetRequest();
    followOutcome();
}

SnapshotPresentation::~SnapshotPresentation()
{
    // The dialogs are created with the host as parent, so they could outlive this object. If one
    // is already destroyed, its QPointer is null and the delete does nothing.
    delete confirmation;
    delete applySheet;
}

QMessageBox* SnapshotPresentation::resetConfirmation() const
{
    return confirmation;
}

SettingsApplySheet* SnapshotPresentation::sheet() const
{
    return applySheet;
}

void SnapshotPresentation::followResetRequest()
{
    if (!vm.pendingReset()) {
        if (confirmation) {
            // close() emits finished, so the pointer is cleared and the handler disconnected
            // first; otherwise the answer would be handled a second time. The box is freed with
            // deleteLater because this path can run inside its own finished signal.
            QMessageBox* box = confirmation;
            confirmation = nullptr;
            box->disconnect(this);
            box->close();
            box->deleteLater();
        }
        return;
    }
    if (confirmation)
        return;
    const QString title = localized("settings.actions.reset.confirm_title", "Reset every setting of this model?",
                                    "Title of the reset confirmation");
    // The title is the dialog's main text too: a sheet's window title is not always shown.
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, host);
    box->setInformativeText(localized("settings.actions.reset.confirm_message",
                                      "Sampling, acceleration, pinned/default flags, aliases and the display name all "
                                      "return to their defaults.",
                                      "Message of the reset confirmation"));
    box->setObjectName(QStringLiteral("reset-confirmation"));
    box->setWindowModality(Qt::WindowModal);
    QPushButton* reset = box->addButton(localized("settings.actions.reset.confirm_button", "Reset", "Confirms the reset"),
                                        QMessageBox::DestructiveRole);
    reset->setObjectName(QStringLiteral("reset-confirm"));
    QPushButton* cancel = box->addButton(localized("common.cancel", "Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("reset-cancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, reset] {
        // Escape counts as the cancel button, so only a click on the reset button confirms. The
        // answer is read before the flag is cleared, which takes the box down.
        const bool confirmed = box->clickedButton() == reset;
        // The dialog goes first, then the request starts.
        vm.setPendingReset(false);
        if (confirmed)
            vm.resetDefaults(client);
    });
    confirmation = box;
    box->open();
}

void SnapshotPresentation::followOutcome()
{
    if (!vm.applyOutcome()) {
        if (applySheet) {
            SettingsApplySheet* sheet = applySheet;
            applySheet = nullptr;
            sheet->hide();
            sheet->deleteLater();
        }
        return;
    }
    if (applySheet)
        return;
    // A fresh sheet each time it opens, so the recipe text starts empty.
    applySheet = new SettingsApplySheet(vm, client, host);
    applySheet->open();
}
