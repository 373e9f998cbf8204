#pragma once

#include <QWidget>

class AskAIServerSectionVM;
class HintLine;
class Row;
class Segmented;
class TextInput;
class VORNButton;

// The "Server" section of the Ask AI settings: This Computer or another server,
// its address, its key beside an eye button, the connection test, and the
// clear-text hint under the group. Shows and drives its view model only.
class AskAIServerSection : public QWidget {
    Q_OBJECT
public:
    explicit AskAIServerSection(AskAIServerSectionVM& vm, QWidget* parent = nullptr);

    Segmented* modePicker() const { return mode; }
    TextInput* addressField() const { return address; }
    TextInput* keyField() const { return key; }
    VORNButton* eyeButton() const { return eye; }
    VORNButton* testButton() const { return test; }
    Row* keyRow() const { return keyLine; }
    Row* connectionRow() const { return connection; }
    HintLine* insecureHint() const { return insecure; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AskAIServerSectionVM& vm;
    Segmented* mode;
    Row* modeRow;
    Row* addressRow;
    TextInput* address;
    Row* keyLine;
    TextInput* key;
    VORNButton* eye;
    Row* connection;
    VORNButton* test;
    QWidget* hintBox;
    HintLine* insecure;
};
