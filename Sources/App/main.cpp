#include "App/AppDelegate.h"
#include "App/LaunchArguments.h"
#include "App/SingleInstance.h"
#include "App/StartupDisplay.h"
#include "App/UpdaterWorkerEntry.h"
#include "AppView/AppServicesFactories.h"
#include "AskAI/AskAIController.h"
#include "AskAI/Views/AskAIPanelWindow.h"
#include "AskAI/Views/TalkAIPanelWindow.h"
#include "Config/InstanceLock.h"
#include "Server/SignalHandlers.h"
#include "Shared/DesktopSession.h"
#include "Shared/Log.h"
#include "Shared/PendingActivation.h"
#include "Shared/VornError.h"
#include "Updater/ReleaseCheckProcess.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace {

QStringList argumentList(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}

int main(int argc, char* argv[])
{
    installLogFormat();
    const QStringList arguments = argumentList(argc, argv);
    // The updater runs a staged version with this before it swaps it in.
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--version")) {
        std::printf("%s\n", VORN_VERSION);
        return 0;
    }
    // The release check asks the feed in a process of its own, without a window system.
    if (const auto check = ReleaseCheckProcess::request(arguments)) {
        const QCoreApplication application(argc, argv);
        return ReleaseCheckProcess::run(*check);
    }
    // The updater's worker runs before, and instead of, anything of the application.
    try {
        if (const auto request = UpdaterWorkerEntry::workerRequest(arguments))
            return UpdaterWorkerEntry::runWorker(*request);
    } catch (const VornError& error) {
        qCWarning(lcUpdater).noquote() << "Vorn: invalid updater worker invocation:" << error.description();
        return 1;
    }
    UpdaterWorkerEntry::restoreAfterInterruptedUpdate(argv);

    // Handing over needs only the lock and a socket: it is done before any GUI
    // object exists, so "--quit" or a later start work without a display.
    const LaunchArguments launch = LaunchArguments::parse(arguments);
    // The desktop entry's Quit with nothing running: nothing to do, and
    // nothing made in a home that never ran Vorn.
    if (launch.quit && !InstanceLock::isHeld())
        return 0;
    SingleInstance instance(SingleInstance::defaultSocketPath());
    switch (instance.claim(arguments)) {
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::noAnswer:
        std::fputs("Vorn is already running but does not answer\n", stderr);
        return 1;
    case SingleInstance::Claim::primary:
        break;
    }
    // The instance ended while this Quit waited for it.
    if (launch.quit)
        return 0;

    DesktopSession::choosePlatform();
    if (!DesktopSession::hasDisplay()) {
        std::fputs("Vorn: no display to open its windows on (DISPLAY and WAYLAND_DISPLAY are unset); "
                   "start it from a desktop session\n", stderr);
        return 1;
    }
    if (const QString problem = StartupDisplay::problem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    // The launcher's token is for the window this start brings forward. Qt's
    // X11 platform takes the startup id for the first window shown as the
    // application object is made.
    PendingActivation::offer(ActivationToken::fromEnvironment());
    QApplication app(argc, argv);
    // From here on the token waits in PendingActivation alone: left in the
    // environment it would reach the server and every other child, which
    // are no windows of this start.
    ActivationToken::clearEnvironment();
    // A signal from here on waits for the event loop, which ends the application in order.
    SignalHandlers::shared().listen();
    QApplication::setOrganizationName(QStringLiteral("Vorn"));
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    QApplication::setApplicationVersion(QStringLiteral(VORN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("vorn"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/vorn.svg")));
    // A tray application: closing its last window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    instance.listen();

    // The Ask AI controller lives in the core; its floating panel and the voice card are widgets.
    AppServicesFactories factories = AppServicesFactories::standard();
    factories.askAI = [] {
        std::unique_ptr<AskAIController> controller = AskAIController::standard();
        controller->setPanelFactory(&AskAIPanelWindow::make);
        controller->talk().setPanelFactory(TalkAIPanelWindow::factory(controller->store()));
        return std::unique_ptr<AskAIControlling>(std::move(controller));
    };
    AppDelegate delegate(AppSeams::standard(), factories);
    delegate.setSingleInstance(&instance);
    instance.received = [&delegate](const QStringList& forwarded, const ActivationToken& token) {
        delegate.handOver(forwarded, token);
    };
    delegate.applicationWillFinishLaunching();
    QTimer::singleShot(0, &delegate, [&delegate, arguments] {
        delegate.applicationDidFinishLaunching(arguments);
        UpdaterWorkerEntry::reportCameUpAfterUpdate();
    });
    return app.exec();
}
