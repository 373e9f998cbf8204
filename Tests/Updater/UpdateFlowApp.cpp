// A stand-in application for the whole update road: it checks the feed as the
// user's Check Now does, confirms the offer as the sheet's Install does, and
// quits when the controller hands over to the worker.
//
//   updater_flow_app <feed> <prefs> <live-app> <jobs-folder> <keyring> <version>
#include "Updater/UpdateController.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7)
        return 2;
    UpdateController updates({args[2], args[6], UpdateSite {args[3], args[4], args[5]}, QUrl(args[1])});
    updates.presentUpdateConfirmation = [&updates] {
        const std::optional<AvailableUpdate> offer = updates.confirmationUpdate();
        QTimer::singleShot(0, &updates, [&updates, offer] {
            if (offer && !updates.lastError())
                updates.confirmInstall(*offer);
        });
    };
    updates.terminateForUpdate = [] { QCoreApplication::exit(0); };
    QObject::connect(&updates, &UpdateControlling::lastErrorChanged, &app, [&updates] {
        if (updates.lastError()) {
            std::fprintf(stderr, "%s\n", qPrintable(*updates.lastError()));
            QCoreApplication::exit(1);
        }
    });
    QTimer::singleShot(0, &updates, [&updates] { updates.checkForUpdates(); });
    return app.exec();
}
