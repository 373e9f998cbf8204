#pragma once

#include "Config/CLIPathPrefs.h"
#include "Config/CLISetupResult.h"
#include "Shared/VornError.h"

#include <QString>
#include <QStringList>

// Makes the bundle's command-line tool reachable from a terminal: launcher
// scripts in ~/.vorn/bin, a marked block that puts that folder on the shell's
// PATH, and detection of links that older versions left in shared bin folders.
class ShellEnvWriter {
public:
    // The bundle's command-line tool is missing or cannot be run.
    class WriterError : public VornError {
    public:
        explicit WriterError(const QString& wrapperPath);
    };

    static const QString cliShimBeginMarker;

    // Writes the shims for the bundle at `appBundle` and says what the user
    // needs, looking for shared installations in `binDirs`. Throws on failure.
    static CLISetupResult ensureCLIShim(const QString& appBundle);
    static CLISetupResult ensureCLIShim(const QString& appBundle, const QStringList& binDirs);

    // Appends the path block to the user's shell start-up file unless one has it.
    static void ensureCLIPathExport();
    // Removes `path` only when it is a symbolic link to the main shim.
    static void removeLegacyPublicLink(const QString& path);

    static void writeCLIPathPrefs(const CLIPathPrefs& prefs);
    // Suppressed only by a readable file that says so.
    static CLIPathPrefs readCLIPathPrefs();

    static QString cliShimURL();
    // ~/.vorn/bin, where the shims live whatever the base path is.
    static QString cliShimFolder();
    // True when `folder` is a real folder holding nothing but shims this
    // writer makes, so it can be set aside and written again.
    static bool isOwnShimFolder(const QString& folder);
    static QStringList publicBinDirs();
    static QStringList candidateFiles();
    static QString primaryFile();
    static bool shellPathExportAlreadyInstalled();
    static QByteArray launcherShimText(const QString& target);
    static QByteArray pathBlock();
};
