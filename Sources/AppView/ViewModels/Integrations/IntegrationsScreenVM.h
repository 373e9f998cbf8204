#pragma once

#include "AppView/ViewModels/Common/RefusedField.h"
#include "AppView/ViewModels/Integrations/IntegrationTool.h"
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
#include <type_traits>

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

    // The web-search form's fields, each saved on its own.
    enum class WebSearchField {
        provider, braveApiKey, searxngUrl, ddgsBackends, maxResults, contentMode, contentTruncate, contentMaxChars,
    };
    Q_ENUM(WebSearchField)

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
    void edit(T Values::*member, const T& value)
    {
        if constexpr (std::is_same_v<T, QString>)
            if (m_values.*member != value)
                fieldEdited(fieldKey(member));
        assign(m_values.*member, value);
    }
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
    // A user's edit of one member of the web-search form; a change clears the
    // last trial search's result.
    template<typename T>
    void editWebSearch(T WebSearchForm::*member, const T& value)
    {
        if constexpr (std::is_same_v<T, QString>)
            if (m_values.webSearch.*member != value)
                fieldEdited(webSearchFieldKey(member));
        WebSearchForm form = m_values.webSearch;
        form.*member = value;
        setWebSearch(form);
    }
    // bind() for a web-search picker or switch: saves `field` only on a change.
    template<typename T>
    void chooseWebSearch(WebSearchField field, T WebSearchForm::*member, const T& value, VORNClient& client)
    {
        const T old = m_values.webSearch.*member;
        editWebSearch(member, value);
        if (value != old)
            saveWebSearch(field, client);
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
    const QSet<WebSearchField>& savingWebSearchFields() const { return m_savingWebSearchFields; }
    bool webSearchTesting() const { return m_webSearchTesting; }
    const std::optional<QString>& webSearchTestMessage() const { return m_webSearchTestMessage; }
    std::optional<bool> webSearchTestOK() const { return m_webSearchTestOK; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The user dismissed the shown error: it is over, and the next failure shows again.
    void dismissError() { setLastError(std::nullopt); }
    // The key of the field the last error belongs to (a setting's name), or empty.
    const QString& refusedField() const { return m_refused.key(); }
    // The setting a typed value is sent as: the key a refusal names its field by
    // (empty for a value no input shows).
    static QString fieldKey(QString Values::*member);
    static QString webSearchFieldKey(QString WebSearchForm::*member);
    const QString& serverHost() const { return m_serverHost; }
    qint64 serverPort() const { return m_serverPort; }
    bool serverApiKeySet() const { return m_serverApiKeySet; }
    const QString& cliPrefix() const { return m_cliPrefix; }

    // True when a trimmed limit text differs from what the server holds.
    bool hasPendingBrumoLimits() const;
    bool hasPendingMCPChanges() const;

    // The launcher row shows the path field: while editing, or while the
    // server reports no available engine.
    bool showsBrumoPathField() const;
    // What the launcher row shows, as a function of the engine's status, the
    // editing state and the configured path.
    struct BrumoLauncherRow {
        bool pathForm = true;
        std::optional<QString> sublabel;
        bool applyEnabled = false;
        bool showsDetect = false;
        bool showsCancel = false;
        QString pillText;
        QString pillTooltip;
        bool operator==(const BrumoLauncherRow&) const = default;
    };
    BrumoLauncherRow brumoLauncherRow() const;
    static BrumoLauncherRow launcherRowFor(const std::optional<GlobalSettingsBrumoStatus>& status, bool editing,
                                           const QString& pathSetting, const QString& pathDraft);
    // "Change": the field starts from the configured path, else the detected one.
    void beginEditingBrumoPath();
    void cancelEditingBrumoPath();
    // Asks `chooseLauncherFile` for a file and puts its path in the draft;
    // nothing is saved. The screen installs the platform's chooser; tests
    // install their own. It calls back only when a file was chosen.
    void chooseBrumoLauncher();
    std::function<void(std::function<void(const QString&)>)> chooseLauncherFile;

    // "Show as model" reads on only while the converter is on; a change made
    // while it is off is not stored.
    bool markitdownModelVisible() const;
    void chooseMarkitdownModelVisible(bool visible, VORNClient& client);
    // The stored PDF engine is neither the converter itself nor a listed model.
    bool markitdownOcrModelMissing() const;
    QList<PopupOption> markitdownPdfOptions() const;
    std::optional<QString> markitdownPdfWarning() const;

    // The engines offered for the custom DDGS provider, in display order.
    static const QStringList& ddgsBackends();
    bool ddgsBackendChecked(const QString& name) const;
    // Adds `name` at the end of the engine list (moving it there when already
    // listed) or removes every copy; sends nothing.
    void setDdgsBackend(const QString& name, bool selected);
    // Normalises, checks and sends one web-search field; a failed picker or
    // switch returns to the saved value, a failed text keeps what was typed.
    QCoro::Task<> saveWebSearch(WebSearchField field, VORNClient& client);
    // A trial search with the form as it stands, saved or not; saves nothing.
    QCoro::Task<> testWebSearch(VORNClient& client);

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
    // A new message (or none) no longer names the field the old one refused.
    void setLastError(const std::optional<QString>& error);
    // The error `text` that belongs to the field `key`.
    void refuse(const QString& text, const QString& key);
    void fieldEdited(const QString& key);
    void setWebSearch(const WebSearchForm& form);
    // Copies the one member of a form that `field` names.
    static void copy(WebSearchField field, const WebSearchForm& from, WebSearchForm& to);
    void setWebSearchTestResult(std::optional<bool> ok, const std::optional<QString>& message);

    // A whole settings reply, with one notification at most.
    void applySettings(const GlobalSettingsDTO& settings);
    static void applyIntegrations(const GlobalSettingsIntegrationsSettings& in, Values& values, Known& known);
    static void applyConverterAndWebSearch(const std::optional<GlobalSettingsIntegrationsSettings>& in,
                                           Values& values, Known& known);
    QCoro::Task<> refreshModels(VORNClient& client);
    QCoro::Task<> readStats(VORNClient& client);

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
    QSet<WebSearchField> m_savingWebSearchFields;
    bool m_webSearchTesting = false;
    std::optional<QString> m_webSearchTestMessage;
    std::optional<bool> m_webSearchTestOK;
    QStringList m_markitdownOcrModels;
    QStringList m_availableModels;
    std::optional<QString> m_lastError;
    RefusedField m_refused;
    QString m_serverHost = QStringLiteral("127.0.0.1");
    qint64 m_serverPort = 8000;
    bool m_serverApiKeySet = false;
    QString m_cliPrefix = QStringLiteral("vorn");
};

inline size_t qHash(IntegrationsScreenVM::Field field, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(field), seed);
}

inline size_t qHash(IntegrationsScreenVM::WebSearchField field, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(field), seed);
}
