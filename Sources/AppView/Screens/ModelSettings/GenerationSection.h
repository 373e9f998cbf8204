#pragma once

#include "AppView/Screens/ModelSettings/SettingsRowSet.h"

#include <QHash>
#include <QWidget>

#include <memory>

class ModelSettingsScreenVM;
class RowSwitch;
class Spinner;
class TextInput;
class VORNButton;
class VORNClient;

// A model's generation defaults: context window, token limit, the sampling
// values and whether they override a client's own. Every field belongs to the
// working profile and is saved when typing pauses; "Load Defaults" fills them
// from the model's own generation configuration.
class GenerationSection : public QWidget {
    Q_OBJECT
public:
    GenerationSection(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent = nullptr);

    const SettingsRowSet& rows() const { return rowSet; }
    TextInput* input(const QString& id) const { return inputs.value(id); }
    VORNButton* loadDefaultsButton() const { return loadDefaults; }
    Spinner* loadingIndicator() const { return spinner; }
    bool isShown() const;

private:
    void refresh();

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    SettingsRowSet rowSet;
    QWidget* body;
    QHash<QString, TextInput*> inputs;
    QHash<QString, int> properties;
    RowSwitch* forceSampling;
    Spinner* spinner;
    VORNButton* loadDefaults;
};
