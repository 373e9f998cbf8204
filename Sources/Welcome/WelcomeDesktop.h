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
    enum class Opening {
        opened,         // the opener said it took the address
        noBrowser,      // no opener, or it knows no browser for it
        browserFailed,  // the opener found a browser that could not open it
    };
    // Hands the address to the default browser.
    virtual QCoro::Task<Opening> openURL(QUrl url) = 0;
};
