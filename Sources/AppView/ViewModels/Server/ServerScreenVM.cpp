/*
 * Holds the Server screen's settings as editable texts and flags, beside baselines that record
 * what was last applied. load() maps the server's reply onto a copy of the settings, takes it over
 * field by field and snapshots the baselines; hasPendingServerChanges() later compares the two.
 * Until the first load succeeds, applyConfig() fills in host, port, auto-start and model
 * directories from the local configuration. Resetting puts the server's defaults into the fields
 * and keeps a closure that can undo it until the user confirms or cancels.
 */
#include "AppView/ViewModels/Server/ServerScreenVM.h"

#include "AppView/AppServices.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "AppView/ViewModels/Common/RefusedField.h"
#include "Config/AppConfig.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"

#include <QDir>
#include <QPointer>

using SettingsNumberText::trimmedBlanks;

namespace {

QString shownLogLevel(const QString& level)
{
    // "WARN" and "warn" both become "warning", so the two spellings show as one level; other
    // levels are just lower-cased.
    const QString lower = level.toLower();
    return lower == QLatin1String("warn") ? QStringLiteral("warning") : lower;
}

}

ServerScreenVM::ServerScreenVM(QObject* parent)
    : QObject(parent)
{
    // The baselines start from the default settings, so a fresh screen has no pending text
    // changes. The base path can be set afterwards because it has no baseline: storageDiff() gets
    // the configuration for it.
    snapshotApplyBaselines(m_settings);
    m_settings.basePathText = QDir::home().filePath(QStringLiteral(".vorn"));
}

ServerScreenVM::~ServerScreenVM() = default;

namespace {

using S = ServerScreenVM::Settings;

// The typed fields a check can refuse, with the setting each is sent as.
struct TypedSetting {
    QString S::*field;
    const char* key;
};
// Read in both directions: settingKey() goes from field to key, refuse() from key to field. A
// field missing here cannot be marked by refuse() or named by refusedField().
const TypedSetting typedSettings[] = {
    {&S::portText, "port"},
    {&S::samplingContextText, "sampling_max_context_window"},
    {&S::samplingMaxTokensText, "sampling_max_tokens"},
    {&S::samplingTemperatureText, "sampling_temperature"},
    {&S::samplingTopPText, "sampling_top_p"},
    {&S::samplingTopKText, "sampling_top_k"},
    {&S::samplingRepetitionPenaltyText, "sampling_repetition_penalty"},
    {&S::maxAudioUploadSizeText, "max_audio_upload_size"},
    {&S::basePathText, "base_path"},
};

}

QString ServerScreenVM::settingKey(QString Settings::*field)
{
    return RefusedField::keyIn(typedSettings, field);
}

QString ServerScreenVM::refusedField() const
{
    // The first marked field in table order gives the key; with none marked the result is empty.
    for (const TypedSetting& typed : typedSettings) {
        if (isRefused(typed.field))
            return QString::fromLatin1(typed.key);
    }
    return {};
}

void ServerScreenVM::refuse(const QString& description, const QStringList& sent)
{
    // Must run before the mark is set, because a new message resets m_refusedField.
    setLastError(description);
    const QString key = RefusedField::inRequest(sent, description);
    // A key that matches no entry sets no mark, and the description alone is shown.
    for (const TypedSetting& typed : typedSettings) {
        if (key == QLatin1String(typed.key))
            m_refusedField = fieldKey(typed.field);
    }
    // Emitted in any case: the mark may have moved although the message is the same as before.
    emit changed();
}

void ServerScreenVM::setLastError(const std::optional<QString>& error)
{
    // A new message (or none) no longer names the field the old one refused.
    if (error != m_lastError)
        m_refusedField = noField;
    // Comes after the comparison above, which needs the old message.
    assign(m_lastError, error);
}

