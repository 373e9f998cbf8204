#pragma once

#include "AppView/Utils/ServerSettingsText.h"
#include "Net/DTO/GlobalSettingsPatch.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppServices;
class VORNClient;
struct AppConfig;
struct GlobalSettingsDTO;

// The Server screen's state: every server setting as the user edits it, the
// values last applied (baselines) that tell whether Apply has work, a pending
// reset to defaults, where the running server is reached, and the busy flags
// and error the controls depend on. Five settings save the moment they change
// (through bind); the rest wait for Apply, which checks them and sends only
// what changed. Main thread only; `changed` is emitted on every real change.
class ServerScreenVM : public QObject {
    Q_OBJECT

public:
    // The editable settings, as texts and flags.
    struct Settings {
        QString host = QStringLiteral("127.0.0.1");
        QString portText = QStringLiteral("8000");
        QString logLevel = QStringLiteral("info");
        bool autoStartOnLaunch = true;
        QString sseKeepaliveMode = QStringLiteral("chunk");
        QString maxAudioUploadSizeText = QStringLiteral("100MB");
        QString serverAliasesText;
        QString basePathText;
        QStringList modelDirTexts {QString()};
        bool hfCacheEnabled = true;
        bool usageHistoryEnabled = true;
        QString samplingContextText = QStringLiteral("32768");
        QString samplingMaxTokensText = QStringLiteral("32768");
        QString samplingTemperatureText = QStringLiteral("1.0");
        QString samplingTopPText = QStringLiteral("0.95");
        QString samplingTopKText = QStringLiteral("0");
        QString samplingRepetitionPenaltyText = QStringLiteral("1.0");
        bool operator==(const Settings&) const = default;
    };

    explicit ServerScreenVM(QObject* parent = nullptr);
    ~ServerScreenVM() override;

    const Settings& settings() const { return m_settings; }
    // A user's edit of one setting; it saves nothing.
    template<typename T>
    void edit(T Settings::*field, const T& value)
    {
        m_editedAt[fieldKey(field)] = ++m_edits;
        // Editing the field a check refused takes the refusal away with its mark.
        if (fieldKey(field) == m_refusedField && m_settings.*field != value) {
            m_refusedField = noField;
            setLastError(std::nullopt);
        }
        assign(m_settings.*field, value);
    }
    // Whether the last check of Apply or Restart refused this field.
    template<typename T>
    bool isRefused(T Settings::*field) const
    {
        return fieldKey(field) == m_refusedField;
    }
    // The key of the field the last error belongs to (a setting's name), or empty.
    QString refusedField() const;
    // The setting a typed field is sent as: the key its input carries.
    static QString settingKey(QString Settings::*field);
    // An edit that saves at once: `save` runs when the value really changed
    // and no reset defaults are pending.
    template<typename T>
    void bind(T Settings::*field, const T& value, const std::function<void()>& save)
    {
        const T old = m_settings.*field;
        edit(field, value);
        if (value != old && !m_hasPendingDefaults)
            save();
    }

