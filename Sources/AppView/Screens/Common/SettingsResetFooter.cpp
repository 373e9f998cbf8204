/*
 * Builds the two pieces a settings screen needs around a reset. make() reads a State once and
 * turns it into a footer of buttons and an error line; it keeps no link to that State, so a later
 * change needs a new footer. askAfterReset() opens a notice without blocking and reports the
 * answer through one of two callbacks.
 */
#include "AppView/Screens/Common/SettingsResetFooter.h"

#include "Shared/Localized.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/MessageBoxWidth.h"
#include "Theme/Components/VORNButton.h"

#include <QMessageBox>
#include <QPushButton>

namespace SettingsResetFooter {

QWidget* make(const State& state, const QString& applyTitle, std::function<void()> reset,
              std::function<void()> apply, std::function<void()> dismiss)
{
    auto* resetButton = new VORNButton(
        localized("settings.button.reset_defaults", "Reset Defaults", "Footer button that fills in the defaults"),
        {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::regular}, std::move(reset));
    resetButton->setToolTip(localized("settings.reset_defaults.help",
                                      "Restore default values. Paths and API keys are kept. Click Apply to save.",
                                      "Tooltip of the Reset Defaults button"));
    resetButton->setEnabled(state.resetEnabled);
    auto* applyButton =
        new VORNButton(applyTitle, {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular}, std::move(apply));
    applyButton->setEnabled(state.applyEnabled);
    auto* footer = new FooterBar(std::nullopt, state.error, {resetButton, applyButton});
    footer->setErrorField(state.errorField);
    footer->setDismiss(std::move(dismiss));
    return footer;
}

QMessageBox* askAfterReset(QWidget* parent, std::function<void()> undo, std::function<void()> keep)
{
    const QString title = localized("settings.reset_defaults.title", "Settings Reset", "Title of the reset notice");
    // The box starts with no standard buttons, so the two localized ones added below are its only
    // ones.
    auto* box = new QMessageBox(QMessageBox::Information, title, title, QMessageBox::NoButton, parent);
    box->setInformativeText(localized("settings.reset_defaults.message",
                                      "Settings have been reset to defaults. Click Apply to save the changes.",
                                      "Message of the reset notice"));
    fitInformativeWidth(*box);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(localized("common.cancel", "Cancel", "Common cancel button label"), QMessageBox::RejectRole);
    QPushButton* ok = box->addButton(localized("common.ok", "OK", "Common OK button label"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    // Connected before open(), and run however the box ends. Only a click on OK counts as keep;
    // Cancel or Escape takes the other branch and undoes the reset.
    QObject::connect(box, &QMessageBox::finished, box, [box, ok, undo = std::move(undo), keep = std::move(keep)] {
        if (box->clickedButton() == ok)
            keep();
        else
            undo();
    });
    // open() returns at once, so the caller gets the box while it is still showing. The box
    // deletes itself on closing, so the pointer must not be used after that.
    box->open();
    return box;
}

}
