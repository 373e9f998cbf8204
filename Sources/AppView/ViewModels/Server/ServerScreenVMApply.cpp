// Apply: the ordered checks, one patch of what changed, then the offline port
// write, the base-path move, the endpoint restart or the plain update.
#include "AppView/ViewModels/Server/ServerScreenVM.h"

#include "AppView/AppServices.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "Config/AppConfig.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/RecordCoder.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"

#include <QPointer>
#include <QTimer>

using SettingsNumberText::finiteNumber;
using SettingsNumberText::trimmedBlanks;
using SettingsNumberText::wholeNumber;

namespace {

// Failed counts as idle just like stopped. applyServerSettings then lets nothing but a port change
// through, because other settings have to be sent to a server that answers.
bool isIdle(const ServerProcess::State& state)
{
    return state.kind == ServerProcess::State::Kind::stopped || state.kind == ServerProcess::State::Kind::failed;
}

// A changed text read by `read` into `into`; false when it does not read.
template<typename T, typename Read>
bool readChanged(const QString& text, const QString& baseline, std::optional<T>& into, Read read)
{
    // With a baseline of "8000", the text " 8000 " trims to the same value and leaves `into`
    // unset, so the patch carries no port. "9000" is read and stored, and "abc" returns false. The
    // baseline test comes first, so an unchanged text passes without being read at all.
    const QString trimmed = trimmedBlanks(text);
    if (trimmed == baseline)
        return true;
    const auto value = read(trimmed);
    if (!value)
        return false;
    into = *value;
    return true;
}

// A reader of `parse`'s values from `least` up to `most`.
template<typename T>
auto readerWithin(std::optional<T> (*parse)(const QString&), T least, std::optional<T> most = std::nullopt)
{
    // Captures by value because the lambda outlives this call's parameters. Both bounds are
    // inclusive, and an unset `most` means no upper limit: within 0 and 2, the value 2 passes and
    // 2.1 yields nullopt, which readChanged reports as a refusal.
    return [=](const QString& text) -> std::optional<T> {
        const std::optional<T> value = parse(text);
        if (!value || *value < least || (most && *value > *most))
            return std::nullopt;
        return value;
    };
}

auto integerAtLeast(qint64 least, std::optional<qint64> most = std::nullopt)
{
    return readerWithin<qint64>(wholeNumber, least, most);
}

auto numberWithin(double least, std::optional<double> most = std::nullopt)
{
    return readerWithin<double>(finiteNumber, least, most);
}

}

QString ServerScreenVM::notConnectedMessage()
{
    return localized("server.error.not_connected",
                     "Not connected to the server yet. Wait until its settings have loaded, then try again.",
                     "A change could not be sent: no settings were loaded from the server");
}

QString ServerScreenVM::portInvalidMessage()
{
    return localized("server.error.port_invalid", "Port must be a number between 1 and 65535.",
                     "Apply or Restart refused: the port is not valid");
}

QString ServerScreenVM::exposureMessage()
{
    return localized("server.error.host_needs_api_key",
                     "Listening on every network interface needs an API key. Set one under Security first.",
                     "Listen address refused: the admin API would be open to the network");
}

// Returns true when the address is refused, with the error already set. Only an address that
// listens on every interface needs a key, and a key made of blanks counts as none. The host field
// is left alone here, so each caller decides what becomes of it.
bool ServerScreenVM::refuseExposure(const QString& host, const AppServices& services)
{
    const std::optional<QString>& key = services.config().apiKey;
    if (!ServerSettingsText::listensOnEveryInterface(host) || (key && !key->trimmed().isEmpty()))
        return false;
    setLastError(exposureMessage());
    return true;
}

