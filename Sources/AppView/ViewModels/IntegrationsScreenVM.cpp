/*
 * Keeps the state of the Integrations screen in two parts: m_values holds what is shown and
 * edited, m_known what the server last reported or accepted. load() fills both from the settings,
 * then lists the models and reads the server's address for the commands. save() turns one field
 * into a patch, sends it, and lets followUp() update m_known or rollBack() restore a switch. The
 * remaining methods derive rows, options, warnings and commands from this state. The coroutines
 * guard themselves with a QPointer, since the screen may close during a request.
 */
#include "AppView/ViewModels/IntegrationsScreenVM.h"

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
using SettingsNumberText::wholeNumber;

namespace {

using Field = IntegrationsScreenVM::Field;
using Values = IntegrationsScreenVM::Values;

// The fields sent as they stand, with the patch member each one sets.
struct PlainText {
    Field field;
    // Member pointers let one loop in patchFor() serve all rows, without a case for each field.
    QString Values::*value;
    std::optional<QString> GlobalSettingsPatch::*patch;
};
// A value that needs no check and no conversion belongs here. The pairs that toolPanel() hands out
// must agree with these rows, because save() sends the member named here and not the one the panel
// edited.
const PlainText plainTexts[] = {
    {Field::claudeMode, &Values::claudeMode, &GlobalSettingsPatch::claudeCodeMode},
    {Field::opusModel, &Values::opusModel, &GlobalSettingsPatch::claudeCodeOpusModel},
    {Field::sonnetModel, &Values::sonnetModel, &GlobalSettingsPatch::claudeCodeSonnetModel},
    {Field::haikuModel, &Values::haikuModel, &GlobalSettingsPatch::claudeCodeHaikuModel},
    {Field::codexModel, &Values::codexModel, &GlobalSettingsPatch::integrationsCodexModel},
    {Field::opencodeModel, &Values::opencodeModel, &GlobalSettingsPatch::integrationsOpencodeModel},
    {Field::openclawModel, &Values::openclawModel, &GlobalSettingsPatch::integrationsOpenclawModel},
    {Field::piModel, &Values::piModel, &GlobalSettingsPatch::integrationsPiModel},
    {Field::openclawToolsProfile, &Values::openclawToolsProfile, &GlobalSettingsPatch::integrationsOpenclawToolsProfile},
    {Field::hermesModel, &Values::hermesModel, &GlobalSettingsPatch::integrationsHermesModel},
    {Field::copilotModel, &Values::copilotModel, &GlobalSettingsPatch::integrationsCopilotModel},
    {Field::dshModel, &Values::dshModel, &GlobalSettingsPatch::integrationsDshModel},
    {Field::vibeModel, &Values::vibeModel, &GlobalSettingsPatch::integrationsVibeModel},
    {Field::brumoKvFormat, &Values::brumoKvFormat, &GlobalSettingsPatch::brumoKvFormat},
    {Field::brumoActivations, &Values::brumoActivations, &GlobalSettingsPatch::brumoActivations},
};

// Compares enumerator positions, so the converter's fields must stay together at the end of Field.
// save() uses the answer to decide whether to mark the field as busy.
bool isConverterField(Field field)
{
    return field >= Field::markitdownEnabled;
}

QString brumoLimitsInvalid()
{
    return localized("integrations.brumo.limits.invalid",
                     "Enter whole gigabytes, or leave the field empty for automatic.");
}

QString markitdownLimitsInvalid()
{
    return localized("integrations.markitdown.limits.invalid", "Enter a whole number greater than zero.");
}

// Gives text for an input, with the fallback standing in for a setting the reply left out.
QString decimal(std::optional<qint64> number, qint64 fallback)
{
    return QString::number(number.value_or(fallback));
}

}

IntegrationsScreenVM::IntegrationsScreenVM(QObject* parent) : QObject(parent) {}

IntegrationsScreenVM::~IntegrationsScreenVM() = default;

// Compares trimmed text, so blanks around an unchanged number do not count as a change: " 16 "
// against a loaded "16" is not pending.
bool IntegrationsScreenVM::hasPendingBrumoLimits() const
{
    const BrumoLimitsText typed {trimmedBlanks(m_values.brumoMaxMemoryGb), trimmedBlanks(m_values.brumoSsdCacheGb)};
    return typed != m_known.brumoLimits;
}

