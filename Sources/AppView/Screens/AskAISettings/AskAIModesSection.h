#pragma once

#include <QWidget>

class AskAIScreenVM;
class RowSwitch;

// The two switches at the top of the Ask AI settings: text and voice.
class AskAIModesSection : public QWidget {
    Q_OBJECT
public:
    explicit AskAIModesSection(AskAIScreenVM& vm, QWidget* parent = nullptr);

    RowSwitch* textSwitch() const { return text; }
    RowSwitch* voiceSwitch() const { return voice; }

private:
    void refresh();

    AskAIScreenVM& vm;
    RowSwitch* text;
    RowSwitch* voice;
};
