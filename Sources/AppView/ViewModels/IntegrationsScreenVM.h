#pragma once

#include "AppView/ViewModels/IntegrationTool.h"
#include "Net/DTO/GlobalSettingsBrumoStatus.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Theme/Components/PopupOption.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class VORNClient;
struct GlobalSettingsDTO;
struct GlobalSettingsIntegrationsSettings;

// The Integrations screen's state: the server-side settings that connect the
// server with coding tools, web search, the document converter, the external
// engine and the tool-server file. It loads them (settings, then models, then
// statistics), saves one field per request, and keeps the values the server
// is known to hold beside the edited texts of the converter, the engine
// limits, the web-search form and the tool-server path. It keeps no client:
// every operation is given one. Main thread only; `changed` fires on every
// real change.
class IntegrationsScreenVM : public QObject {
    Q_OBJECT

public:
    // The values save(field) sends, one at a time.
    enum class Field {
        claudeMode, opusModel, sonnetModel, haikuModel, desktopEnabled, codexModel, opencodeModel,
        openclawModel, piModel, openclawToolsProfile, hermesModel, copilotModel, dshModel, vibeModel,
        mcpConfig, brumoPath, brumoLimits, brumoKvFormat, brumoActivations, brumoAnePrefill,
        brumoMaxConcurrentRequests, markitdownEnabled, markitdownExposeModel, markitdownMaxFileSize,
        markitdownMaxFiles, markitdownPdfProcessingEngine,
    };
    Q_ENUM(Field)

    struct WebSearchForm {
        QString provider = QStringLiteral("ddgs");
        QString braveApiKey;
        QString searxngUrl;
        QString ddgsBackends;
        QString maxResultsText = QStringLiteral("3");
        QString contentMode = QStringLiteral("snippet");
        bool contentTruncate = true;
        QString contentMaxCharsText = QStringLiteral("20000");
        bool operator==(const WebSearchForm&) const = default;
    };

    // Everything the sections edit.
    struct Values {
        QString claudeMode = QStringLiteral("cloud");
        QString opusModel;
        QString sonnetModel;
        QString haikuModel;
        bool desktopEnabled = false;
        QString codexModel;
        QString opencodeModel;
        QString openclawModel;
        QString piModel;
        QString vibeModel;
        QString openclawToolsProfile = QStringLiteral("coding");
        QString hermesModel;
        QString copilotModel;
        QString dshModel;
        QString brumoPathDraft;
        bool editingBrumoPath = false;
        QString brumoKvFormat = QStringLiteral("int8");
        QString brumoActivations = QStringLiteral("bf16");
        bool brumoAnePrefill = true;
        QString brumoMaxMemoryGb;
        QString brumoSsdCacheGb;
        QString brumoMaxConcurrentRequests;
        bool markitdownEnabled = true;
        bool markitdownExposeModel = false;
        QString markitdownMaxFileSizeText = QStringLiteral("25");
        QString markitdownMaxFilesText = QStringLiteral("5");
        QString markitdownPdfProcessingEngine = QStringLiteral("markitdown");
        WebSearchForm webSearch;
        QString mcpConfigPath;
        bool operator==(const Values&) const = default;
    };

    explicit IntegrationsScreenVM(QObject* parent = nullptr);
    ~IntegrationsScreenVM() override;

    const Values& values() const { return m_values; }
    // A user's edit of one value; it saves nothing.
    template<typename T>
    void edit(T Values::*member, const T& value) { assign(m_values.*member, value); }
    // A picker's or switch's edit: stores the value, then runs `save` only
    // when it really changed, so choosing the current value sends nothing.
    template<typename T>
    void bind(T Values::*member, const T& value, const std::function<void()>& save)
    {
        const T old = m_values.*member;
        edit(member, value);
        if (value != old)
            save();
    }
    // bind() for a picker or switch of `field`, saving through `client`.
    template<typename T>
    void choose(Field field, T Values::*member, const T& value, VORNClient& client)
    {
        bind(member, value, [this, field, &client] { save(field, client); });
    }