// Builds the patch from the differences between fields and baselines, and returns nullopt with the
// error set at the first check that fails. Nothing is sent or stored here, so a refusal halfway
// through merely discards the partial plan.
std::optional<ServerScreenVM::ApplyPlan> ServerScreenVM::planApply(const AppServices& services)
{
    ApplyPlan plan;
    // The plan owns a copy of the settings, so what the user types while runApply waits changes
    // neither what was checked nor what becomes the new baseline.
    plan.settings = m_settings;
    const Settings& s = plan.settings;
    const Baselines& b = m_baselines;
    GlobalSettingsPatch& patch = plan.patch;
    const auto fail = [this](const QString& message) -> std::optional<ApplyPlan> {
        setLastError(message);
        return std::nullopt;
    };
    // A refusal that names one field marks it too.
    const auto refuse = [this, &fail]<typename T>(T Settings::*field, const QString& message) {
        // The message goes first and the mark second, so the mark belongs to this error.
        // m_refusedField is written without assign(), hence the explicit signal.
        auto none = fail(message);
        m_refusedField = fieldKey(field);
        emit changed();
        return none;
    };

    // While defaults are pending, bind() holds back the immediate saves, so Apply has to carry
    // those five settings itself. Four go unconditionally; the host goes only when it differs from
    // the applied address, and only after the exposure check.
    if (m_hasPendingDefaults) {
        patch.logLevel = s.logLevel;
        patch.sseKeepaliveMode = s.sseKeepaliveMode;
        patch.autoStartOnLaunch = s.autoStartOnLaunch;
        patch.usageHistory = s.usageHistoryEnabled;
        if (s.host != m_appliedBindAddress) {
            if (refuseExposure(s.host, services))
                return std::nullopt;
            patch.host = s.host;
        }
    }
    // For each field from here on, an unset patch member means "unchanged". The order of the
    // checks decides which message the user sees when several fields are wrong.
    if (!readChanged(s.portText, b.portText, patch.port, integerAtLeast(1, 65535)))
        return refuse(&Settings::portText, portInvalidMessage());
    if (!readChanged(s.samplingContextText, b.samplingContextText, patch.samplingMaxContextWindow, integerAtLeast(1)))
        return refuse(&Settings::samplingContextText, localized("server.error.context_window_invalid", "Context Window must be a positive integer."));
    if (!readChanged(s.samplingMaxTokensText, b.samplingMaxTokensText, patch.samplingMaxTokens, integerAtLeast(1)))
        return refuse(&Settings::samplingMaxTokensText, localized("server.error.max_tokens_invalid", "Max Tokens must be a positive integer."));
    if (!readChanged(s.samplingTemperatureText, b.samplingTemperatureText, patch.samplingTemperature, numberWithin(0, 2)))
        return refuse(&Settings::samplingTemperatureText, localized("server.error.temperature_invalid", "Temperature must be a number in [0, 2]."));
    if (!readChanged(s.samplingTopPText, b.samplingTopPText, patch.samplingTopP, numberWithin(0, 1)))
        return refuse(&Settings::samplingTopPText, localized("server.error.top_p_invalid", "Top P must be a number in [0, 1]."));
    if (!readChanged(s.samplingTopKText, b.samplingTopKText, patch.samplingTopK, integerAtLeast(0)))
        return refuse(&Settings::samplingTopKText, localized("server.error.top_k_invalid", "Top K must be ≥ 0."));
    if (!readChanged(s.samplingRepetitionPenaltyText, b.samplingRepetitionPenaltyText, patch.samplingRepetitionPenalty,
                     numberWithin(0)))
        return refuse(&Settings::samplingRepetitionPenaltyText, localized("server.error.repetition_penalty_invalid",
                              "Repetition Penalty must be a non-negative number."));
    // The size is sent as the trimmed text, unit included; it is validated here but not converted
    // to a number.
    const QString audio = trimmedBlanks(s.maxAudioUploadSizeText);
    if (audio != b.maxAudioUploadSizeText) {
        if (!ServerSettingsText::isValidAudioUploadSize(audio))
            return refuse(&Settings::maxAudioUploadSizeText, localized("server.error.audio_upload_size_invalid",
                                  "Maximum Audio Upload Size must be a positive value such as 100MB or 1GB."));
        patch.maxAudioUploadSize = audio;
    }
    // Compared as parsed lists rather than as texts, so an edit that still parses to the same
    // aliases sends nothing.
    const QStringList aliases = ServerSettingsText::parseAliases(s.serverAliasesText);
    if (aliases != ServerSettingsText::parseAliases(b.serverAliasesText))
        patch.serverAliases = aliases;
    if (s.hfCacheEnabled != b.hfCacheEnabled)
        patch.hfCacheEnabled = s.hfCacheEnabled;

    plan.diff = storageDiff(services);
    if (plan.diff.baseEmpty)
        return refuse(&Settings::basePathText, localized("server.error.base_path_empty", "Base path cannot be empty.",
                              "Apply refused: the Base Path field is blank"));
    // Uses fail rather than refuse, so this message marks no single field.
    if (plan.diff.modelDirsChanged && plan.diff.normalizedModelDirs.isEmpty())
        return fail(localized("server.error.models_dir_empty", "At least one model directory is required."));
    // When the base path moves too, the directories stay out of the patch: runApply relocates them
    // to the new base first and hands them to applyStorageChanges.
    if (plan.diff.modelDirsChanged && !plan.diff.baseChanged)
        patch.modelDirs = plan.diff.normalizedModelDirs;

    // A change of base path alone leaves the patch empty, so needsServer stays false and the plan
    // can run while the server is stopped. Pending defaults always need the server.
    plan.needsServer = m_hasPendingDefaults || patch != GlobalSettingsPatch {};
    if (!plan.needsServer && !plan.diff.baseChanged && !plan.diff.modelDirsChanged)
        return fail(localized("server.error.nothing_to_apply",
                              "Nothing to apply — every field matches the current config."));
    return plan;
}

