// The tray as the application shows it, for the tray tests: the supervised
// server of VORN_BASE_PATH, the admin client, the controller and its tray
// icon. It starts the server, prints "tray ready" and runs until SIGTERM.
#include "Config/AppConfig.h"
#include "Menubar/MenubarAlertBox.h"
#include "Menubar/MenubarController.h"
#include "Menubar/MenubarDesktopServices.h"
#include "Menubar/MenubarTray.h"
#include "Net/VORNClient.h"
#include "Server/PythonRuntime.h"
#include "Server/ServerProcess.h"

#include <QApplication>
#include <QNetworkCookieJar>
#include <QSocketNotifier>
#include <QSystemTrayIcon>

#include <csignal>
#include <cstdio>

#include <sys/signalfd.h>
#include <unistd.h>

// Everything lives on this stack frame, and what the controller points to is declared before it.
// Destruction runs in reverse, so the tray goes first, then the controller, then the client and
// server it uses.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vorn"));
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    // Qt otherwise ends the event loop when the last window closes, so dismissing an alert could
    // end the process.
    QApplication::setQuitOnLastWindowClosed(false);

    const AppConfig config = AppConfig::load();
    ServerProcess server(PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)), config.bindAddress, config.port,
                         config.basePath);
    VORNClient client(AppConfig::connectableHost(config.bindAddress), config.port, config.apiKey);
    QNetworkCookieJar cookies;
    MenubarDesktopServices desktop;
    MenubarAlertBox alerts;
    MenubarController::Callbacks callbacks;
    callbacks.requestQuit = [] { QApplication::quit(); };
    MenubarController controller(&server, config, std::nullopt, &client, &cookies, callbacks, &desktop, &alerts);
    MenubarTray tray(controller);

    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    // Blocking comes before signalfd: with SIGTERM unblocked, its default action would kill the
    // process before the notifier could fire and the server be reaped.
    sigprocmask(SIG_BLOCK, &terminate, nullptr);
    const int fd = signalfd(-1, &terminate, SFD_CLOEXEC);
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QApplication::quit(); });

    controller.trigger(QStringLiteral("start"));
    // The trailing digit is 1 or 0, so a session without a tray still reports ready.
    std::printf("tray ready %d\n", QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0);
    // Stdout into a pipe is fully buffered; unflushed, the line could stay unseen until exit.
    std::fflush(stdout);
    const int status = app.exec();
    // Runs after the loop has ended but before the destructors, with the tray and controller still
    // alive.
    server.reapSync(std::chrono::seconds(5));
    return status;
}
