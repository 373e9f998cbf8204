#pragma once

#include <QString>

// Where one installation keeps what the updater touches: the live application
// folder, the staged and partial folders beside it, the job descriptors and
// the release signing key.
struct UpdateSite {
    QString liveApp;     // the application folder (its executable is Contents/MacOS/vorn)
    QString jobsFolder;  // "updater-jobs" in the application-data folder
    QString keyring;     // the public key releases are signed with

    QString installFolder() const;
    QString stagedApp() const;   // ".Vorn-update.app" beside the live folder
    QString partialApp() const;  // where an archive is unpacked before it is checked
    QString executable() const;

    // The running application's: the key pinned in its folder at build time.
    static UpdateSite running();
};