// `into` arrives as a copy of the current settings, so what the reply lacks keeps its value: the
// base path, which is never mapped, and the sampling texts when that section is absent. Optional
// server values fall back to the defaults written here.
void ServerScreenVM::mapSettings(Settings& into, const GlobalSettingsDTO& dto, bool withModelDirs)
{
    const GlobalSettingsServerSettings& server = dto.server;
    into.host = server.host;
    into.portText = QString::number(server.port);
    into.logLevel = shownLogLevel(server.logLevel);
    into.autoStartOnLaunch = server.autoStartOnLaunch.value_or(true);
    into.sseKeepaliveMode = server.sseKeepaliveMode.value_or(QStringLiteral("chunk"));
    into.maxAudioUploadSizeText = server.maxAudioUploadSize.value_or(QStringLiteral("100MB"));
    into.serverAliasesText = server.serverAliases.join(QStringLiteral(", "));
    if (withModelDirs && dto.model) {
        QStringList dirs;
        // The list wins over the single directory even when it is empty; `modelDir` counts only if
        // the list is absent.
        if (dto.model->modelDirs)
            dirs = *dto.model->modelDirs;
        else if (dto.model->modelDir)
            dirs = {*dto.model->modelDir};
        QStringList cleaned;
        for (const QString& dir : dirs) {
            if (!dir.trimmed().isEmpty())
                cleaned << dir.trimmed();
        }
        // {" /a ", ""} becomes {"/a"}. If nothing but blanks is left, the rows already in `into`
        // stay, so a reply cannot empty the list.
        if (!cleaned.isEmpty())
            into.modelDirTexts = cleaned;
    }
    // A missing section and a missing value both read as on.
    into.hfCacheEnabled = dto.huggingface ? dto.huggingface->hfCacheEnabled.value_or(true) : true;
    into.usageHistoryEnabled = dto.usage ? dto.usage->usageHistory.value_or(true) : true;
    if (const auto& sampling = dto.sampling) {
        into.samplingContextText = QString::number(sampling->maxContextWindow);
        into.samplingMaxTokensText = QString::number(sampling->maxTokens);
        into.samplingTemperatureText = ServerSettingsText::decimalText(sampling->temperature);
        into.samplingTopPText = ServerSettingsText::decimalText(sampling->topP);
        into.samplingTopKText = QString::number(sampling->topK);
        into.samplingRepetitionPenaltyText = ServerSettingsText::decimalText(sampling->repetitionPenalty);
    }
}

// `since` is a value of the edit counter: load() passes the one from before its request, so that
// edits made during the wait can be told from older ones. A new setting needs a line both here and
// in mapSettings(), or its loaded value never reaches the screen. The base path is left out
// because no reply carries it.
void ServerScreenVM::takeLoaded(const Settings& loaded, quint64 since)
{
    takeUnlessEdited(&Settings::host, loaded, since);
    takeUnlessEdited(&Settings::portText, loaded, since);
    takeUnlessEdited(&Settings::logLevel, loaded, since);
    takeUnlessEdited(&Settings::autoStartOnLaunch, loaded, since);
    takeUnlessEdited(&Settings::sseKeepaliveMode, loaded, since);
    takeUnlessEdited(&Settings::maxAudioUploadSizeText, loaded, since);
    takeUnlessEdited(&Settings::serverAliasesText, loaded, since);
    takeUnlessEdited(&Settings::modelDirTexts, loaded, since);
    takeUnlessEdited(&Settings::hfCacheEnabled, loaded, since);
    takeUnlessEdited(&Settings::usageHistoryEnabled, loaded, since);
    takeUnlessEdited(&Settings::samplingContextText, loaded, since);
    takeUnlessEdited(&Settings::samplingMaxTokensText, loaded, since);
    takeUnlessEdited(&Settings::samplingTemperatureText, loaded, since);
    takeUnlessEdited(&Settings::samplingTopPText, loaded, since);
    takeUnlessEdited(&Settings::samplingTopKText, loaded, since);
    takeUnlessEdited(&Settings::samplingRepetitionPenaltyText, loaded, since);
}

QCoro::Task<> ServerScreenVM::load(VORNClient& client)
{
    // Numbers the loads so that the latest wins. If load 2 starts while load 1 waits, m_loads is 2
    // when the first reply arrives, and load 1 leaves without touching the fields or the loading
    // flag.
    const quint64 number = ++m_loads;
    const quint64 editsAtStart = m_edits;
    setFlag(m_isLoading, true);
    m_client = &client;
    QPointer<ServerScreenVM> self = this;
    try {
        auto reading = client.getGlobalSettings();
        const GlobalSettingsDTO dto = co_await reading;
        if (!self || number != m_loads)
            co_return;  // a newer load owns the fields now
        // Copied after the wait, so values the reply does not carry are the current ones and not
        // those from before the request.
        Settings loaded = m_settings;
        mapSettings(loaded, dto, true);
        takeLoaded(loaded, editsAtStart);
        setEndpoint(dto.server.host, dto.server.port);
        setLastError(std::nullopt);
        m_hasLoaded = true;
        m_loadFailed = false;
        // Taken from the reply and not from m_settings: if the server says port 8000 while the
        // user has typed 9000 and that edit is kept, the baseline is 8000 and the edit counts as
        // pending.
        snapshotApplyBaselines(loaded);
    } catch (const std::exception& error) {
        if (!self || number != m_loads)
            co_return;
        // m_hasLoaded is not reset, so after one good load a later failure does not let
        // applyConfig() overwrite the fields again.
        m_loadFailed = true;
        setLastError(vornDescription(error));
    }
    // Reached by the newest load alone, after success and failure alike; an overtaken one has
    // returned above.
    setFlag(m_isLoading, false);
}

