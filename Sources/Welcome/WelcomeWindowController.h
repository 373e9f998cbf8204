#pragma once

#include "Welcome/WelcomeViewModel.h"

#include <QObject>

#include <memory>

class WelcomeDesktop;
class WelcomeServices;
class WelcomeWindow;

// Shows the first-run wizard in one window that is reused, not freed, when
// closed; after a close it signals willClose() on the next turn of the event
// loop, so the receiver runs once the window has finished closing.
class WelcomeWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* willCloseNotification = "VORNWelcomeWillClose";

    WelcomeWindowController(WelcomeServices& services, ServerProcess* server, WelcomeDesktop& desktop,
                            WelcomeViewModel::FinishHandler didFinish, QObject* parent = nullptr);
    ~WelcomeWindowController() override;

    // Creates the window on first use; afterwards brings it to the front with
    // everything typed kept.
    void show();

    WelcomeWindow* window() const { return win.get(); }
    WelcomeViewModel* viewModel() const { return vm.get(); }

signals:
    void willClose();

private:
    WelcomeServices& services;
    QPointer<ServerProcess> server;
    WelcomeDesktop& desktop;
    WelcomeViewModel::FinishHandler didFinish;
    std::unique_ptr<WelcomeViewModel> vm;
    std::unique_ptr<WelcomeWindow> win;
};
