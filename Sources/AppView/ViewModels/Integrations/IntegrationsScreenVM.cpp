/*
 * Loads the server's settings, model list and statistics into the screen's state, and derives the
 * shell commands, recipes and picker options from it. A settings reply is worked into copies of
 * the edited values and of the known server values, which then replace the members together under
 * one notification. Comparing those two sets tells which typed texts are still unsaved. The
 * derived texts are built anew on each call from the edited values and the server address, so they
 * follow an edit before it is saved. The coroutines hold a QPointer to the view model and test it
 * after each wait, because the screen can close while a request runs.
 */
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"

#include "AppView/Utils/IntegrationsText.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/StatsDTO.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"

#include <QPointer>

#include <stdexcept>

using SettingsNumberText::trimmedBlanks;

namespace {

using Field = IntegrationsScreenVM::Field;
using Values = IntegrationsScreenVM::Values;

// Only a missing number takes the fallback; a 0 sent by the server stays "0".
QString decimal(std::optional<qint64> number, qint64 fallback)
{
    return QString::number(number.value_or(fallback));
}

}

IntegrationsScreenVM::IntegrationsScreenVM(QObject* parent) : QObject(parent) {}

IntegrationsScreenVM::~IntegrationsScreenVM() = default;

bool IntegrationsScreenVM::hasPendingBrumoLimits() const
{
    // Both limits are compared as a pair, so one changed text makes the pair pending;
    // applySettings() tests each limit by itself.
    const BrumoLimitsText typed {trimmedBlanks(m_values.brumoMaxMemoryGb), trimmedBlanks(m_values.brumoSsdCacheGb)};
    return typed != m_known.brumoLimits;
}

bool IntegrationsScreenVM::hasPendingMCPChanges() const
{
    return trimmedBlanks(m_values.mcpConfigPath) != m_known.mcpConfig;
}
QList<PopupOption> IntegrationsScreenVM::modelOptions() const
{
    // The placeholder's value is the empty string, the same value a model setting has when the
    // server names none, so an unset model matches this entry.
    QList<PopupOption> options {
        {QString(), localized("integrations.model.select_placeholder", "Select model\u2026")}};
    for (const QString& id : m_availableModels)
        options.append({id, id});
    return options;
}

QString IntegrationsScreenVM::cliCommandPrefix() const
{
    return IntegrationsText::cliCommandPrefix(m_cliPrefix);
}

QString IntegrationsScreenVM::openclawCommand() const
{
    return IntegrationsText::openclawCommand(cliCommandPrefix(), m_values.openclawToolsProfile);
}

QString IntegrationsScreenVM::vibeCommand() const
{
    return IntegrationsText::vibeCommand(cliCommandPrefix(), m_values.vibeModel);
}

QString IntegrationsScreenVM::claudeEnvRecipe(const QString& authToken) const
{
    return IntegrationsText::claudeEnvRecipe({m_values.claudeMode, m_values.opusModel, m_values.sonnetModel,
                                              m_values.haikuModel, m_serverHost, m_serverPort},
                                             authToken);
}

QString IntegrationsScreenVM::displayedClaudeRecipe() const
{
    // Always eight bullets, so the shown recipe gives away neither the key nor its length.
    return claudeEnvRecipe(m_serverApiKeySet ? QString(8, QChar(0x2022)) : QString());
}

// `client` is held by reference across the wait and must outlive the task. A failed fetch is not
// caught here: the exception reaches whoever awaits the copy.
QCoro::Task<QString> IntegrationsScreenVM::copiedClaudeRecipe(VORNClient& client)
{
    // Whether there is a key was learned from the statistics in readStats(); without one the
    // recipe is ready with no request.
    if (!m_serverApiKeySet)
        co_return claudeEnvRecipe(QString());
    QPointer<IntegrationsScreenVM> self = this;
    auto revealing = client.revealApiKey();
    const QString key = co_await revealing;
    // Must come before the recipe is built, which reads members. The task has to yield a string or
    // throw, so a closed screen ends in an exception the caller must handle.
    if (!self)
        throw std::runtime_error("the Integrations screen closed during the copy");
    // Read after the fetch: the recipe as the settings stand at copy time.
    co_return claudeEnvRecipe(key);
}

