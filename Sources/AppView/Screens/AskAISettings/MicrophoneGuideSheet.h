#pragma once

#include "AppView/Screens/AskAISettings/AskAIGuideSheet.h"
#include "AppView/ViewModels/AskAISettings/AskAIMicrophoneState.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

class ThemeText;

// Walks the user through getting a microphone the voice assistant can use.
// The desktop asks no permission: a microphone counts as allowed while an
// input device exists, so the steps are about connecting one and checking
// the sound settings. Continue looks again, writes what it found back to the
// settings screen and closes once a microphone is there.
class MicrophoneGuideSheet : public AskAIGuideSheet {
    Q_OBJECT
public:
    struct Access {
        std::function<AskAIMicrophoneState()> read;        // the binding's value
        std::function<void(AskAIMicrophoneState)> write;   // writes the binding
        std::function<QCoro::Task<bool>()> request;        // asks for access
        std::function<AskAIMicrophoneState()> status;      // the system's state now
        std::function<bool()> openSettings;                // false: no settings tool found
    };

    MicrophoneGuideSheet(Access access, QWidget* parent = nullptr);

    // The binding changed elsewhere (the application became active).
    void refresh();

    VORNButton* continueButton() const { return proceed; }
    VORNButton* settingsButton() const { return settings; }
    VORNButton* laterButton() const { return later; }
    ThemeText* noSettingsLine() const { return noSettings; }

private:
    static QCoro::Task<> askThenClose(Access access, QPointer<MicrophoneGuideSheet> sheet);

    Access access;
    VORNButton* settings;
    VORNButton* later;
    VORNButton* proceed;
    ThemeText* noSettings;
};