// applySettings() relies on this to keep an unapplied path through a reload.
bool IntegrationsScreenVM::hasPendingMCPChanges() const
{
    return trimmedBlanks(m_values.mcpConfigPath) != m_known.mcpConfig;
}

// ---- External engine

bool IntegrationsScreenVM::showsBrumoPathField() const
{
    // The order matters: the status is dereferenced only after it is known to be there.
    return m_values.editingBrumoPath || !m_known.brumo || !m_known.brumo->available;
}

IntegrationsScreenVM::BrumoLauncherRow IntegrationsScreenVM::brumoLauncherRow() const
{
    return launcherRowFor(m_known.brumo, m_values.editingBrumoPath, m_known.brumoPathSetting, m_values.brumoPathDraft);
}

// Takes all its inputs as arguments and reads no members, so the same inputs give the same row.
IntegrationsScreenVM::BrumoLauncherRow IntegrationsScreenVM::launcherRowFor(
    const std::optional<GlobalSettingsBrumoStatus>& status, bool editing, const QString& pathSetting,
    const QString& pathDraft)
{
    BrumoLauncherRow row;
    // The form is used while editing, with no status, and with an unavailable launcher. In the
    // remaining case `status` holds a value, and the pill can be built from it.
    row.pathForm = editing || !status || !status->available;
    if (!row.pathForm) {
        row.sublabel = status->path;
        // A status with the version "1.2" and no label reads "Brumo 1.2".
        row.pillText = status->label.value_or(QStringLiteral("Brumo")) + QLatin1Char(' ')
                       + status->version.value_or(QString());
        // A status that does not say how the launcher was found is described as set by path.
        row.pillTooltip = status->autoDetected.value_or(false)
                              ? localized("integrations.brumo.detected", "Found automatically",
                                          "Tooltip when the Brumo launcher was detected")
                              : localized("integrations.brumo.configured", "Set by path",
                                          "Tooltip when the Brumo launcher path was set by the user");
        return row;
    }
    // Editing a working launcher shows the general hint, an unavailable one shows the server's
    // reason, and a missing status leaves the sublabel as constructed.
    if (status && status->available)
        row.sublabel = localized("integrations.brumo.binary.sub", "Path to the brumo or brumo-m1 launcher.",
                                 "Sublabel for the Brumo launcher path field");
    else if (status)
        row.sublabel = status->reason;
    row.applyEnabled = !trimmedBlanks(pathDraft).isEmpty();
    // Depends on the stored setting and not on the draft, so typing does not make it appear or
    // disappear.
    row.showsDetect = !pathSetting.isEmpty();
    row.showsCancel = editing;
    return row;
}

// Prepares the draft and then opens the form. Nothing is sent until the path is saved.
void IntegrationsScreenVM::beginEditingBrumoPath()
{
    QString draft = m_known.brumoPathSetting;
    // Without a configured path the detected one is offered as a starting point, if the status has
    // it.
    if (draft.isEmpty())
        draft = m_known.brumo ? m_known.brumo->path.value_or(QString()) : QString();
    edit(&Values::brumoPathDraft, draft);
    edit(&Values::editingBrumoPath, true);
}

void IntegrationsScreenVM::cancelEditingBrumoPath()
{
    // Closing the form does not have to hide it: showsBrumoPathField() stays true while no
    // launcher is available.
    edit(&Values::editingBrumoPath, false);
}

void IntegrationsScreenVM::chooseBrumoLauncher()
{
    // The file chooser is a callback supplied from outside; without one this does nothing.
    if (!chooseLauncherFile)
        return;
    // Captured instead of `this`, because the chooser may answer after the screen has been
    // destroyed.
    QPointer<IntegrationsScreenVM> self = this;
    chooseLauncherFile([self](const QString& path) {
        if (self && !path.isEmpty())
            self->edit(&Values::brumoPathDraft, path);
    });
}

// ---- Document converter

bool IntegrationsScreenVM::markitdownModelVisible() const
{
    // Both switches are needed, so turning the converter off hides the model without losing the
    // expose choice.
    return m_values.markitdownEnabled && m_values.markitdownExposeModel;
}