// Pairs the field that save() sends with the member the picker edits; the two must name the same
// setting, or an edit would change one value and send another.
IntegrationsScreenVM::ToolPanel IntegrationsScreenVM::toolPanel(IntegrationTool tool) const
{
    const QString prefix = cliCommandPrefix();
    // Captures `prefix` by reference, which is fine as it is called only inside this function. The
    // missing caption selects the default one.
    const auto plain = [&](const char* word) {
        return QList<LauncherCommand> {{std::nullopt, IntegrationsText::launchCommand(prefix, QLatin1String(word))}};
    };
    switch (tool) {
    case IntegrationTool::codex:
        return {Field::codexModel, &Values::codexModel,
                {{localized("integrations.codex.cli", "CLI"), IntegrationsText::launchCommand(prefix, "codex")},
                 {localized("integrations.codex.app", "Desktop App"),
                  IntegrationsText::launchCommand(prefix, "codex_app")}}};
    case IntegrationTool::dsh: return {Field::dshModel, &Values::dshModel, plain("dsh")};
    case IntegrationTool::opencode: return {Field::opencodeModel, &Values::opencodeModel, plain("opencode")};
    case IntegrationTool::openclaw:
        // The closing `true` sets hasToolsProfile, which no other tool does: this command is built
        // from the chosen profile as well as the prefix.
        return {Field::openclawModel, &Values::openclawModel, {{std::nullopt, openclawCommand()}}, true};
    case IntegrationTool::hermes: return {Field::hermesModel, &Values::hermesModel, plain("hermes")};
    case IntegrationTool::pi: return {Field::piModel, &Values::piModel, plain("pi")};
    case IntegrationTool::vibe: return {Field::vibeModel, &Values::vibeModel, {{std::nullopt, vibeCommand()}}};
    case IntegrationTool::copilot: return {Field::copilotModel, &Values::copilotModel, plain("copilot")};
    case IntegrationTool::claude: break;
    }
    // Claude Code has a panel of its own; its tier models are edited there.
    return {Field::opusModel, &Values::opusModel, {}};
}

QList<PopupOption> IntegrationsScreenVM::toolsProfileOptions()
{
    // The first text of each pair is what openclawToolsProfile holds. "coding" has to stay among
    // them, since applyIntegrations() falls back to it.
    return {
        {QStringLiteral("minimal"), localized("integrations.openclaw.profile.minimal", "Minimal")},
        {QStringLiteral("coding"), localized("integrations.openclaw.profile.coding", "Coding")},
        {QStringLiteral("messaging"), localized("integrations.openclaw.profile.messaging", "Messaging")},
        {QStringLiteral("full"), localized("integrations.openclaw.profile.full", "Full")},
    };
}

// ---- Loading

QCoro::Task<> IntegrationsScreenVM::load(VORNClient& client)
{
    // Lives in the coroutine's own frame, so it can still be tested after the view model is gone,
    // when `this` can't be touched.
    QPointer<IntegrationsScreenVM> self = this;
    try {
        auto reading = client.getGlobalSettings();
        const GlobalSettingsDTO settings = co_await reading;
        if (!self)
            co_return;
        applySettings(settings);
    } catch (const std::exception& error) {
        // Without settings the load stops here: models and statistics aren't requested, and the
        // message stays up.
        if (self)
            setLastError(vornDescription(error));
        co_return;
    }
    try {
        // refreshModels() lets its exceptions through, so a failed listing ends the load here,
        // with the settings already applied and the server address unchanged.
        auto listing = refreshModels(client);
        co_await listing;
    } catch (const std::exception& error) {
        if (self)
            setLastError(vornDescription(error));
        co_return;
    }
    // refreshModels() also returns normally when the screen closed during its wait, so this test
    // is needed before another member is called.
    if (!self)
        co_return;
    // Comes last because readStats() clears the last error on its way out; run earlier, it could
    // wipe the message of a failed step.
    auto stats = readStats(client);
    co_await stats;
}

