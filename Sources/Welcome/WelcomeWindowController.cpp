/*
 * Builds the wizard's view model and window together on the first show() and keeps both, so later
 * calls only restore and raise the window. The view model's callbacks come back here: finishing is
 * passed on to didFinish, while the dashboard and close requests close the window. A close the
 * window accepts runs its callback, which queues willClose().
 */
#include "Welcome/WelcomeWindowController.h"

#include "Server/ServerProcess.h"
#include "Welcome/WelcomeWindow.h"

#include <QPointer>
#include <QTimer>

WelcomeWindowController::WelcomeWindowController(WelcomeServices& services, ServerProcess* server,
                                                 WelcomeDesktop& desktop, WelcomeViewModel::FinishHandler didFinish,
                                                 QObject* parent)
    : QObject(parent), services(services), server(server), desktop(desktop), didFinish(std::move(didFinish))
{
}

// Defined here because unique_ptr needs the complete WelcomeWindow, which the header only
// declares. Members go in reverse order, so win is destroyed before the vm it refers to.
WelcomeWindowController::~WelcomeWindowController() = default;

void WelcomeWindowController::show()
{
    if (!win) {
        vm = std::make_unique<WelcomeViewModel>(services, server, desktop);
        QPointer<WelcomeWindowController> self = this;
        vm->onFinish = [self](const AppConfig& config, ServerProcess* started) {
            if (self && self->didFinish)
                self->didFinish(config, started);
        };
        const auto closeWindow = [self] {
            if (self && self->win)
                self->win->close();
        };
        vm->onOpenDashboard = closeWindow;
        vm->onClose = closeWindow;
        win = std::make_unique<WelcomeWindow>(*vm, [self] {
            // After the window has finished closing.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    emit self->willClose();
            });
        });
    }
    // A minimised wizard comes back as it was; show() alone would leave it minimised.
    if (win->isMinimized())
        win->setWindowState(win->windowState() & ~Qt::WindowMinimized);
    win->show();
    win->raise();
    win->activateWindow();
}
