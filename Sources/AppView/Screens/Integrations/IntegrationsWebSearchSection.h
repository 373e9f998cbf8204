#pragma once

#include <QWidget>

class IntegrationsScreenVM;
class Popup;
class QCheckBox;
class RowSwitch;
class TextInput;
class ThemeText;
class VORNButton;
class VORNClient;

// The Web Search section: the provider and what it needs (engines, key or
// address), results per search, result content, and a trial search. Pickers,
// check boxes and the switch save at once; a text field saves on Return, when
// focus leaves it, when its row disappears and after each stepper step.
class IntegrationsWebSearchSection : public QWidget {
    Q_OBJECT

public:
    IntegrationsWebSearchSection(IntegrationsScreenVM& vm, VORNClient& client, QWidget* parent = nullptr);

    Popup* providerChoice() const { return provider; }
    const QList<QCheckBox*>& engineChecks() const { return engines; }
    QWidget* engineRow() const { return enginesRow; }
    TextInput* braveKeyInput() const { return braveKey; }
    QWidget* braveKeyRow() const { return braveRow; }
    TextInput* searxngInput() const { return searxng; }
    QWidget* searxngRow() const { return searxngRowWidget; }
    TextInput* maxResultsInput() const { return maxResults; }
    Popup* contentModeChoice() const { return contentMode; }
    RowSwitch* truncateSwitch() const { return truncate; }
    QWidget* truncateRow() const { return truncateRowWidget; }
    TextInput* contentLimitInput() const { return contentLimit; }
    QWidget* contentLimitRow() const { return limitRow; }
    VORNButton* testButton() const { return test; }
    ThemeText* testMessage() const { return testResult; }

    // Saves every text field still shown; the screen calls it as it closes.
    void commitShown();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeEngineGrid();
    QWidget* makeTestRow();
    void refresh();

    IntegrationsScreenVM& vm;
    VORNClient& client;
    Popup* provider;
    QList<QCheckBox*> engines;
    QWidget* enginesRow;
    TextInput* braveKey;
    QWidget* braveRow;
    TextInput* searxng;
    QWidget* searxngRowWidget;
    TextInput* maxResults;
    Popup* contentMode;
    RowSwitch* truncate;
    QWidget* truncateRowWidget;
    TextInput* contentLimit;
    QWidget* limitRow;
    VORNButton* test = nullptr;
    ThemeText* testResult = nullptr;
};