void IntegrationsScreenVM::applySettings(const GlobalSettingsDTO& settings)
{
    // Applied as one change: a redraw never sees half of a reply.
    Values values = m_values;
    // Both copies start from the present state, so what a reply leaves out and no step below
    // resets keeps its value. The path draft and its editing flag are never written here, so a
    // reload doesn't disturb a launcher path being typed.
    Known known = m_known;
    // A typed limit or tool-server path not applied yet outlives a reload (one
    // follows every launcher path save): its loaded copy moves to the server's
    // value, the text stays as typed.
    const bool memoryPending = trimmedBlanks(m_values.brumoMaxMemoryGb) != m_known.brumoLimits.memory;
    const bool ssdCachePending = trimmedBlanks(m_values.brumoSsdCacheGb) != m_known.brumoLimits.ssdCache;
    // Reads the members, so it has to run before they are replaced further down.
    const bool mcpPending = hasPendingMCPChanges();
    if (const auto& claude = settings.claudeCode) {
        // Inside a section that did arrive, a missing field means its default; if the whole
        // section is missing, the current Claude values stay.
        values.claudeMode = claude->mode.value_or(QStringLiteral("cloud"));
        values.opusModel = claude->opusModel.value_or(QString());
        values.sonnetModel = claude->sonnetModel.value_or(QString());
        values.haikuModel = claude->haikuModel.value_or(QString());
        values.desktopEnabled = claude->desktopEnabled.value_or(false);
    }
    if (const auto& integrations = settings.integrations)
        applyIntegrations(*integrations, values, known);
    // Called even without the section, unlike the step before it: the converter and web-search
    // values then go back to defaults, while the tool models stay as they are.
    applyConverterAndWebSearch(settings.integrations, values, known);
    // Replaced outright, so a reply without external engines clears the engine status.
    known.brumo = settings.externalEngines ? settings.externalEngines->brumo : std::nullopt;
    if (const auto& mcp = settings.mcp) {
        known.mcpConfig = mcp->configPath.value_or(QString());
        values.mcpConfigPath = known.mcpConfig;
    }
    // Puts typed texts back over the loaded ones. With "16" known, "32" typed and "24" arriving,
    // the known value becomes "24", the field keeps "32" and the limit is still pending.
    if (memoryPending)
        values.brumoMaxMemoryGb = m_values.brumoMaxMemoryGb;
    if (ssdCachePending)
        values.brumoSsdCacheGb = m_values.brumoSsdCacheGb;
    if (mcpPending)
        values.mcpConfigPath = m_values.mcpConfigPath;
    // A reload that brings nothing new sends no notification.
    if (values == m_values && known == m_known)
        return;
    // A trial search's result belongs to the form it ran with, so a different form drops it. The
    // comparison needs the old m_values and must precede the move.
    if (values.webSearch != m_values.webSearch) {
        m_webSearchTestOK.reset();
        m_webSearchTestMessage.reset();
    }
    m_values = std::move(values);
    m_known = std::move(known);
    // Sent only after both sets are in place, so a listener asking for pending changes compares
    // values of the same reply.
    emit changed();
}

// Writes only to the copies it is given; applySettings() decides afterwards which typed texts go
// back on top.
void IntegrationsScreenVM::applyIntegrations(const GlobalSettingsIntegrationsSettings& in, Values& values,
                                             Known& known)
{
    const QString none;
    values.codexModel = in.codexModel.value_or(none);
    values.opencodeModel = in.opencodeModel.value_or(none);
    values.openclawModel = in.openclawModel.value_or(none);
    values.piModel = in.piModel.value_or(none);
    values.vibeModel = in.vibeModel.value_or(none);
    values.hermesModel = in.hermesModel.value_or(none);
    values.copilotModel = in.copilotModel.value_or(none);
    values.dshModel = in.dshModel.value_or(none);
    values.openclawToolsProfile = in.openclawToolsProfile.value_or(QStringLiteral("coding"));
    // The configured path goes to the known values alone; the draft is left to the path form.
    known.brumoPathSetting = in.brumoPath.value_or(none);
    values.brumoKvFormat = in.brumoKvFormat.value_or(QStringLiteral("int8"));
    values.brumoActivations = in.brumoActivations.value_or(QStringLiteral("bf16"));
    values.brumoAnePrefill = in.brumoAnePrefill.value_or(true);
    values.brumoMaxMemoryGb = IntegrationsText::gigabytesText(in.brumoMaxMemoryGb);
    values.brumoSsdCacheGb = IntegrationsText::gigabytesText(in.brumoSsdCacheGb);
    // Takes the very texts just written to the fields, so freshly loaded limits don't count as
    // pending through a difference in formatting.
    known.brumoLimits = {values.brumoMaxMemoryGb, values.brumoSsdCacheGb};
    // No number from the server leaves the field empty rather than showing a made-up count.
    values.brumoMaxConcurrentRequests =
        in.brumoMaxConcurrentRequests ? QString::number(*in.brumoMaxConcurrentRequests) : none;
}