void ServerScreenVM::setEndpoint(std::optional<QString> bindAddress, std::optional<qint64> port)
{
    // An absent value leaves the current one in place. The bind address is kept as given, while
    // the effective host is the form of it a client can connect to.
    if (bindAddress) {
        assign(m_appliedBindAddress, *bindAddress);
        assign(m_effectiveHost, AppConfig::connectableHost(*bindAddress));
    }
    if (port)
        assign(m_effectivePort, *port);
}

QCoro::Task<> ServerScreenVM::resetDefaults(VORNClient& client)
{
    // While the notice is open the fields already hold defaults; another reset would save those as
    // the state to go back to.
    if (m_isLoading || m_isResetting || m_showResetNotice)
        co_return;
    setFlag(m_isResetting, true);
    // Saved before the request, together with the pending flag and the error, since all three are
    // replaced when the defaults arrive.
    const Settings before = m_settings;
    const bool pendingBefore = m_hasPendingDefaults;
    const std::optional<QString> errorBefore = m_lastError;
    QPointer<ServerScreenVM> self = this;
    try {
        auto reading = client.getGlobalSettingsDefaults();
        const GlobalSettingsDTO defaults = co_await reading;
        if (!self)
            co_return;
        m_restoreBeforeReset = [self, before, pendingBefore, errorBefore] {
            if (!self)
                return;
            Settings restored = before;
            // The reset changes neither the base path nor the model directories, so cancelling
            // keeps their present values, including edits made while the notice is open.
            restored.basePathText = self->m_settings.basePathText;
            restored.modelDirTexts = self->m_settings.modelDirTexts;
            // Passing the present edit count means no edit is newer than it, so the old values can
            // replace the defaults in the fields.
            self->takeLoaded(restored, self->m_edits);
            self->setFlag(self->m_hasPendingDefaults, pendingBefore);
            self->setLastError(errorBefore);
        };
        Settings reset = m_settings;
        mapSettings(reset, defaults, false);
        takeLoaded(reset, m_edits);
        // Set apart from the field comparison: defaults that equal the baselines would otherwise
        // show nothing to apply. The baselines stay as they are, because the defaults have not
        // been applied yet.
        setFlag(m_hasPendingDefaults, true);
        setLastError(std::nullopt);
        setFlag(m_showResetNotice, true);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        setLastError(vornDescription(error));
    }
    setFlag(m_isResetting, false);
}

void ServerScreenVM::confirmReset()
{
    // Confirming keeps the defaults in the fields and gives up the way back; it sends nothing, and
    // the changes stay pending.
    m_restoreBeforeReset = nullptr;
    setFlag(m_showResetNotice, false);
}

void ServerScreenVM::cancelReset()
{
    // Must run before confirmReset(), which discards the closure.
    if (m_restoreBeforeReset)
        m_restoreBeforeReset();
    confirmReset();
}

void ServerScreenVM::snapshotApplyBaselines(const Settings& applied)
{
    // Whatever defaults were waiting are covered by the new baselines or replaced by them, so the
    // separate flag ends here.
    setFlag(m_hasPendingDefaults, false);
    // Stored trimmed because the comparison trims the typed text: " 8000 " against "8000" is no
    // change.
    m_baselines.portText = trimmedBlanks(applied.portText);
    m_baselines.samplingContextText = trimmedBlanks(applied.samplingContextText);
    m_baselines.samplingMaxTokensText = trimmedBlanks(applied.samplingMaxTokensText);
    m_baselines.samplingTemperatureText = trimmedBlanks(applied.samplingTemperatureText);
    m_baselines.samplingTopPText = trimmedBlanks(applied.samplingTopPText);
    m_baselines.samplingTopKText = trimmedBlanks(applied.samplingTopKText);
    m_baselines.samplingRepetitionPenaltyText = trimmedBlanks(applied.samplingRepetitionPenaltyText);
    // Kept untrimmed, since both sides are parsed into aliases when they are compared.
    m_baselines.serverAliasesText = applied.serverAliasesText;
    m_baselines.maxAudioUploadSizeText = trimmedBlanks(applied.maxAudioUploadSizeText);
    m_baselines.modelDirs = ServerSettingsText::normalizedModelDirs(applied.modelDirTexts);
    m_baselines.hfCacheEnabled = applied.hfCacheEnabled;
    emit changed();  // what is pending follows the baselines
}

