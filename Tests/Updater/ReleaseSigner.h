#pragma once

#include "Updater/UpdateSite.h"

#include <QString>
#include <QTemporaryDir>

// A throw-away release signing key and the releases it signs, for tests:
// application folders with a signed manifest, archives of them and detached
// signatures. The key lives in a private temporary GnuPG home.
class ReleaseSigner {
public:
    ReleaseSigner();
    ~ReleaseSigner();
    ReleaseSigner(const ReleaseSigner&) = delete;
    ReleaseSigner& operator=(const ReleaseSigner&) = delete;

    // The exported public key, as the application folder pins it.
    QString keyring() const { return m_keyring; }

    // An application folder at `folder` (created) of `version`: an executable
    // Contents/MacOS/vorn that writes "<version> <arguments>" to `marker` when
    // started, a resource file and a link, and the signed manifest.
    void makeApp(const QString& folder, const QString& version, const QString& marker = {}) const;
    // Signs the manifest of `folder` again after a test changed its files on purpose.
    void signManifest(const QString& folder, const QString& version) const;

    // `folder` as a release archive with the top folder "Vorn", and its signature.
    void archive(const QString& folder, const QString& archivePath) const;
    void sign(const QString& file) const;

private:
    void gpg(const QStringList& arguments) const;

    QTemporaryDir m_dir;
    QString m_home;
    QString m_keyring;
};

// An installation in a temporary folder: `root`/Vorn is the live application
// folder, `root`/jobs the job descriptors, with the signer's key pinned.
UpdateSite temporarySite(const QString& root, const ReleaseSigner& signer);
