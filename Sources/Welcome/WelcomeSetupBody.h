#pragma once

#include <QPointer>
#include <QWidget>

class TextInput;
class WelcomeSymbolButton;
class WelcomeText;
class WelcomeViewModel;

// The setup page: the port, the model folder and the API key of the first
// configuration, with a note on the local address and where settings live.
// Edits go straight to the view model; the page validates nothing itself.
class WelcomeSetupBody : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeSetupBody(WelcomeViewModel& vm, QWidget* parent = nullptr);

    bool keyVisible() const { return showKey; }
    void setKeyVisible(bool visible);
    void regenerateKey();

    TextInput* portField() const { return port; }
    TextInput* keyField() const { return key; }
    WelcomeText* modelPath() const { return path; }
    WelcomeSymbolButton* browseButton() const { return browse; }
    WelcomeSymbolButton* showHideButton() const { return showHide; }
    WelcomeSymbolButton* regenerateButton() const { return regenerate; }

private:
    QWidget* buildCard();
    QWidget* buildModelDirContent();
    QWidget* buildKeyContent();
    void refresh();

    WelcomeViewModel& vm;
    bool showKey = false;
    TextInput* port = nullptr;
    TextInput* key = nullptr;
    WelcomeText* path = nullptr;
    WelcomeText* hint = nullptr;
    WelcomeSymbolButton* browse = nullptr;
    WelcomeSymbolButton* showHide = nullptr;
    WelcomeSymbolButton* regenerate = nullptr;
};
