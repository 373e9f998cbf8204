#pragma once

#include "Updater/UpdateSite.h"

#include <QString>
#include <QTemporaryDir>

// A throw-away release signing key and the releases it signs, for tests. A
// genuine release is made by the project's own scripts/release; an attacker's
// crafted one (a folder spoiled after its manifest was signed, a program that
// does not run) by packing and signing it here. The key lives in a private
// temporary GnuPG home.
class ReleaseSigner {
public:
    // The program an application folder carries at Contents/MacOS/vorn. Each
    // kind answers `--version` with the folder's version except `silent`.
    enum class Program {
        runs,           // when started: appends "<version> <arguments>" to the marker, reports that it came up
                        // (as Vorn does, into an update's trial record) and holds the instance lock for 10 s
        quits,          // when started: appends to the marker and ends at once, never taking the lock
        silent,         // ends at once with nothing said, whatever it is asked
        notExecutable,  // the program of `runs`, mode 0644
        missing,        // no program at all
        // This tree's Vorn, which answers `--version` with the build's own version:
        vorn,                   // the application as built
        vornExitsAtOnce,        // exits 1 as soon as it creates its application object
        vornAbortsAfterTheLock, // aborts 1.5 s after it took the single-instance lock
        vornAbortsInTheLoop,    // aborts once its event loop has run for a second
        vornHangsAfterTheLock,  // never gets past its application object, and ignores SIGTERM
        vornComesUpLate,        // comes up 40 s late: it sleeps in its application object's constructor
    };

    ReleaseSigner();
    ~ReleaseSigner();
    ReleaseSigner(const ReleaseSigner&) = delete;
    ReleaseSigner& operator=(const ReleaseSigner&) = delete;

    // The exported public key, as the application folder pins it.
    QString keyring() const { return m_keyring; }
    QString home() const { return m_home; }
    static QString keyID();

    // The files of an application folder at `folder` (created) of `version`:
    // the program, a resource file, a link to it and the pinned key; unsigned.
    void writeApp(const QString& folder, const QString& version, const QString& marker = {},
                  Program program = Program::runs) const;
    // writeApp, then its manifest signed by scripts/release.
    void makeApp(const QString& folder, const QString& version, const QString& marker = {}) const;
    // Releases `folder` with scripts/release into `output` (created); returns the archive's path.
    QString release(const QString& folder, const QString& version, const QString& output) const;

    // Signs a manifest of `folder` as it stands (for crafted releases).
    void signManifest(const QString& folder, const QString& version) const;
    // `folder` as it stands, packed like a release with the top folder "Vorn", and signed.
    void repack(const QString& folder, const QString& archivePath) const;
    void sign(const QString& file) const;
    // Exports the key to `path`: its public half, binary or ASCII-armoured, or its secret half.
    void exportKey(const QString& path, bool armoured, bool secret = false) const;

private:
    void gpg(const QStringList& arguments) const;

    QTemporaryDir m_dir;
    QString m_home;
    QString m_keyring;
};

// An installation in a temporary folder: `root`/Vorn is the live application
// folder, `root`/jobs the job descriptors, with the signer's key pinned.
UpdateSite temporarySite(const QString& root, const ReleaseSigner& signer);