    bool hasPendingDefaults() const { return m_hasPendingDefaults; }
    bool showResetNotice() const { return m_showResetNotice; }
    bool canRestoreBeforeReset() const { return bool(m_restoreBeforeReset); }
    bool isLoading() const { return m_isLoading; }
    bool isResetting() const { return m_isResetting; }
    bool isMovingBasePath() const { return m_isMovingBasePath; }
    bool hasLoaded() const { return m_hasLoaded; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    void setLastError(const std::optional<QString>& error);
    // The user dismissed the shown error: it is over, and the next failure shows again.
    void dismissError() { setLastError(std::nullopt); }
    // Whether the last read of the settings failed (dismissed or not).
    bool loadFailed() const { return m_loadFailed; }
    const QString& appliedBindAddress() const { return m_appliedBindAddress; }
    const QString& effectiveHost() const { return m_effectiveHost; }
    qint64 effectivePort() const { return m_effectivePort; }

    // Reads the global settings into the fields. Every call is numbered: a
    // reply older than the newest load is dropped, and a field the user edited
    // after this load began keeps the user's text.
    QCoro::Task<> load(VORNClient& client);
    // Fills the fields with the server's defaults and opens the reset notice.
    QCoro::Task<> resetDefaults(VORNClient& client);
    // The notice's OK; cancelReset() is its Cancel (restores, then confirms).
    void confirmReset();
    void cancelReset();

    ServerSettingsText::StorageDiff storageDiff(const AppServices& services) const;
    bool hasPendingServerChanges(const AppServices& services) const;

    // Apply: checks, then sends one patch of what changed and carries a new
    // base path or endpoint into the configuration and the restarted server.
    void applyServerSettings(AppServices& services);
    // The server card's Restart: a changed port or listen address goes first.
    void restart(AppServices& services);
    // The immediate saves, run through bind().
    void saveHost(AppServices& services);
    void saveLogLevel();
    void saveSseKeepaliveMode();
    void saveUsageHistory();
    void saveAutoStartOnLaunch(AppServices& services);

    // Copies the application configuration into the fields (after the first
    // load, only the base path).
    void applyConfig(const AppConfig& config);

    QString modelDirText(int index) const;
    void setModelDirText(const QString& text, int index);
    void addModelDirectory(const QString& text);
    void removeModelDirectory(int index);
    void browseModelDirectory(int index);
    // Asks the user for a folder and calls back with its path only when one
    // was chosen. The screen plugs in its dialog; without one browsing does nothing.
    std::function<void(std::function<void(const QString&)>)> chooseFolder;

signals:
    void changed();

private:
    // Set from the initial settings by the constructor.
    struct Baselines {
        QString portText;
        QString samplingContextText;
        QString samplingMaxTokensText;
        QString samplingTemperatureText;
        QString samplingTopPText;
        QString samplingTopKText;
        QString samplingRepetitionPenaltyText;
        QString serverAliasesText;
        QString maxAudioUploadSizeText;
        QStringList modelDirs;
        bool hfCacheEnabled = true;
    };
    // What Apply sends and carries, read when it is pressed.
    struct ApplyPlan {
        GlobalSettingsPatch patch;
        bool needsServer = false;
        ServerSettingsText::StorageDiff diff;
        Settings settings;
    };

    template<typename T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }
    template<typename T>
    std::ptrdiff_t fieldKey(T Settings::*field) const
    {
        return reinterpret_cast<const char*>(&(m_settings.*field)) - reinterpret_cast<const char*>(&m_settings);
    }
    template<typename T>
    void takeUnlessEdited(T Settings::*field, const Settings& loaded, quint64 since)
    {
        if (m_editedAt.value(fieldKey(field)) <= since)
            assign(m_settings.*field, loaded.*field);
    }

    static QString portInvalidMessage();
    static QString exposureMessage();
    static QString notConnectedMessage();
    static void mapSettings(Settings& into, const GlobalSettingsDTO& dto, bool withModelDirs);
    void takeLoaded(const Settings& loaded, quint64 since);
    void snapshotApplyBaselines(const Settings& applied);
    void setFlag(bool& flag, bool value) { assign(flag, value); }
    void setEndpoint(std::optional<QString> bindAddress, std::optional<qint64> port);
    bool refuseExposure(const QString& host, const AppServices& services);

    std::optional<ApplyPlan> planApply(const AppServices& services);
    QCoro::Task<> runOfflinePortApply(AppServices& services, qint64 port);
    QCoro::Task<> runApply(AppServices& services, ApplyPlan plan);
    void recordModelDirs(AppServices& services, const QStringList& dirs);
    QCoro::Task<bool> commit(GlobalSettingsPatch patch);
    QCoro::Task<> runRestart(AppServices& services, std::optional<qint64> port, bool hostChanged);
    QCoro::Task<> runSaveHost(AppServices& services, QString host);
    QCoro::Task<> runCommit(GlobalSettingsPatch patch);
    QCoro::Task<> runSaveAutoStart(AppServices& services, bool value);

    Settings m_settings;
    Baselines m_baselines;
    bool m_hasPendingDefaults = false;
    std::function<void()> m_restoreBeforeReset;
    bool m_showResetNotice = false;
    bool m_isLoading = false;
    bool m_isResetting = false;
    bool m_isMovingBasePath = false;
    std::optional<QString> m_lastError;
    // Shows a failure; of the `sent` settings, the one it refuses is marked.
    void refuse(const QString& description, const QStringList& sent);
    static constexpr std::ptrdiff_t noField = -1;
    std::ptrdiff_t m_refusedField = noField;  // the field the last error names
    QString m_appliedBindAddress = QStringLiteral("127.0.0.1");
    QString m_effectiveHost = QStringLiteral("127.0.0.1");
    qint64 m_effectivePort = 8000;
    VORNClient* m_client = nullptr;  // of the last load; lives in AppServices
    bool m_hasLoaded = false;
    bool m_loadFailed = false;
    quint64 m_loads = 0;  // the number of the newest load
    quint64 m_edits = 0;  // user edits so far
    QHash<std::ptrdiff_t, quint64> m_editedAt;
};