// The save is started and not awaited. It reports its own errors through setLastError(), and
// `client` must live until it has finished.
void IntegrationsScreenVM::chooseMarkitdownModelVisible(bool visible, VORNClient& client)
{
    // Has to be read before the edit. For example, with the converter on and the model hidden,
    // choosing true gives old = false and starts a save.
    const bool old = markitdownModelVisible();
    if (m_values.markitdownEnabled)
        edit(&Values::markitdownExposeModel, visible);
    // With the converter off, `old` is false, so choosing true still calls save(), but
    // converterPatch() then returns nothing and no request goes out.
    if (visible != old)
        save(Field::markitdownExposeModel, client);
}

// Answers from the last model listing. Before a listing has arrived, a stored OCR model is
// reported as missing.
bool IntegrationsScreenVM::markitdownOcrModelMissing() const
{
    const QString& engine = m_values.markitdownPdfProcessingEngine;
    return engine != QLatin1String("markitdown") && !m_availableModels.contains(engine);
}

QList<PopupOption> IntegrationsScreenVM::markitdownPdfOptions() const
{
    // The built-in converter is always offered first, whatever the server lists.
    QList<PopupOption> options {{QStringLiteral("markitdown"), QStringLiteral("MarkItDown")}};
    // The stored choice stays visible while the server does not list it.
    if (markitdownOcrModelMissing())
        options.append({m_values.markitdownPdfProcessingEngine, m_values.markitdownPdfProcessingEngine});
    for (const QString& id : m_markitdownOcrModels)
        options.append({id, id});
    return options;
}

// Returns no text only for an OCR model that the server currently lists.
std::optional<QString> IntegrationsScreenVM::markitdownPdfWarning() const
{
    const QString plain = localized("integrations.markitdown.pdf_processing_markitdown_warning",
                                    "Scanned or image-only PDFs will fail when MarkItDown is selected, and PDFs "
                                    "with tables may not be processed correctly.",
                                    "Warning when PDFs are processed by MarkItDown without OCR");
    if (m_values.markitdownPdfProcessingEngine == QLatin1String("markitdown"))
        return plain;
    // The general warning is appended since PDFs go through MarkItDown while the chosen model is
    // away.
    if (markitdownOcrModelMissing())
        return localized("integrations.markitdown.pdf_processing_missing_model",
                         "The selected OCR model is unavailable. PDFs use MarkItDown until the model is available "
                         "again or you select another engine.",
                         "Warning when the configured PDF OCR model is unavailable")
               + QLatin1Char('\n') + plain;
    return std::nullopt;
}

QList<PopupOption> IntegrationsScreenVM::modelOptions() const
{
    // The placeholder has an empty id, the same value applyIntegrations() stores for a model that
    // is not set, so an unset model selects this entry.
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
    // Uses the shown profile, so the command follows an edit before it has been saved.
    return IntegrationsText::openclawCommand(cliCommandPrefix(), m_values.openclawToolsProfile);
}

QString IntegrationsScreenVM::vibeCommand() const
{
    return IntegrationsText::vibeCommand(cliCommandPrefix(), m_values.vibeModel);
}

// Puts the shown Claude settings and the server address together with the token given. The caller
// decides whether that token is a mask or the real key.
QString IntegrationsScreenVM::claudeEnvRecipe(const QString& authToken) const
{
    return IntegrationsText::claudeEnvRecipe({m_values.claudeMode, m_values.opusModel, m_values.sonnetModel,
                                              m_values.haikuModel, m_serverHost, m_serverPort},
                                             authToken);
}

QString IntegrationsScreenVM::displayedClaudeRecipe() const
{
    // A configured key is shown as eight bullets. Their number is fixed, so it tells nothing about
    // the key's length, and the key is not fetched for display.
    return claudeEnvRecipe(m_serverApiKeySet ? QString(8, QChar(0x2022)) : QString());
}

// Gives the recipe with the real key for the clipboard. The key is requested for each copy and
// held only in a local; a failed request reaches the caller as an exception.
QCoro::Task<QString> IntegrationsScreenVM::copiedClaudeRecipe(VORNClient& client)
{
    // Without a configured key there is nothing to fetch, and the recipe is built with an empty
    // token.
    if (!m_serverApiKeySet)
        co_return claudeEnvRecipe(QString());
    QPointer<IntegrationsScreenVM> self = this;
    auto revealing = client.revealApiKey();
    const QString key = co_await revealing;
    // A string has to be returned and the settings are gone with the object, so the copy ends with
    // an exception instead of an incomplete recipe.
    if (!self)
        throw std::runtime_error("the Integrations screen closed during the copy");
    // Read after the fetch: the recipe as the settings stand at copy time.
    co_return claudeEnvRecipe(key);
}

