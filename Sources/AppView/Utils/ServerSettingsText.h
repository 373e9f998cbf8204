#pragma once

#include <QString>
#include <QStringList>

struct AppConfig;

// How the Server screen reads what the user typed: aliases, upload sizes,
// paths and the comparison of the edited storage with the configuration.
// Trimming of spaces and tabs, whole numbers and finite numbers are
// SettingsNumberText's; "fully trimmed" is QString::trimmed().
namespace ServerSettingsText {

// Comma-separated names, each trimmed of spaces and tabs; empty pieces and
// repeats (letter case counts) dropped, first occurrence first.
QStringList parseAliases(const QString& text);

// A positive size such as 100MB, 1.5gb or a whole count of bytes (512).
bool isValidAudioUploadSize(const QString& text);

// A leading "~" expanded to the home folder, then "." / ".." / repeated and
// trailing separators removed; symbolic links are not resolved.
QString normalizedPath(const QString& path);

// Each entry fully trimmed, blanks dropped, normalised, repeats dropped.
QStringList normalizedModelDirs(const QStringList& entries);

// Numbers of the settings as the screen shows them: a whole value with one
// decimal (1.0), any other in its shortest form (0.95).
QString decimalText(double value);

// Whether a listen address (or any entry of a comma-separated list) binds
// every interface, which exposes the administrative API to the network.
bool listensOnEveryInterface(const QString& bindAddress);

struct StorageDiff {
    QString normalizedBase;
    QStringList normalizedModelDirs;
    bool baseChanged = false;
    bool baseEmpty = false;  // the edited base path is blank
    bool modelDirsChanged = false;
    bool operator==(const StorageDiff&) const = default;
};

// The edited base path and directories against the configuration; the
// directories against `baselineModelDirs` once that is known.
StorageDiff storageDiff(const QString& basePathText, const QStringList& modelDirTexts,
                        const QStringList& baselineModelDirs, const AppConfig& config);

}
