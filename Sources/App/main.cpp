#include "App/CLIPathPromptAlert.h"
#include "App/StartupNoticeAlert.h"
#include "Server/ServerBootstrap.h"
#include "Shared/Log.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    installLogFormat();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vorn"));
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    // A tray application: closing its last window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    StartupNoticeAlert startupNotice;
    CLIPathPromptAlert cliPathPrompt;
    ServerBootstrap bootstrap(&startupNotice, &cliPathPrompt);
    // Runs on in the event loop while a path prompt waits for its answer.
    QCoro::Task<> launching = bootstrap.launch();
    const int status = app.exec();
    bootstrap.shutdown();
    return status;
}
