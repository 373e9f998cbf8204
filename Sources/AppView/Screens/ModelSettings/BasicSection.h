#pragma once

#include "AppView/Screens/ModelSettings/SettingsRowSet.h"

#include <QWidget>

#include <memory>

class ModelSettingsScreenVM;
class Popup;
class RowSwitch;
class TextInput;
class VORNClient;

// The first settings of a model: its alias, type, the context window of
// embedding and reranker models, the idle time-out, pinning, the favourite
// mark and thinking. Alias, type, time-out, pin and favourite are the model's
// own and save one at a time (the texts on Return); the rest is working profile.
class BasicSection : public QWidget {
    Q_OBJECT
public:
    BasicSection(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent = nullptr);

    const SettingsRowSet& rows() const { return rowSet; }
    TextInput* aliasInput() const { return alias; }
    TextInput* ttlInput() const { return ttl; }
    Popup* modelTypePopup() const { return modelType; }
    RowSwitch* thinkingSwitch() const { return thinking; }

private:
    void refresh();

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    SettingsRowSet rowSet;
    TextInput* alias;
    Popup* modelType;
    TextInput* contextWindow;
    TextInput* ttl;
    RowSwitch* pin;
    RowSwitch* favorite;
    RowSwitch* thinking;
};