ServerSettingsText::StorageDiff ServerScreenVM::storageDiff(const AppServices& services) const
{
    return ServerSettingsText::storageDiff(m_settings.basePathText, m_settings.modelDirTexts, m_baselines.modelDirs,
                                           services.config());
}

// Compares just the settings that have a baseline, plus the storage paths. Host, log level,
// auto-start, keepalive mode and usage history are not looked at, so editing them does not make
// this true.
bool ServerScreenVM::hasPendingServerChanges(const AppServices& services) const
{
    const Settings& s = m_settings;
    const Baselines& b = m_baselines;
    if (m_hasPendingDefaults)
        return true;
    const std::pair<const QString&, const QString&> texts[] = {
        {s.portText, b.portText},
        {s.samplingContextText, b.samplingContextText},
        {s.samplingMaxTokensText, b.samplingMaxTokensText},
        {s.samplingTemperatureText, b.samplingTemperatureText},
        {s.samplingTopPText, b.samplingTopPText},
        {s.samplingTopKText, b.samplingTopKText},
        {s.samplingRepetitionPenaltyText, b.samplingRepetitionPenaltyText},
        {s.maxAudioUploadSizeText, b.maxAudioUploadSizeText},
    };
    for (const auto& [text, baseline] : texts) {
        // Only the typed side is trimmed; the baselines were stored without surrounding blanks.
        if (trimmedBlanks(text) != baseline)
            return true;
    }
    if (ServerSettingsText::parseAliases(s.serverAliasesText) != ServerSettingsText::parseAliases(b.serverAliasesText))
        return true;
    if (s.hfCacheEnabled != b.hfCacheEnabled)
        return true;
    const ServerSettingsText::StorageDiff diff = storageDiff(services);
    // A blank base path is pending too: Apply refuses it with its message.
    return diff.baseChanged || diff.baseEmpty || diff.modelDirsChanged;
}

void ServerScreenVM::applyConfig(const AppConfig& config)
{
    // Once the server has been read, its values outrank the configuration, and a later call
    // changes the base path alone.
    if (!m_hasLoaded) {
        assign(m_settings.host, config.bindAddress);
        assign(m_settings.portText, QString::number(config.port));
        assign(m_settings.autoStartOnLaunch, config.autoStartOnLaunch);
        setEndpoint(config.bindAddress, config.port);
        // Until the server is read, what the configuration holds is what was
        // applied: only the user's own edit makes Apply worth pressing.
        assign(m_baselines.portText, QString::number(config.port));
        // Set along with the rows below: without it, directories from the configuration would
        // differ from the baseline and look like an edit.
        assign(m_baselines.modelDirs, ServerSettingsText::normalizedModelDirs(config.effectiveModelDirs()));
    }
    assign(m_settings.basePathText, config.basePath);
    if (!m_hasLoaded)
        assign(m_settings.modelDirTexts, config.effectiveModelDirs());
}

QString ServerScreenVM::modelDirText(int index) const
{
    return index >= 0 && index < m_settings.modelDirTexts.size() ? m_settings.modelDirTexts.at(index) : QString();
}

void ServerScreenVM::setModelDirText(const QString& text, int index)
{
    if (index < 0 || index >= m_settings.modelDirTexts.size())
        return;
    // Works on a copy and hands it to edit() whole, as the other row changes do, since the
    // directories are one setting.
    QStringList dirs = m_settings.modelDirTexts;
    dirs[index] = text;
    edit(&Settings::modelDirTexts, dirs);
}

void ServerScreenVM::addModelDirectory(const QString& text)
{
    edit(&Settings::modelDirTexts, m_settings.modelDirTexts + QStringList{text});
}

void ServerScreenVM::removeModelDirectory(int index)
{
    if (index < 0 || index >= m_settings.modelDirTexts.size())
        return;
    QStringList dirs = m_settings.modelDirTexts;
    // The last row is emptied instead of removed, leaving the user a field to type in: {"/a"}
    // becomes {""}, while removing index 0 from {"/a", "/b"} gives {"/b"}.
    if (dirs.size() == 1)
        dirs[0].clear();
    else
        dirs.removeAt(index);
    edit(&Settings::modelDirTexts, dirs);
}

void ServerScreenVM::browseModelDirectory(int index)
{
    // Without a chooser installed in chooseFolder, browsing does nothing.
    if (index < 0 || index >= m_settings.modelDirTexts.size() || !chooseFolder)
        return;
    QPointer<ServerScreenVM> self = this;
    // The answer may come after the view model is gone, hence the guard. Rows may also have been
    // removed by then: setModelDirText() checks the index again and ignores one that is out of
    // range.
    chooseFolder([self, index](const QString& path) {
        if (self)
            self->setModelDirText(path, index);
    });
}
