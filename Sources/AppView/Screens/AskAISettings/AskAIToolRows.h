#pragma once

#include "AskAI/AskAIToolPrefs.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppServices;
class FreeRow;
class QCheckBox;
class Row;
class RowSwitch;
class ScreenCaptureGuideSheet;
class ThemeText;
class VORNButton;

// The tool switches of Ask AI, a preset or Talk AI: "Tool Calling" and, while
// it is on, web search, reading links and screen capture. Screen capture can
// be changed only for a model that reads images; when this session does not
// let the application see the screen, a notice offers a restart and the
// guide. The session is checked again each time the application becomes active.
class AskAIToolRows : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<AskAIToolPrefs()> tools;
        std::function<void(const AskAIToolPrefs&)> setTools;
    };

    AskAIToolRows(AppServices& services, Binding binding, bool modelReadsImages, bool isLast,
                  std::function<bool()> screenGranted = {}, QWidget* parent = nullptr);

    // The bound tools or the model changed.
    void refresh(bool modelReadsImages);
    void refresh();

    RowSwitch* toolsSwitch() const { return enabledSwitch; }
    QCheckBox* webSearchBox() const { return webSearch; }
    QCheckBox* readLinksBox() const { return readLinks; }
    QCheckBox* screenBox() const { return screen; }
    ThemeText* screenDetail() const { return screenSub; }
    QWidget* screenNotice() const { return notice; }
    FreeRow* choicesRow() const { return choices; }
    ScreenCaptureGuideSheet* guide() const;

private:
    QWidget* toolToggle(QCheckBox*& box, const QString& title, ThemeText*& detail, const QString& detailText,
                        bool AskAIToolPrefs::*member);
    QWidget* makeNotice();
    void write(const AskAIToolPrefs& tools);
    void showGuide();

    AppServices& services;
    Binding binding;
    std::function<bool()> screenGranted;
    bool modelReadsImages;
    bool isLast;
    bool granted = true;
    Row* switchRow;
    RowSwitch* enabledSwitch;
    FreeRow* choices;
    QCheckBox* webSearch = nullptr;
    QCheckBox* readLinks = nullptr;
    QCheckBox* screen = nullptr;
    ThemeText* webSub = nullptr;
    ThemeText* linksSub = nullptr;
    ThemeText* screenSub = nullptr;
    QWidget* notice = nullptr;
    QPointer<ScreenCaptureGuideSheet> sheet;
};
