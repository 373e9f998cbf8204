#pragma once

#include "Config/CLISetupPrompt.h"

#include <QCoroTask>
#include <QString>

// Asks the user the shell-path question and finishes with the button chosen.
// The application shows an alert; tests answer it themselves.
class CLIPathPromptPresenting {
public:
    virtual ~CLIPathPromptPresenting() = default;
    virtual QCoro::Task<CLISetupPrompt::Choice> promptForCLIPathChange(QString title, QString message,
                                                                       QString confirmTitle) = 0;
};