    const std::optional<GlobalSettingsBrumoStatus>& brumo() const { return m_known.brumo; }
    const QString& brumoPathSetting() const { return m_known.brumoPathSetting; }
    const QStringList& availableModels() const { return m_availableModels; }
    const QStringList& markitdownOcrModels() const { return m_markitdownOcrModels; }
    const QSet<Field>& savingMarkitdownFields() const { return m_savingMarkitdownFields; }
    const QString& mcpConfigLoaded() const { return m_known.mcpConfig; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const QString& serverHost() const { return m_serverHost; }
    qint64 serverPort() const { return m_serverPort; }
    bool serverApiKeySet() const { return m_serverApiKeySet; }
    const QString& cliPrefix() const { return m_cliPrefix; }

    // True when a trimmed limit text differs from what the server holds.
    bool hasPendingBrumoLimits() const;
    bool hasPendingMCPChanges() const;

    // "Select model…" first, then every model of the server in its order.
    QList<PopupOption> modelOptions() const;
    // The command word of the command-line tool as one shell word.
    QString cliCommandPrefix() const;
    QString openclawCommand() const;
    QString vibeCommand() const;

    // The environment recipe for Claude Code with this token (none when empty).
    QString claudeEnvRecipe(const QString& authToken) const;
    // The recipe as shown: the key masked when the server has one.
    QString displayedClaudeRecipe() const;
    // The recipe as copied: with the server's key, fetched now, when it has one.
    QCoro::Task<QString> copiedClaudeRecipe(VORNClient& client);

    // What a tool's panel edits and shows (every tool but Claude Code).
    struct ToolPanel {
        Field field;
        QString Values::*model;
        QList<LauncherCommand> commands;
        bool hasToolsProfile = false;
    };
    ToolPanel toolPanel(IntegrationTool tool) const;
    // The tools profiles offered for OpenClaw, in display order.
    static QList<PopupOption> toolsProfileOptions();

    // Settings, then models, then statistics, one after another.
    QCoro::Task<> load(VORNClient& client);
    // Sends `field` alone; checks and follow-ups as each field needs.
    QCoro::Task<> save(Field field, VORNClient& client);

signals:
    void changed();

private:
    struct BrumoLimitsText {
        QString memory;
        QString ssdCache;
        bool operator==(const BrumoLimitsText&) const = default;
    };
    struct MarkitdownSettings {
        bool enabled = true;
        bool exposeModel = false;
        qint64 maxFileSizeMb = 25;
        qint64 maxFilesPerRequest = 5;
        QString pdfProcessingEngine = QStringLiteral("markitdown");
        bool operator==(const MarkitdownSettings&) const = default;
    };

    // What the server is known to hold, as the settings read it.
    struct Known {
        std::optional<GlobalSettingsBrumoStatus> brumo;
        QString brumoPathSetting;
        BrumoLimitsText brumoLimits;
        MarkitdownSettings markitdown;
        WebSearchForm webSearch;
        QString mcpConfig;
        bool operator==(const Known&) const = default;
    };

    template<typename T>
    void assign(T& stored, const T& value)
    {
        if (stored == value)
            return;
        stored = value;
        emit changed();
    }
    void setLastError(const std::optional<QString>& error) { assign(m_lastError, error); }

    // A whole settings reply, with one notification at most.
    void applySettings(const GlobalSettingsDTO& settings);
    static void applyIntegrations(const GlobalSettingsIntegrationsSettings& in, Values& values, Known& known);
    static void applyConverterAndWebSearch(const std::optional<GlobalSettingsIntegrationsSettings>& in,
                                           Values& values, Known& known);
    QCoro::Task<> refreshModels(VORNClient& client);
    QCoro::Task<> readStats(VORNClient& client);
    QCoro::Task<> refreshEngine(VORNClient& client);

    // The patch for `field`, or none when its check fails or nothing changed.
    std::optional<GlobalSettingsPatch> patchFor(Field field);
    std::optional<GlobalSettingsPatch> brumoLimitsPatch();
    std::optional<GlobalSettingsPatch> converterPatch(Field field);
    QCoro::Task<> followUp(Field field, GlobalSettingsPatch sent, VORNClient& client);
    QCoro::Task<> afterConverterSwitch(Field field, VORNClient& client);
    void rollBack(Field field);

    Values m_values;
    Known m_known;
    QSet<Field> m_savingMarkitdownFields;
    QStringList m_markitdownOcrModels;
    QStringList m_availableModels;
    std::optional<QString> m_lastError;
    QString m_serverHost = QStringLiteral("127.0.0.1");
    qint64 m_serverPort = 8000;
    bool m_serverApiKeySet = false;
    QString m_cliPrefix = QStringLiteral("vorn");
};

inline size_t qHash(IntegrationsScreenVM::Field field, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(field), seed);
}