// Tells a panel which field to save, which member to edit and which commands to show. An empty
// label is used where a tool has a single command.
IntegrationsScreenVM::ToolPanel IntegrationsScreenVM::toolPanel(IntegrationTool tool) const
{
    const QString prefix = cliCommandPrefix();
    // Captures `prefix` by reference and is called only inside this function, while the prefix
    // still exists.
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
        // openclaw has a command of its own that carries the tools profile, and it is the one
        // panel that sets the last flag.
        return {Field::openclawModel, &Values::openclawModel, {{std::nullopt, openclawCommand()}}, true};
    case IntegrationTool::hermes: return {Field::hermesModel, &Values::hermesModel, plain("hermes")};
    case IntegrationTool::pi: return {Field::piModel, &Values::piModel, plain("pi")};
    case IntegrationTool::vibe: return {Field::vibeModel, &Values::vibeModel, {{std::nullopt, vibeCommand()}}};
    case IntegrationTool::copilot: return {Field::copilotModel, &Values::copilotModel, plain("copilot")};
    // Leaves the switch for the return below, which has no commands.
    case IntegrationTool::claude: break;
    }
    // Claude Code has a panel of its own; its tier models are edited there.
    return {Field::opusModel, &Values::opusModel, {}};
}

// The ids are stored and sent as they are; only the labels are translated. "coding" is also the
// value used when the server names no profile.
QList<PopupOption> IntegrationsScreenVM::toolsProfileOptions()
{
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
    // Checked after each await, because the object may be destroyed while any of the three
    // requests runs.
    QPointer<IntegrationsScreenVM> self = this;
    try {
        auto reading = client.getGlobalSettings();
        const GlobalSettingsDTO settings = co_await reading;
        if (!self)
            co_return;
        // Applied before the models are requested, so the settings appear even if the listing
        // fails afterwards.
        applySettings(settings);
    } catch (const std::exception& error) {
        if (self)
            setLastError(vornDescription(error));
        // Stops here so that the message stays: readStats() ends by clearing the last error and
        // would wipe it.
        co_return;
    }
    try {
        auto listing = refreshModels(client);
        co_await listing;
    } catch (const std::exception& error) {
        if (self)
            setLastError(vornDescription(error));
        // The settings already applied are kept; only the address and the error reset are skipped.
        co_return;
    }
    // refreshModels() returns normally when the object has gone, so a missing exception does not
    // prove that members can still be used.
    if (!self)
        co_return;
    auto stats = readStats(client);
    co_await stats;
}

void IntegrationsScreenVM::applySettings(const GlobalSettingsDTO& settings)
{
    // Applied as one change: a redraw never sees half of a reply.
    Values values = m_values;
    // Both parts are changed as copies and swapped in together near the end.
    Known known = m_known;
    // A typed limit or tool-server path not applied yet outlives a reload (one
    // follows every launcher path save): its loaded copy moves to the server's
    // value, the text stays as typed.
    const bool memoryPending = trimmedBlanks(m_values.brumoMaxMemoryGb) != m_known.brumoLimits.memory;
    // Each limit is judged by itself, so an unapplied memory text does not hold back a new cache
    // value. With "16" loaded, "24" typed and "32" now on the server, the loaded copy becomes "32"
    // and the input keeps "24".
    const bool ssdCachePending = trimmedBlanks(m_values.brumoSsdCacheGb) != m_known.brumoLimits.ssdCache;
    const bool mcpPending = hasPendingMCPChanges();
    // A reply without this section leaves the Claude values as they are, while a section with gaps
    // fills each gap with a default.
    if (const auto& claude = settings.claudeCode) {
        values.claudeMode = claude->mode.value_or(QStringLiteral("cloud"));
        values.opusModel = claude->opusModel.value_or(QString());
        values.sonnetModel = claude->sonnetModel.value_or(QString());
        values.haikuModel = claude->haikuModel.value_or(QString());
        values.desktopEnabled = claude->desktopEnabled.value_or(false);
    }
    if (const auto& integrations = settings.integrations)
        applyIntegrations(*integrations, values, known);
    // Called even when the section is absent, in contrast to the call above.
    applyConverterAndWebSearch(settings.integrations, values, known);
    // A reply without engine data clears the status, and the launcher row then falls back to its
    // path form.
    known.brumo = settings.externalEngines ? settings.externalEngines->brumo : std::nullopt;
    if (const auto& mcp = settings.mcp) {
        known.mcpConfig = mcp->configPath.value_or(QString());
        values.mcpConfigPath = known.mcpConfig;
    }
    // Has to follow the calls above, which have just put the server's values over the typed texts.
    if (memoryPending)
        values.brumoMaxMemoryGb = m_values.brumoMaxMemoryGb;
    if (ssdCachePending)
        values.brumoSsdCacheGb = m_values.brumoSsdCacheGb;
    if (mcpPending)
        values.mcpConfigPath = m_values.mcpConfigPath;
    // An identical reply causes no signal and so no redraw.
    if (values == m_values && known == m_known)
        return;
    // Must run while m_values still holds the old form. A trial result is valid only for the form
    // it was made with.
    if (values.webSearch != m_values.webSearch) {
        m_webSearchTestOK.reset();
        m_webSearchTestMessage.reset();
    }
    m_values = std::move(values);
    m_known = std::move(known);
    // Sent after both members are replaced, so observers see shown and known values that belong
    // together.
    emit changed();
}

