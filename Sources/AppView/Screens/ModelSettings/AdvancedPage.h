#pragma once

#include "AppView/Screens/ModelSettings/SettingsRowSet.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include <QWidget>

#include <memory>

class ChatTemplateKwargsEditor;
class ExternalEngineRow;
class GrammarEditor;
class Popup;
class QHBoxLayout;
class RowSwitch;
class TextInput;
class VORNClient;

// The settings that change how the server loads and serves one model beyond
// sampling: trusting the model's code, Float16 activations, the thinking
// budget, the GPU power limit, the tool-result limit, a default grammar, the
// reasoning parser, the chat-template keywords, a LoRA adapter and the audio
// input of embedding models. The model's own options save at once, one at a
// time; the rest belongs to the working profile.
class AdvancedPage : public QWidget {
    Q_OBJECT
public:
    AdvancedPage(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent = nullptr);

    const SettingsRowSet& rows() const { return rowSet; }
    RowSwitch* rowSwitch(const QString& id) const;
    TextInput* rowInput(const QString& id) const;
    GrammarEditor* grammarEditor() const { return grammar; }
    ChatTemplateKwargsEditor* chatTemplateEditor() const { return kwargs; }
    Popup* loraPopup() const { return lora; }
    bool showsChatTemplateSection() const;
    bool showsLoRASection() const;
    bool showsAudioSection() const;

private:
    void refresh();
    void refreshLoRAOptions();
    // A switch bound for a per-field save of `field`, or, without one, to the working profile.
    RowSwitch* boundSwitch(ModelSettingsProperty property, std::optional<ModelSettingsScreenVM::Field> field);
    TextInput* profileInput(ModelSettingsProperty property, const QString& placeholder, std::optional<QString> suffix);
    QWidget* fieldAndSwitch(TextInput* input, QWidget* middle, RowSwitch* toggle);

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    SettingsRowSet rowSet;
    QHash<QString, RowSwitch*> switches;
    QHash<QString, TextInput*> inputs;
    GrammarEditor* grammar = nullptr;
    ChatTemplateKwargsEditor* kwargs = nullptr;
    ExternalEngineRow* engineRow = nullptr;
    QWidget* chatTemplateBlock = nullptr;
    QWidget* loraBlock = nullptr;
    QWidget* audioBlock = nullptr;
    QHBoxLayout* loraHost = nullptr;
    Popup* lora = nullptr;
    QList<SettingsOption> loraOptions;
};
