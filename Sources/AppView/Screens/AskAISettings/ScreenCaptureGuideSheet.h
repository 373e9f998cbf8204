#pragma once

#include "AppView/Screens/AskAISettings/AskAIGuideSheet.h"

// Explains why the screen-capture tool cannot see the screen here: only an
// X11 session lets the application take a picture of other windows.
class ScreenCaptureGuideSheet : public AskAIGuideSheet {
    Q_OBJECT
public:
    explicit ScreenCaptureGuideSheet(QWidget* parent = nullptr);

    VORNButton* doneButton() const { return done; }

private:
    VORNButton* done;
};