// Writes only into the two copies it is given. applySettings() decides afterwards which typed
// texts to put back.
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
    // The defaults here stand for settings that the reply leaves out; an unset model becomes an
    // empty string instead.
    values.openclawToolsProfile = in.openclawToolsProfile.value_or(QStringLiteral("coding"));
    // Only the known path is loaded. The draft is left alone, because beginEditingBrumoPath()
    // fills it when the form opens.
    known.brumoPathSetting = in.brumoPath.value_or(none);
    values.brumoKvFormat = in.brumoKvFormat.value_or(QStringLiteral("int8"));
    values.brumoActivations = in.brumoActivations.value_or(QStringLiteral("bf16"));
    values.brumoAnePrefill = in.brumoAnePrefill.value_or(true);
    values.brumoMaxMemoryGb = IntegrationsText::gigabytesText(in.brumoMaxMemoryGb);
    values.brumoSsdCacheGb = IntegrationsText::gigabytesText(in.brumoSsdCacheGb);
    // Taken from the freshly formatted texts, so hasPendingBrumoLimits() compares like with like
    // and finds nothing pending after a plain load.
    known.brumoLimits = {values.brumoMaxMemoryGb, values.brumoSsdCacheGb};
    values.brumoMaxConcurrentRequests =
        in.brumoMaxConcurrentRequests ? QString::number(*in.brumoMaxConcurrentRequests) : none;
}

void IntegrationsScreenVM::applyConverterAndWebSearch(
    const std::optional<GlobalSettingsIntegrationsSettings>& integrations, Values& values, Known& known)
{
    // A reply without the section means the server's defaults.
    const GlobalSettingsIntegrationsSettings in = integrations.value_or(GlobalSettingsIntegrationsSettings {});
    // The defaults come from a default-built MarkitdownSettings, so they are kept in that type and
    // not repeated here.
    const MarkitdownSettings defaults;
    // Filled by position: the order must match the members of MarkitdownSettings.
    known.markitdown = {in.markitdownEnabled.value_or(defaults.enabled),
                        in.markitdownExposeModel.value_or(defaults.exposeModel),
                        in.markitdownMaxFileSizeMb.value_or(defaults.maxFileSizeMb),
                        in.markitdownMaxFilesPerRequest.value_or(defaults.maxFilesPerRequest),
                        in.markitdownPdfProcessingEngine.value_or(defaults.pdfProcessingEngine)};
    // Shown and known values start out equal, which is why converterPatch() finds nothing to send
    // right after a load.
    values.markitdownEnabled = known.markitdown.enabled;
    values.markitdownExposeModel = known.markitdown.exposeModel;
    values.markitdownMaxFileSizeText = QString::number(known.markitdown.maxFileSizeMb);
    values.markitdownMaxFilesText = QString::number(known.markitdown.maxFilesPerRequest);
    values.markitdownPdfProcessingEngine = known.markitdown.pdfProcessingEngine;

    // Supplies defaults for the pickers and the truncate switch; the key, the address and the
    // engine list become empty when absent.
    const WebSearchForm initial;
    WebSearchForm& form = values.webSearch;
    form.provider = in.webSearchProvider.value_or(initial.provider);
    form.braveApiKey = in.webSearchBraveApiKey.value_or(QString());
    form.searxngUrl = in.webSearchSearxngUrl.value_or(QString());
    form.ddgsBackends = in.webSearchDdgsBackends.value_or(QString());
    // A reply that does not give this number shows as "3", and the content limit below as "20000".
    form.maxResultsText = decimal(in.webSearchMaxResults, 3);
    form.contentMode = in.webSearchContentMode.value_or(initial.contentMode);
    form.contentTruncate = in.webSearchContentTruncate.value_or(initial.contentTruncate);
    form.contentMaxCharsText = decimal(in.webSearchContentMaxChars, 20000);
    // Copied last, when every field of the form is set. It is the base that saveWebSearch()
    // compares with and returns to.
    known.webSearch = form;
}

