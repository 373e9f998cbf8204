#pragma once

#include "Config/CLIPathPrefs.h"
#include "Config/CLISetupResult.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class CLIPathPromptPresenting;

// The one question a launch may ask about the command-line shim: its texts,
// what confirming does, and what each of the three answers leaves behind.
struct CLISetupPrompt {
    // The buttons, in the order the alert shows them.
    enum class Choice { confirm, dismissNow, dontAskAgain };

    QString title;
    QString message;
    QString confirmTitle;
    std::function<void()> onConfirm;  // throws VornError when the change fails

    // Nothing when the user turned the question off or nothing needs asking.
    static std::optional<CLISetupPrompt> forResult(const CLISetupResult& result, const CLIPathPrefs& prefs);

    // Confirm runs the change (a failure is logged); "Don't Ask Again" stores
    // the suppression; "Dismiss Now" leaves the question for the next launch.
    void answer(Choice choice) const;

    // Reads the stored answer, asks through `presenter` when needed and
    // carries out the reply.
    static QCoro::Task<> handleCLISetupResult(CLISetupResult result, CLIPathPromptPresenting& presenter);
};
