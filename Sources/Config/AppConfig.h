#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The application's view of the inference server's configuration: the few
// settings it needs around a server run. The server's `settings.json` in the
// base path is the authoritative store; the application merges its own keys
// into it and leaves every other key as the server wrote it.
struct AppConfig {
    QString bindAddress = QStringLiteral("127.0.0.1");
    qint64 port = 8000;
    bool autoStartOnLaunch = true;
    std::optional<QString> apiKey;
    QString basePath;
    QString modelDir;
    QStringList modelDirs;
    QString hfEndpoint;

    bool operator==(const AppConfig&) const = default;

    // What `settings.json` says; a value of the wrong JSON type counts as absent.
    struct ServerSettingsSlice {
        std::optional<QString> bindAddress;
        std::optional<qint64> port;
        std::optional<bool> autoStartOnLaunch;
        std::optional<QString> apiKey;
        std::optional<QStringList> modelDirs;
        std::optional<QString> modelDir;
        std::optional<QString> hfEndpoint;

        bool operator==(const ServerSettingsSlice&) const = default;
    };

    // The folder of the application's own files ($XDG_DATA_HOME/Vorn), created
    // (0700) on first use; returned even when it cannot be created.
    static QString appSupportURL();
    // The same folder's path, without creating it (for a look that must leave
    // a home that never ran Vorn as it was).
    static QString appSupportPath();

    // VORN_BASE_PATH, else the pointer file, else ~/.vorn.
    static QString currentBasePath();
    static std::optional<QString> readBootstrapBasePath();
    // Writes the pointer file, or removes it for an absent or empty path. Throws VornError.
    static void writeBootstrapBasePath(const std::optional<QString>& path);
    // Sets or clears VORN_BASE_PATH and the pointer file; failures are dropped.
    static void persistBasePath(const std::optional<QString>& path);

    // The defaults for the base path in force now.
    static AppConfig defaults();
    // Defaults overlaid with `settings.json` and the VORN_* variables; never fails.
    static AppConfig load();
    static bool hasExistingConfig();
    // Throws VornError when the file exists but cannot be read or is not JSON.
    static ServerSettingsSlice readSettings(const QString& basePath);

    // Merges this value into <basePath>/settings.json. Throws VornError.
    void save() const;
    // Rewrites only server.host and server.port. Throws VornError.
    static void saveServerEndpoint(const QString& basePath, const std::optional<QString>& host,
                                   std::optional<qint64> port);

    QStringList effectiveModelDirs() const;
    void setModelDirs(const QStringList& dirs);

    static QString connectableHost(const QString& bindAddress);
    static QString primaryBindHost(const QString& bindAddress);
    static QString normalizedURLHost(const QString& host);
};
