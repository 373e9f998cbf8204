/*
 * Builds the warning box, names its two buttons so they can be found again, and reports the choice
 * through a callback. open() returns at once; the answer arrives later, when the box finishes.
 */
#include "Theme/Components/DestructiveConfirmation.h"

#include "Shared/Localized.h"
#include "Theme/Components/PlainTextBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// Object names rather than labels identify the buttons, since labels vary with the caller and the
// language.
const char* const actionName = "destructive-action";
const char* const cancelName = "destructive-cancel";

}

QMessageBox* DestructiveConfirmation::open(QWidget* over, std::function<void(bool)> answer) const
{
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, over);
    if (message)
        box->setInformativeText(*message);
    box->setObjectName(QStringLiteral("destructive-confirmation"));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* action = box->addButton(actionText, QMessageBox::DestructiveRole);
    action->setObjectName(QLatin1String(actionName));
    QPushButton* cancel = box->addButton(
        cancelText.isEmpty() ? localized("common.cancel", "Cancel", "Cancel button") : cancelText,
        QMessageBox::RejectRole);
    cancel->setObjectName(QLatin1String(cancelName));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    showAsPlainText(*box);
    // Only a click on the action button compares equal, so Cancel, Escape and closing the window
    // all answer false. The callback is moved into the connection because open() has returned by
    // then.
    QObject::connect(box, &QMessageBox::finished, box, [box, action, answer = std::move(answer)] {
        if (answer)
            answer(box->clickedButton() == action);
    });
    box->open();
    // Focus follows the default button: Enter or Space on the open box is Cancel.
    cancel->setFocus();
    // Valid only until the box closes and deletes itself; a caller that keeps it longer needs a
    // guarded pointer.
    return box;
}

QPushButton* DestructiveConfirmation::actionButton(const QMessageBox* box)
{
    return box ? box->findChild<QPushButton*>(QLatin1String(actionName)) : nullptr;
}

QPushButton* DestructiveConfirmation::cancelButton(const QMessageBox* box)
{
    return box ? box->findChild<QPushButton*>(QLatin1String(cancelName)) : nullptr;
}
