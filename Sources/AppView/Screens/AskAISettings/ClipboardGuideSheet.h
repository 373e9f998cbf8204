#pragma once

#include "AppView/Screens/AskAISettings/AskAIGuideSheet.h"

#include <functional>

// Explains reading the clipboard for the {clipboard} placeholder. The desktop
// asks no permission for it; Test reads the clipboard once and shows nothing.
class ClipboardGuideSheet : public AskAIGuideSheet {
    Q_OBJECT
public:
    explicit ClipboardGuideSheet(std::function<void()> readClipboard = {}, QWidget* parent = nullptr);

    VORNButton* testButton() const { return test; }
    VORNButton* doneButton() const { return done; }

private:
    VORNButton* test;
    VORNButton* done;
};
