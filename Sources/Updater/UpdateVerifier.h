#pragma once

#include "Updater/UpdateManifest.h"

#include <QString>

// Checks of downloaded and staged updates against a release signing key (the
// one pinned in the running application folder, UpdateSite). Each runs tools to their end and
// blocks its thread: call them off the main thread.
class UpdateVerifier {
public:
    // `keyring`: the OpenPGP public key (binary or armoured export) releases are signed with.
    explicit UpdateVerifier(QString keyring);

    // `signature` is a valid detached signature of `data` by the key.
    // Throws UpdateError::signatureInvalid.
    void verifySignature(const QString& signature, const QString& data) const;

    // The folder is exactly what its signed manifest lists, of this
    // application. Returns the manifest. Throws UpdateError::signatureInvalid.
    UpdateManifest verifyFolder(const QString& folder) const;

    // The bytes the archive unpacks to, once every member passed the listing
    // rules (ArchiveListing). Throws UpdateError::stageFailed.
    static qint64 checkArchive(const QString& archive);

    // Unpacks the archive's top folder's contents into `destination` (an
    // existing folder), owned by this user, and checks that every symbolic
    // link in it resolves to something inside it. Throws UpdateError::stageFailed.
    static void unpack(const QString& archive, const QString& destination);

    // The application folder's Contents/MacOS/vorn is a regular executable
    // file that runs and answers `--version` with `version` within a few
    // seconds. Throws UpdateError::stageFailed.
    static void checkExecutable(const QString& app, const QString& version);

private:
    QString m_keyring;
};
