#pragma once

#include "Config/CLIPathPromptPresenting.h"

#include <QMessageBox>
#include <QPointer>

// The shell-path question as a box above other windows with the confirm
// button, "Dismiss Now" and "Don't Ask Again", left to right.
class CLIPathPromptAlert : public CLIPathPromptPresenting {
public:
    QCoro::Task<CLISetupPrompt::Choice> promptForCLIPathChange(QString title, QString message,
                                                               QString confirmTitle) override;
    // Brings the question forward while it is shown; nothing otherwise.
    void bringForward();

private:
    QPointer<QMessageBox> shown;
};
