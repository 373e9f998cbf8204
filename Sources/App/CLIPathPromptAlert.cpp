#include "App/CLIPathPromptAlert.h"

#include "App/WindowActivation.h"
#include "Theme/Components/PlainTextBox.h"

#include <QCoroSignal>
#include <QPushButton>

QCoro::Task<CLISetupPrompt::Choice> CLIPathPromptAlert::promptForCLIPathChange(QString title, QString message,
                                                                               QString confirmTitle)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vorn"), title, QMessageBox::NoButton);
    box.setInformativeText(message);
    showAsPlainText(box);
    // One role for all three keeps them in this order on every desktop's layout.
    QPushButton* confirm = box.addButton(confirmTitle, QMessageBox::ActionRole);
    QPushButton* dismiss = box.addButton(QStringLiteral("Dismiss Now"), QMessageBox::ActionRole);
    QPushButton* never = box.addButton(QStringLiteral("Don't Ask Again"), QMessageBox::ActionRole);
    box.setDefaultButton(confirm);
    box.setEscapeButton(dismiss);
    // Shown rather than opened: open() would make it only window-modal.
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    shown = &box;
    bringForward();
    // Modal for the user, but the main loop keeps running while it is shown.
    auto finished = qCoro(&box, &QMessageBox::finished);
    co_await finished;
    if (box.clickedButton() == confirm)
        co_return CLISetupPrompt::Choice::confirm;
    if (box.clickedButton() == never)
        co_return CLISetupPrompt::Choice::dontAskAgain;
    co_return CLISetupPrompt::Choice::dismissNow;
}

void CLIPathPromptAlert::bringForward()
{
    if (!shown)
        return;
    shown->raise();
    WindowActivation::activate(shown);
}
