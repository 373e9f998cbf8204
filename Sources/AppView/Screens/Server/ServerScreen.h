#pragma once

#include <QList>
#include <QWidget>

class AppServices;
class Popup;
class QMessageBox;
class QVBoxLayout;
class RowSwitch;
class ServerAdvancedSection;
class ServerDefaultProfileEditor;
class ServerEndpointsList;
class ServerHeroCard;
class ServerModelDirectoriesEditor;
class ServerScreenVM;
class ServerStateNotice;
class TextInput;
class VORNButton;

// The Server section: the server card, then the network, endpoints, default
// profile, start-up, logging, usage, storage and advanced settings, and a
// footer with Reset Defaults and Apply. Holds no settings logic: it shows its
// ServerScreenVM and calls it, and reloads it whenever the server's state changes.
// Until the server's settings have been read once, the sections only the
// server can fill are hidden behind a notice (loading, not running, failed);
// the listen address, port and start-up setting come from the configuration.
class ServerScreen : public QWidget {
    Q_OBJECT

public:
    explicit ServerScreen(AppServices& services, QWidget* parent = nullptr);
    ~ServerScreen() override;

    ServerScreenVM& viewModel() const { return *vm; }
    ServerHeroCard* heroCard() const { return hero; }
    ServerEndpointsList* endpointsList() const { return endpoints; }
    ServerDefaultProfileEditor* profileEditor() const { return profile; }
    ServerAdvancedSection* advancedSection() const { return advanced; }
    Popup* listenAddressChoice() const { return hostChoice; }
    Popup* logLevelChoice() const { return logLevel; }
    RowSwitch* autoStartSwitch() const { return autoStart; }
    TextInput* portInput() const { return port; }
    VORNButton* resetButton() const { return reset; }
    VORNButton* applyButton() const { return apply; }
    QMessageBox* resetNotice() const { return notice; }
    ServerStateNotice* serverStateNotice() const { return stateNotice; }
    // The sections hidden until the server's settings were read.
    const QList<QWidget*>& serverOnlySections() const { return serverSections; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeNetworkGroup();
    QWidget* makeStartupGroup();
    QWidget* makeLoggingGroup();
    QWidget* makeUsageGroup();
    QWidget* makeStorageGroup();
    void refresh();
    void rebuildFooter();
    void updateButtons();
    void showResetNotice();
    void load();
    void showServerState();

    AppServices& services;
    ServerScreenVM* vm;
    ServerHeroCard* hero = nullptr;
    ServerStateNotice* stateNotice = nullptr;
    QList<QWidget*> serverSections;
    ServerEndpointsList* endpoints = nullptr;
    ServerDefaultProfileEditor* profile = nullptr;
    ServerModelDirectoriesEditor* modelDirs = nullptr;
    ServerAdvancedSection* advanced = nullptr;
    Popup* hostChoice = nullptr;
    Popup* logLevel = nullptr;
    TextInput* port = nullptr;
    TextInput* basePath = nullptr;
    RowSwitch* autoStart = nullptr;
    RowSwitch* usageHistory = nullptr;
    RowSwitch* hfCache = nullptr;
    QVBoxLayout* footerSlot = nullptr;
    QWidget* footer = nullptr;
    VORNButton* reset = nullptr;
    VORNButton* apply = nullptr;
    QMessageBox* notice = nullptr;
    std::optional<QString> shownError;
    QString shownField;
    bool shown = false;
};