// Plans first, then picks the route: a port-only write for an idle server, otherwise the full
// runApply. Both coroutines keep `services` by reference across their waits, so it must outlive
// them.
void ServerScreenVM::applyServerSettings(AppServices& services)
{
    std::optional<ApplyPlan> plan = planApply(services);
    if (!plan)
        return;
    if (plan->needsServer && isIdle(services.serverState())) {
        // Comparing the whole patch with one that holds just the port catches any other changed
        // setting, including fields added to the patch later. Port 9000 alone passes; port 9000
        // with a new temperature is refused. Pending defaults are refused too, since they always
        // fill in the log level. The test for a missing port also guards the dereference below.
        GlobalSettingsPatch portOnly;
        portOnly.port = plan->patch.port;
        if (!plan->patch.port || plan->patch != portOnly || plan->diff.baseChanged || plan->diff.modelDirsChanged) {
            setLastError(localized("server.error.offline_port_only",
                                   "Apply the port change separately while the server is stopped. Start the server "
                                   "before applying other settings."));
            return;
        }
        runOfflinePortApply(services, *plan->patch.port);
        return;
    }
    // Raised before the task starts; runApply's endMove lowers it again.
    if (plan->diff.baseChanged)
        setFlag(m_isMovingBasePath, true);
    runApply(services, std::move(*plan));
}

QCoro::Task<> ServerScreenVM::runOfflinePortApply(AppServices& services, qint64 port)
{
    // The view model may be destroyed during the wait, so `self` is checked after it before any
    // member is touched.
    QPointer<ServerScreenVM> self = this;
    try {
        auto writing = services.applyServerEndpoint(std::nullopt, port);
        co_await writing;
    } catch (const std::exception& error) {
        if (self)
            setLastError(vornDescription(error));
        co_return;
    }
    if (!self)
        co_return;
    setEndpoint(std::nullopt, port);
    // Moves only the port's baseline, as nothing else was sent. Without this the next Apply would
    // take the same port for a new change.
    m_baselines.portText = QString::number(port);
    setLastError(std::nullopt);
    emit changed();
}

