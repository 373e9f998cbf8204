#pragma once

#include <QString>

// What the launch-time shim check found, and so what the user may be asked.
struct CLISetupResult {
    enum class Kind {
        ready,              // `path`: the application's own `vorn` is reachable there
        needsPathExport,    // `note`: other installations found, one per line (may be empty)
        legacyPublicLink,   // `path`: an old shared-bin link to the shim; `pathExportInstalled`
    };

    Kind kind = Kind::ready;
    QString path;
    QString note;
    bool pathExportInstalled = false;

    static CLISetupResult ready(QString path) { return {Kind::ready, std::move(path), {}, false}; }
    static CLISetupResult needsPathExport(QString note) { return {Kind::needsPathExport, {}, std::move(note), false}; }
    static CLISetupResult legacyPublicLink(QString link, bool installed) { return {Kind::legacyPublicLink, std::move(link), {}, installed}; }

    bool operator==(const CLISetupResult&) const = default;
};