// Lets a failed listing reach the caller, since load() and afterConverterSwitch() react
// differently. The old lists stay in place then.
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
        // The type is compared in lower case, so "OCR" and "ocr" both match. A model without a
        // type is listed as a model but not as an OCR engine.
        if (model.configModelType.value_or(QString()).toLower().contains(QLatin1String("ocr")))
            ocr.append(model.id);
    }
    // Both lists are complete before either is assigned, and an empty reply empties them.
    assign(m_availableModels, all);
    assign(m_markitdownOcrModels, ocr);
}

// Reads the address, the key flag and the command prefix that the recipes and commands use.
QCoro::Task<> IntegrationsScreenVM::readStats(VORNClient& client)
{
    QPointer<IntegrationsScreenVM> self = this;
    // Stays empty when the request fails, and the update below is then skipped.
    std::optional<StatsDTO> stats;
    try {
        auto reading = client.getStats(QStringLiteral("session"), QString());
        stats = co_await reading;
    } catch (const std::exception&) {
        // The commands keep the address they show; nothing to tell the user.
    }
    if (!self)
        co_return;
    if (stats) {
        // An empty or absent host keeps the previous one, so the commands are not left without an
        // address.
        if (stats->host && !stats->host->isEmpty())
            assign(m_serverHost, *stats->host);
        if (stats->port)
            assign(m_serverPort, *stats->port);
        // Unlike the address, a missing flag does not keep the old value: it counts as no key, and
        // the recipe is shown without a mask.
        assign(m_serverApiKeySet, stats->apiKeySet.value_or(false));
        if (stats->cliPrefix && !stats->cliPrefix->isEmpty())
            assign(m_cliPrefix, *stats->cliPrefix);
    }
    // The last step of load(), reached only after the settings and the models were read, so an
    // older error is out of date. Failed statistics do not prevent it.
    setLastError(std::nullopt);
}

// ---- Saving

QCoro::Task<> IntegrationsScreenVM::save(Field field, VORNClient& client)
{
    // Guards against sending a converter field twice. Its mark stays until the follow-up has
    // finished, not just the request.
    if (m_savingMarkitdownFields.contains(field))
        co_return;
    // Built before the mark is set below. In the other order, a switch would find its own mark in
    // converterPatch() and block itself.
    std::optional<GlobalSettingsPatch> patch = patchFor(field);
    if (!patch)
        co_return;
    QPointer<IntegrationsScreenVM> self = this;
    // Only converter fields get a mark, and so only they signal the start and the end of a save.
    const bool converter = isConverterField(field);
    if (converter) {
        m_savingMarkitdownFields.insert(field);
        emit changed();
    }
    // Set only when the request has returned without an exception, so follow-up and rollback
    // exclude each other.
    bool sent = false;
    try {
        auto updating = client.updateGlobalSettings(*patch);
        co_await updating;
        sent = true;
    } catch (const std::exception& error) {
        if (self) {
            setLastError(vornDescription(error));
            // m_known changes only in followUp(), so it still holds the last accepted value here.
            rollBack(field);
        }
    }
    if (self && sent) {
        // Cleared before the follow-up, which may set a message of its own that must remain.
        setLastError(std::nullopt);
        auto following = followUp(field, *patch, client);
        co_await following;
    }
    // A second check, as the follow-up can suspend for a reload or a model listing. Without the
    // removal the field would stay blocked.
    if (self && converter) {
        m_savingMarkitdownFields.remove(field);
        emit changed();
    }
}

