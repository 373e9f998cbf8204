#pragma once

#include "Net/DTO/ProfileScope.h"

#include <QWidget>

#include <functional>

class Segmented;
class TextInput;
class VORNButton;

// The inline panel in which the user names a new profile made of the working
// settings and picks its scope (global or this model). Name and scope belong
// to the page: edits are reported through the callbacks, and the page closes
// the panel.
class SaveAsPopover : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString&)> nameChanged;
        std::function<void(ProfileScope)> scopeChanged;
        std::function<void()> onCommit;
        std::function<void()> onCancel;
    };
    SaveAsPopover(const QString& name, ProfileScope scope, Callbacks callbacks, QWidget* parent = nullptr);

    // The page's values, shown without calling back.
    void setName(const QString& name);
    void setScope(ProfileScope scope);
    // Puts the keyboard focus into the name field.
    void focusName();

    TextInput* nameInput() const { return input; }
    Segmented* scopeSwitch() const { return scopes; }
    VORNButton* saveButton() const { return save; }
    VORNButton* cancelButton() const { return cancel; }

private:
    void refreshSave();

    Callbacks callbacks;
    Segmented* scopes;
    TextInput* input;
    VORNButton* cancel;
    VORNButton* save;
};