void IntegrationsScreenVM::applyConverterAndWebSearch(
    const std::optional<GlobalSettingsIntegrationsSettings>& integrations, Values& values, Known& known)
{
    // A reply without the section means the server's defaults.
    const GlobalSettingsIntegrationsSettings in = integrations.value_or(GlobalSettingsIntegrationsSettings {});
    // The fallbacks come from the member initialisers of MarkitdownSettings: on, not exposed, 25,
    // 5 and "markitdown".
    const MarkitdownSettings defaults;
    // Filled by position, so the order must match the struct's members; swapping the two switches
    // or the two numbers would still compile.
    known.markitdown = {in.markitdownEnabled.value_or(defaults.enabled),
                        in.markitdownExposeModel.value_or(defaults.exposeModel),
                        in.markitdownMaxFileSizeMb.value_or(defaults.maxFileSizeMb),
                        in.markitdownMaxFilesPerRequest.value_or(defaults.maxFilesPerRequest),
                        in.markitdownPdfProcessingEngine.value_or(defaults.pdfProcessingEngine)};
    values.markitdownEnabled = known.markitdown.enabled;
    values.markitdownExposeModel = known.markitdown.exposeModel;
    // The texts are made from the known numbers, so a loaded 25 shows as "25" and the two sides
    // agree.
    values.markitdownMaxFileSizeText = QString::number(known.markitdown.maxFileSizeMb);
    values.markitdownMaxFilesText = QString::number(known.markitdown.maxFilesPerRequest);
    values.markitdownPdfProcessingEngine = known.markitdown.pdfProcessingEngine;

    const WebSearchForm initial;
    WebSearchForm& form = values.webSearch;
    form.provider = in.webSearchProvider.value_or(initial.provider);
    form.braveApiKey = in.webSearchBraveApiKey.value_or(QString());
    form.searxngUrl = in.webSearchSearxngUrl.value_or(QString());
    form.ddgsBackends = in.webSearchDdgsBackends.value_or(QString());
    // The fallbacks 3 here and 20000 below repeat the initial texts of WebSearchForm and must
    // change together with them.
    form.maxResultsText = decimal(in.webSearchMaxResults, 3);
    form.contentMode = in.webSearchContentMode.value_or(initial.contentMode);
    form.contentTruncate = in.webSearchContentTruncate.value_or(initial.contentTruncate);
    form.contentMaxCharsText = decimal(in.webSearchContentMaxChars, 20000);
    // `form` refers into `values`, so this copy must follow the last field written; a field set
    // later would differ from its saved counterpart.
    known.webSearch = form;
}

// Errors pass to the caller, and both lists then keep their earlier contents.
QCoro::Task<> IntegrationsScreenVM::refreshModels(VORNClient& client)
{
    QPointer<IntegrationsScreenVM> self = this;
    auto listing = client.listModels();
    const ListModelsResponse reply = co_await listing;
    if (!self)
        co_return;
    QStringList all;
    QStringList ocr;
    for (const ModelDTO& model : reply.models) {
        all.append(model.id);
        // Any model type containing "ocr" in either case counts, so "OCR" matches too; a model
        // without a type doesn't. Matches stay in the full list as well.
        if (model.configModelType.value_or(QString()).toLower().contains(QLatin1String("ocr")))
            ocr.append(model.id);
    }
    // assign() notifies only on a difference, so a refresh sends two signals at most.
    assign(m_availableModels, all);
    assign(m_markitdownOcrModels, ocr);
}

QCoro::Task<> IntegrationsScreenVM::readStats(VORNClient& client)
{
    QPointer<IntegrationsScreenVM> self = this;
    // Declared outside the try block so that a failed request simply leaves it empty and the steps
    // after it still run.
    std::optional<StatsDTO> stats;
    try {
        auto reading = client.getStats(QStringLiteral("session"), QString());
        stats = co_await reading;
    } catch (const std::exception&) {
        // The commands keep the address they show; nothing to tell the user.
    }
    // Placed after the try block to cover both outcomes, since the screen can close during a
    // request that fails.
    if (!self)
        co_return;
    if (stats) {
        if (stats->host && !stats->host->isEmpty())
            assign(m_serverHost, *stats->host);
        if (stats->port)
            assign(m_serverPort, *stats->port);
        // Unlike the address, a missing flag isn't kept but read as no key, and the recipe then
        // carries no token.
        assign(m_serverApiKeySet, stats->apiKeySet.value_or(false));
        if (stats->cliPrefix && !stats->cliPrefix->isEmpty())
            assign(m_cliPrefix, *stats->cliPrefix);
    }
    // Reached after failed statistics too: the settings and models did load, so an older message
    // is cleared.
    setLastError(std::nullopt);
}
