#pragma once

#include "AppView/Screens/AskAISettings/AskAIToolRowsFactory.h"
#include "AppView/ViewModels/AskAISettings/AskAIVoiceAdvancedVM.h"

#include <QWidget>

class AppServices;
class AskAIPromptField;
class AskAIStore;
class FreeRow;
class HintLine;
class ListGroup;
class Popup;
class QVBoxLayout;
class Row;

// The voice assistant's advanced page: the voice, the chosen model's own
// prompt, the general prompt and the tools (or why there are none), filled
// from what the server says of the voice model.
//
// Takes the services (the local server's state), the store, `endpoint` (the
// server Ask AI talks to, with the remote key read from the keyring) and
// `toolRows`, the screen's tool rows. It starts loading when it is created.
class AskAIVoiceAdvancedPage : public QWidget {
    Q_OBJECT
public:
    AskAIVoiceAdvancedPage(AppServices& services, AskAIStore& store, AskAIVoiceAdvancedVM::EndpointSource endpoint,
                           AskAIToolRowsFactory toolRows, QWidget* parent = nullptr);

    AskAIVoiceAdvancedVM& vm() const { return *model; }
    Row* voiceRow() const { return voice; }
    Popup* voicePicker() const { return voicePopup; }
    FreeRow* modelPromptRow() const { return modelRow; }
    AskAIPromptField* modelPromptField() const { return modelPrompt; }
    AskAIPromptField* generalPromptField() const { return generalPrompt; }
    QWidget* toolsGroup() const { return tools; }
    HintLine* noToolsHint() const { return noTools; }

private:
    void showState();
    void showTools();

    AskAIToolRowsFactory toolRows;
    AskAIVoiceAdvancedVM* model;
    Row* voice;
    Popup* voicePopup;
    FreeRow* modelRow;
    AskAIPromptField* modelPrompt;
    AskAIPromptField* generalPrompt;
    QVBoxLayout* toolsSlot;
    QWidget* tools = nullptr;
    HintLine* noTools;
    std::optional<std::optional<RealtimeVoiceCapabilities>> shownCapabilities;  // outer: not shown yet
};
