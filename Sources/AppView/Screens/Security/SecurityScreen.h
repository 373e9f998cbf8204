#pragma once

#include "Net/DTO/SubKeyDTO.h"

#include <QList>
#include <QWidget>

class AppServices;
class ListGroup;
class QMessageBox;
class QVBoxLayout;
class Row;
class RowSwitch;
class SecurityAPIKeyEditorVM;
class SecurityIconButton;
class SecurityScreenVM;
class SecuritySubKeyFormVM;
class TextInput;
class VORNButton;

// The Security section: the server's API key editor, its two authentication
// switches (with a warning before key-less inference) and its sub-keys, over
// a view model of its own that loads when the screen is shown; the last failure
// shows in the footer.
class SecurityScreen : public QWidget {
    Q_OBJECT

public:
    explicit SecurityScreen(AppServices& services, QWidget* parent = nullptr);

    SecurityScreenVM& viewModel() const { return *vm; }
    SecurityAPIKeyEditorVM& keyEditor() const { return *editor; }
    SecuritySubKeyFormVM& subKeyForm() const { return *form; }
    TextInput* apiKeyField() const { return keyField; }
    Row* apiKeyRow() const { return keyRow; }
    VORNButton* apiKeySaveButton() const { return saveButton; }
    // The switch of the key-less inference row; the warning it raises.
    RowSwitch* keylessSwitch() const { return keyless; }
    RowSwitch* skipVerificationSwitch() const { return skipVerification; }
    QMessageBox* keylessWarning() const { return warning; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeAPIKeySection();
    QWidget* makeAuthenticationSection();
    QWidget* makeSubKeysSection();
    QWidget* makeCreateForm();
    QWidget* makeSubKeyRow(const SubKeyDTO& subKey, bool isLast);
    void showAPIKey();
    void showSwitches();
    void showSubKeys();
    void showError();
    void confirmKeylessInference();

    AppServices& services;
    SecurityScreenVM* vm;
    SecurityAPIKeyEditorVM* editor;
    SecuritySubKeyFormVM* form;

    Row* keyRow = nullptr;
    TextInput* keyField = nullptr;
    SecurityIconButton* showButton = nullptr;
    SecurityIconButton* copyButton = nullptr;
    VORNButton* saveButton = nullptr;
    RowSwitch* skipVerification = nullptr;
    RowSwitch* keyless = nullptr;
    QMessageBox* warning = nullptr;
    QVBoxLayout* subKeysSlot = nullptr;
    QWidget* subKeysGroup = nullptr;
    TextInput* newKeyField = nullptr;
    Row* newKeyRow = nullptr;
    VORNButton* createButton = nullptr;
    QWidget* newKeyCopy = nullptr;
    QList<SubKeyDTO> shownSubKeys;
    bool shownForm = false;
    QVBoxLayout* footerSlot = nullptr;
    QWidget* footer = nullptr;
};
