#pragma once

#include "AppView/Screens/AskAISettings/AskAIModelOptions.h"
#include "AppView/Screens/AskAISettings/AskAIToolRowsFactory.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AskAIPresetsVM;
class AskAIPromptField;
class FreeRow;
class Popup;
class QVBoxLayout;
class RowSwitch;
class TextInput;
class ThemeText;
class VORNButton;

// The inline form of one preset inside the Presets list: command, model,
// thinking, auto copy, tools, system prompt, then the message of a refused
// save with Cancel and Save. It edits the page's working copy; the page
// validates and stores on Save. The tool rows treat the model as reading
// images unless the lists say otherwise, and are made anew when that changes.
class AskAIPresetEditor : public QWidget {
    Q_OBJECT
public:
    AskAIPresetEditor(AskAIPresetsVM& vm, std::optional<QStringList> models,
                      std::optional<QSet<QString>> visionModels, bool isLast, AskAIModelOptions modelOptions,
                      AskAIToolRowsFactory toolRows, QWidget* parent = nullptr);

    // The working copy or the message changed.
    void showState();

    TextInput* commandField() const { return command; }
    Popup* modelPicker() const { return modelPopup; }
    RowSwitch* thinkingSwitch() const { return thinking; }
    RowSwitch* autoCopySwitch() const { return autoCopy; }
    AskAIPromptField* promptField() const { return prompt; }
    ThemeText* errorText() const { return error; }
    VORNButton* saveButton() const { return save; }
    VORNButton* cancelButton() const { return cancel; }
    QWidget* toolRows() const { return tools; }

private:
    void showTools();

    AskAIPresetsVM& vm;
    std::optional<QStringList> models;
    std::optional<QSet<QString>> visionModels;
    AskAIModelOptions modelOptions;
    AskAIToolRowsFactory toolRowsFactory;
    TextInput* command;
    Popup* modelPopup;
    RowSwitch* thinking;
    RowSwitch* autoCopy;
    QVBoxLayout* toolsSlot;
    QWidget* tools = nullptr;
    std::optional<bool> toolsReadImages;
    AskAIPromptField* prompt;
    ThemeText* error;
    VORNButton* cancel;
    VORNButton* save;
};
