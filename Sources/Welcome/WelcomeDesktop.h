#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

// The two desktop facilities the wizard uses, behind an interface so tests
// answer them: the folder chooser and the browser.
class WelcomeDesktop {
public:
    virtual ~WelcomeDesktop() = default;

    // One folder (no files; new folders allowed), or nothing when cancelled.
    virtual std::optional<QString> chooseFolder(const QString& prompt, const QString& message,
                                                const QString& startFolder) = 0;
    // Hands the address to the default browser; true once the opener said it
    // took it, false when there is no opener or it could not open it.
    virtual QCoro::Task<bool> openURL(QUrl url) = 0;
};