// Looks in plainTexts first, then handles the fields that need a conversion or a check. Returning
// nothing makes save() end without a request.
std::optional<GlobalSettingsPatch> IntegrationsScreenVM::patchFor(Field field)
{
    GlobalSettingsPatch patch;
    for (const PlainText& plain : plainTexts) {
        if (plain.field == field) {
            patch.*plain.patch = m_values.*plain.value;
            return patch;
        }
    }
    switch (field) {
    case Field::desktopEnabled:
        patch.claudeCodeDesktopEnabled = m_values.desktopEnabled;
        return patch;
    case Field::brumoAnePrefill:
        patch.brumoAnePrefill = m_values.brumoAnePrefill;
        return patch;
    case Field::mcpConfig:
        // Trimmed in the same way as in hasPendingMCPChanges(), so the path is no longer pending
        // once it has been accepted.
        patch.mcpConfig = trimmedBlanks(m_values.mcpConfigPath);
        return patch;
    case Field::brumoPath:
        patch.brumoPath = trimmedBlanks(m_values.brumoPathDraft);
        return patch;
    case Field::brumoLimits:
        return brumoLimitsPatch();
    case Field::brumoMaxConcurrentRequests: {
        const std::optional<qint64> number = wholeNumber(m_values.brumoMaxConcurrentRequests);
        // An explicit null goes out when the text yields no number, so the patch names the setting
        // in both cases.
        patch.brumoMaxConcurrentRequests = number ? PatchOptionalInt(*number) : PatchOptionalInt::null();
        return patch;
    }
    default:
        return converterPatch(field);
    }
}

// Both limits travel together, an empty one as an explicit null (automatic).
std::optional<GlobalSettingsPatch> IntegrationsScreenVM::brumoLimitsPatch()
{
    const std::optional<PatchOptionalInt> memory = IntegrationsText::gigabytesPatch(m_values.brumoMaxMemoryGb, 1);
    // Skipped when the memory text is invalid; one bad limit is enough to send neither.
    const std::optional<PatchOptionalInt> ssdCache =
        memory ? IntegrationsText::gigabytesPatch(m_values.brumoSsdCacheGb, 0) : std::nullopt;
    if (!memory || !ssdCache) {
        setLastError(brumoLimitsInvalid());
        return std::nullopt;
    }
    GlobalSettingsPatch patch;
    patch.brumoMaxMemoryGb = *memory;
    patch.brumoSsdCacheGb = *ssdCache;
    return patch;
}

// Adds what the converter needs before sending: range checks, a comparison with the loaded value
// and the lock between the switches.
std::optional<GlobalSettingsPatch> IntegrationsScreenVM::converterPatch(Field field)
{
    GlobalSettingsPatch patch;
    const MarkitdownSettings& known = m_known.markitdown;
    // Each switch is followed by a new model listing and a possible rollback, so the second one
    // waits until the first has settled.
    const bool switchSaving = m_savingMarkitdownFields.contains(Field::markitdownEnabled)
                              || m_savingMarkitdownFields.contains(Field::markitdownExposeModel);
    // Handles both numeric limits, with `member` naming the patch entry to fill. With 50 loaded,
    // "-1" is refused, "50" sends nothing and "80" is sent.
    const auto limit = [&](const QString& text, qint64 loaded,
                           std::optional<qint64> GlobalSettingsPatch::*member) -> std::optional<GlobalSettingsPatch> {
        const std::optional<qint64> number = wholeNumber(trimmedBlanks(text));
        if (!number || *number <= 0) {
            setLastError(markitdownLimitsInvalid());
            return std::nullopt;
        }
        if (*number == loaded) {
            // Returning to the loaded number also ends an earlier complaint about the text.
            setLastError(std::nullopt);
            return std::nullopt;
        }
        patch.*member = *number;
        return patch;
    };
    switch (field) {
    case Field::markitdownEnabled:
        if (switchSaving || m_values.markitdownEnabled == known.enabled)
            return std::nullopt;
        patch.markitdownEnabled = m_values.markitdownEnabled;
        return patch;
    case Field::markitdownExposeModel:
        // Needs the converter to be on, no switch being saved, and a choice that differs from the
        // loaded one.
        if (!m_values.markitdownEnabled || switchSaving || m_values.markitdownExposeModel == known.exposeModel)
            return std::nullopt;
        patch.markitdownExposeModel = m_values.markitdownExposeModel;
        return patch;
    case Field::markitdownMaxFileSize:
        return limit(m_values.markitdownMaxFileSizeText, known.maxFileSizeMb, &GlobalSettingsPatch::markitdownMaxFileSizeMb);
    case Field::markitdownMaxFiles:
        return limit(m_values.markitdownMaxFilesText, known.maxFilesPerRequest,
                     &GlobalSettingsPatch::markitdownMaxFilesPerRequest);
    case Field::markitdownPdfProcessingEngine:
        if (m_values.markitdownPdfProcessingEngine == known.pdfProcessingEngine)
            return std::nullopt;
        patch.markitdownPdfProcessingEngine = m_values.markitdownPdfProcessingEngine;
        return patch;
    // Any field that no switch handles ends here without a patch.
    default:
        return std::nullopt;
    }
}

