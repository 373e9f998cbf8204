#pragma once

#include <QWidget>

class IntegrationsScreenVM;
class TextInput;
class VORNButton;
class VORNClient;

// The MCP section: the path of the tool-server configuration file the
// launchers share, with Apply enabled while the typed path (trimmed) differs
// from the one the server holds.
class IntegrationsMCPSection : public QWidget {
    Q_OBJECT

public:
    IntegrationsMCPSection(IntegrationsScreenVM& vm, VORNClient& client, QWidget* parent = nullptr);

    TextInput* pathInput() const { return path; }
    VORNButton* applyButton() const { return apply; }

private:
    void refresh();

    IntegrationsScreenVM& vm;
    TextInput* path;
    VORNButton* apply;
};