// Sends the patch first, then updates configuration, storage and endpoint, and moves the baselines
// last. An exception at any step skips the baselines, so the same changes still count as pending
// and Apply can be pressed again. The plan is taken by value because the coroutine outlives its
// caller's copy.
QCoro::Task<> ServerScreenVM::runApply(AppServices& services, ApplyPlan plan)
{
    QPointer<ServerScreenVM> self = this;
    const bool moving = plan.diff.baseChanged;
    // However the task ends, the move flag clears on a later turn.
    const auto endMove = [self, moving] {
        // `self` is also the timer's context object, so the callback is dropped if the view model
        // dies before that turn.
        if (moving && self)
            QTimer::singleShot(0, self, [self] { self->setFlag(self->m_isMovingBasePath, false); });
    };
    // Read before the first wait, so the directories below are relocated from the base in force
    // when Apply was pressed.
    const QString oldBase = services.config().basePath;
    const std::optional<qint64> port = plan.patch.port;
    const std::optional<QString> host = plan.patch.host;
    Settings applied = plan.settings;
    // The settings on their way to the server, which its refusal may name.
    QStringList sending;
    try {
        if (plan.needsServer) {
            if (!m_client)
                throw VornError(notConnectedMessage());
            // The keys of the encoded patch are the settings this request carries, which lets
            // refuse() mark the one a server error names.
            sending = RecordCoder::encodeValue(plan.patch).toObject().keys();
            auto updating = m_client->updateGlobalSettings(plan.patch);
            co_await updating;
            if (!self)
                co_return;
            // The server has accepted the patch. A later failure in storage or restart must not be
            // blamed on one of its fields.
            sending.clear();
        }
        if (m_hasPendingDefaults) {
            AppConfig next = services.config();
            next.autoStartOnLaunch = m_settings.autoStartOnLaunch;
            services.setConfig(next);
        }
        if (plan.diff.baseChanged) {
            // Stays unset when the directories did not change, which is different from passing an
            // empty list.
            std::optional<QStringList> dirs;
            if (plan.diff.modelDirsChanged) {
                dirs.emplace();
                for (const QString& dir : plan.diff.normalizedModelDirs)
                    dirs->append(AppServices::relocate(dir, oldBase, plan.diff.normalizedBase));
            }
            // Takes the port and host as well, so a base move needs no separate
            // applyServerEndpoint call.
            auto storing = services.applyStorageChanges(plan.diff.normalizedBase, std::nullopt, dirs, port, host);
            co_await storing;
            if (!self)
                co_return;
            // Fields and baselines both take the paths read back from the configuration, so they
            // agree with what was stored rather than with what was typed.
            applied.basePathText = services.config().basePath;
            applied.modelDirTexts = services.config().effectiveModelDirs();
            assign(m_settings.basePathText, applied.basePathText);
            assign(m_settings.modelDirTexts, applied.modelDirTexts);
            setEndpoint(host, port);
        } else if (port || host) {
            auto restarting = services.applyServerEndpoint(host, port);
            co_await restarting;
            if (!self)
                co_return;
            setEndpoint(std::nullopt, port);
            if (plan.diff.modelDirsChanged)
                recordModelDirs(services, plan.diff.normalizedModelDirs);
            setEndpoint(host, std::nullopt);
        } else if (plan.diff.modelDirsChanged) {
            recordModelDirs(services, plan.diff.normalizedModelDirs);
        }
        // After a base move the list already came from the configuration; otherwise the baseline
        // must be the normalized list that was sent.
        if (plan.diff.modelDirsChanged && !plan.diff.baseChanged)
            applied.modelDirTexts = plan.diff.normalizedModelDirs;
        setLastError(std::nullopt);
        snapshotApplyBaselines(applied);
    } catch (const std::exception& error) {
        if (self)
            refuse(vornDescription(error), sending);
    }
    endMove();
}

// Runs only after the server has accepted the same list in the patch, so this just brings the
// local side into line. The client's host, port and key are set again from the configuration just
// stored, and the field then shows the normalized list.
void ServerScreenVM::recordModelDirs(AppServices& services, const QStringList& dirs)
{
    AppConfig next = services.config();
    next.setModelDirs(dirs);
    services.setConfig(next);
    services.client().setHost(AppConfig::connectableHost(next.bindAddress));
    services.client().setPort(next.port);
    services.client().setApiKey(next.apiKey);
    assign(m_settings.modelDirTexts, dirs);
}