// Moves the accepted value into m_known, so that it stops counting as a change. The patch is
// passed by value because the coroutine may outlive the caller's copy.
QCoro::Task<> IntegrationsScreenVM::followUp(Field field, GlobalSettingsPatch sent, VORNClient& client)
{
    // Written back once at the bottom. The two cases that await return before that, otherwise this
    // copy would replace newer data.
    Known known = m_known;
    switch (field) {
    case Field::mcpConfig:
        known.mcpConfig = *sent.mcpConfig;
        break;
    case Field::brumoPath: {
        // Closed before the reload, so the row can show the launcher as soon as its new status
        // arrives.
        edit(&Values::editingBrumoPath, false);
        auto reloading = load(client);
        co_await reloading;
        co_return;
    }
    case Field::brumoLimits:
        known.brumoLimits = {trimmedBlanks(m_values.brumoMaxMemoryGb), trimmedBlanks(m_values.brumoSsdCacheGb)};
        break;
    case Field::markitdownEnabled:
    case Field::markitdownExposeModel: {
        // The patch holds only the switch that was saved, so each entry is tested before it is
        // read.
        if (sent.markitdownEnabled)
            known.markitdown.enabled = *sent.markitdownEnabled;
        if (sent.markitdownExposeModel)
            known.markitdown.exposeModel = *sent.markitdownExposeModel;
        // Assigned ahead of the listing: if that fails, the rollback reads m_known and has to find
        // the accepted value.
        assign(m_known, known);
        auto refreshing = afterConverterSwitch(field, client);
        co_await refreshing;
        co_return;
    }
    case Field::markitdownMaxFileSize:
        known.markitdown.maxFileSizeMb = *sent.markitdownMaxFileSizeMb;
        // Shows the number as it was accepted, without the blanks that were typed around it.
        edit(&Values::markitdownMaxFileSizeText, QString::number(known.markitdown.maxFileSizeMb));
        break;
    case Field::markitdownMaxFiles:
        known.markitdown.maxFilesPerRequest = *sent.markitdownMaxFilesPerRequest;
        edit(&Values::markitdownMaxFilesText, QString::number(known.markitdown.maxFilesPerRequest));
        break;
    case Field::markitdownPdfProcessingEngine:
        known.markitdown.pdfProcessingEngine = *sent.markitdownPdfProcessingEngine;
        break;
    default:
        break;
    }
    assign(m_known, known);
}

// The converter's models change with its switches: the models are listed again.
QCoro::Task<> IntegrationsScreenVM::afterConverterSwitch(Field field, VORNClient& client)
{
    QPointer<IntegrationsScreenVM> self = this;
    try {
        auto listing = refreshModels(client);
        co_await listing;
    } catch (const std::exception& error) {
        // When the object is gone there is no one to tell, and no member may be touched.
        if (!self)
            co_return;
        setLastError(vornDescription(error));
        // The switch shows what the server now holds: the value just saved.
        rollBack(field);
    }
}

// Puts the last accepted value back into view for the two switches and the PDF engine. The other
// fields keep what the user entered, even after a failed save.
void IntegrationsScreenVM::rollBack(Field field)
{
    const MarkitdownSettings& known = m_known.markitdown;
    if (field == Field::markitdownEnabled)
        edit(&Values::markitdownEnabled, known.enabled);
    else if (field == Field::markitdownExposeModel)
        edit(&Values::markitdownExposeModel, known.exposeModel);
    else if (field == Field::markitdownPdfProcessingEngine)
        edit(&Values::markitdownPdfProcessingEngine, known.pdfProcessingEngine);
}
