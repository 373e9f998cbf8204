#pragma once

#include <QUuid>
#include <QWidget>

#include <memory>

class FirstFitLayout;
class ModelSettingsScreenVM;
class Popup;
class QCheckBox;
class TextInput;
class ThemeText;
class VORNButton;
class VORNClient;

// The editor of one chat-template keyword: its type, a remove button, and the
// controls of its kind (a true/false choice, a reasoning effort with its custom
// value, or a free key and value), each with Force. It keeps no copy of the
// entry: it reads it from the view model by id and writes every edit back there.
class EntryEditor : public QWidget {
    Q_OBJECT
public:
    EntryEditor(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, const QUuid& entryID,
                QWidget* parent = nullptr);

    QUuid entryID() const { return id; }
    // The same row after a reload gave it a new id: the controls stay, and show its values.
    void setEntryID(const QUuid& entryID);

    VORNButton* removeButton() const { return remove; }
    QCheckBox* forceCheckbox() const { return force; }
    QCheckBox* customEffortCheckbox() const { return customEffort; }
    Popup* valuePopup() const { return choice; }
    TextInput* customEffortInput() const { return effortText; }
    TextInput* keyInput() const { return key; }
    TextInput* valueInput() const { return valueText; }
    FirstFitLayout* effortLayout() const { return effortLine; }

private:
    void refresh();
    QCheckBox* checkbox(const QString& text);
    QWidget* makeValueRow();

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    QUuid id;
    ThemeText* type = nullptr;
    VORNButton* remove = nullptr;
    QCheckBox* force = nullptr;
    QCheckBox* customEffort = nullptr;
    Popup* choice = nullptr;
    TextInput* effortText = nullptr;
    TextInput* key = nullptr;
    TextInput* valueText = nullptr;
    FirstFitLayout* effortLine = nullptr;
};
