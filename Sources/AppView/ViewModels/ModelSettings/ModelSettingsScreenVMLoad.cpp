// Loading one model's settings: the five requests, and the copy of the stored
// settings into the working fields, one row per field.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "AppView/Utils/ChatTemplateKwargsCodec.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/LoRAAdapterListResponse.h"
#include "Net/DTO/ProfileListResponse.h"
#include "Net/DTO/TemplateListResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"
#include "Shared/ReloadKeepingEdits.h"

#include <QPointer>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace {

using P = ModelSettingsProperty;
using SettingsNumberText::formatBits;
using SettingsNumberText::formatPct;
using SettingsNumberText::shortestDecimal;

// Borrows the model and its settings without owning them, so it must not outlive the record it was
// built from. applyLoadedSettings() uses it only within its own call.
struct CopySource {
    const ModelSettingsDTO* settings;  // none when the model has no stored settings
    const ModelDTO& model;
};

// A row's value, or none to take the row's fallback.
using Read = std::optional<ModelSettingsValue> (*)(const CopySource&);

// Ties a working field to the function that reads it and to the value it takes when that function
// returns none. Because rows are data, loading and resetting can walk the same table.
struct CopyRow {
    P target;
    Read read;
    ModelSettingsValue fallback;
};

// Reads one settings member, or an empty value of the same type when the model has no stored
// settings. The readers built on it need no null check of their own.
template<auto Member>
auto stored(const CopySource& source)
{
    return source.settings ? source.settings->*Member : std::remove_cvref_t<decltype(source.settings->*Member)>();
}

// A text or switch, unchanged.
template<auto Member>
std::optional<ModelSettingsValue> unchanged(const CopySource& source)
{
    const auto value = stored<Member>(source);
    return value ? std::optional<ModelSettingsValue>(*value) : std::nullopt;
}

// An optional number or text kept optional: absent is a value of its own.
template<auto Member>
std::optional<ModelSettingsValue> kept(const CopySource& source)
{
    // The outer optional is always filled, even around an empty inner one, so the row's fallback
    // is never taken.
    return ModelSettingsValue(stored<Member>(source));
}

// A whole number as the text of its field. An absent number yields none, so the row's fallback
// text is shown.
template<auto Member>
std::optional<ModelSettingsValue> integerText(const CopySource& source)
{
    const auto value = stored<Member>(source);
    return value ? std::optional<ModelSettingsValue>(QString::number(*value)) : std::nullopt;
}

// The format is a template argument, so each row picks its own notation while the reader stays a
// plain function pointer, as CopyRow needs.
template<auto Member, QString (*Format)(double)>
std::optional<ModelSettingsValue> numberText(const CopySource& source)
{
    const auto value = stored<Member>(source);
    return value ? std::optional<ModelSettingsValue>(Format(*value)) : std::nullopt;
}

// Reads from the model record and not from the settings, so it also works for a model that has
// none stored.
template<auto Member>
std::optional<ModelSettingsValue> modelFlag(const CopySource& source)
{
    const auto value = source.model.*Member;
    return value ? std::optional<ModelSettingsValue>(*value) : std::nullopt;
}

// A limit that is on while the stored value is positive, and the text it shows.
template<auto Member>
std::optional<ModelSettingsValue> limitOn(const CopySource& source)
{
    // Absent, zero and negative values all read as off. The result is never none, so the fallback
    // of such a row is not used.
    return ModelSettingsValue(stored<Member>(source).value_or(0) > 0);
}

// The partner of limitOn(): a stored 4096 gives a switch that is on and the text "4096". A stored
// 0 gives a switch that is off and none here, so the field holds the row's fallback as its
// starting value.
template<auto Member>
std::optional<ModelSettingsValue> limitText(const CopySource& source)
{
    const qint64 value = stored<Member>(source).value_or(0);
    return value > 0 ? std::optional<ModelSettingsValue>(QString::number(value)) : std::nullopt;
}

// No time-out (0) shows as the empty field, as the user clears it.
std::optional<ModelSettingsValue> ttlText(const CopySource& source)
{
    const auto seconds = stored<&ModelSettingsDTO::ttlSeconds>(source);
    // Only 0 and an absent value give the empty field; 300 shows as "300".
    return seconds && *seconds != 0 ? std::optional<ModelSettingsValue>(QString::number(*seconds)) : std::nullopt;
}

// When the model forces the offload, the switch reads as on whatever is stored. Otherwise the
// stored value counts, and the row's fallback when there is none.
std::optional<ModelSettingsValue> qwen4PleOffload(const CopySource& source)
{
    if (source.model.qwen4PleSsdOffloadForced.value_or(false))
        return ModelSettingsValue(true);
    return unchanged<&ModelSettingsDTO::qwen4PleSsdOffload>(source);
}

// The same precedence as for qwen4PleOffload(): forced by the model first, then stored, then the
// fallback.
std::optional<ModelSettingsValue> engramOffload(const CopySource& source)
{
    if (source.model.deepseekV41EngramSsdOffloadForced.value_or(false))
        return ModelSettingsValue(true);
    return unchanged<&ModelSettingsDTO::deepseekV41EngramSsdOffload>(source);
}

// Here the model can only veto: without reported support the switch reads as off, even if the
// settings hold true.
std::optional<ModelSettingsValue> moeOffload(const CopySource& source)
{
    if (!source.model.moeExpertOffloadSupported.value_or(false))
        return ModelSettingsValue(false);
    return unchanged<&ModelSettingsDTO::moeExpertOffloadEnabled>(source);
}

// The server stores a fraction and the field shows a percentage, so a stored 0.5 is formatted as
// 50 and an absent one as 25. The default is applied here, before the multiplication, and the
// row's own fallback is never reached.
std::optional<ModelSettingsValue> moePercent(const CopySource& source)
{
    return ModelSettingsValue(formatPct(stored<&ModelSettingsDTO::moeExpertOffloadResidentFraction>(source).value_or(0.25) * 100));
}

std::optional<ModelSettingsValue> anePrefillFraction(const CopySource& source)
{
    // Three sources in order: the stored fraction, the model's own default, then 0.53. A fixed
    // fallback in the table could not express the middle one, so this reader always returns a
    // value.
    const double fraction = stored<&ModelSettingsDTO::qwen35AnePrefillFraction>(source).value_or(
        source.model.anePrefillDefaultFraction.value_or(0.53));
    return ModelSettingsValue(shortestDecimal(fraction));
}

std::optional<ModelSettingsValue> mtpDepth(const CopySource& source)
{
    const std::optional<qint64> depth = stored<&ModelSettingsDTO::mtpAdaptiveMaxDepth>(source);
    // Only depths from 3 to 8 are shown. A stored 2 or 9 reads like an absent one and leaves the
    // field empty.
    return depth && *depth >= 3 && *depth <= 8 ? std::optional<ModelSettingsValue>(QString::number(*depth))
                                               : std::nullopt;
}

using S = ModelSettingsDTO;
using M = ModelDTO;

// The single list of fields that loading fills and resetting clears. A field without a row here is
// touched by neither and would keep the value of the model shown before, unless those methods
// handle it themselves, as they do the helper status and the template entries.
const std::vector<CopyRow>& copyRows()
{
    const QString none;
    // Built on the first call and shared afterwards. Each fallback has the same type as the value
    // its reader yields: text for the number fields, since they are edited as text, and an empty
    // optional for the rows that use kept().
    static const std::vector<CopyRow> rows{
        {P::alias, unchanged<&S::modelAlias>, none},
        {P::modelTypeOverride, unchanged<&S::modelTypeOverride>, none},
        {P::contextLength, integerText<&S::maxContextWindow>, none},
        {P::maxTokens, integerText<&S::maxTokens>, none},
        {P::temperature, numberText<&S::temperature, shortestDecimal>, none},
        {P::topP, numberText<&S::topP, shortestDecimal>, none},
        {P::topK, integerText<&S::topK>, none},
        {P::minP, numberText<&S::minP, shortestDecimal>, none},
        {P::repetitionPenalty, numberText<&S::repetitionPenalty, shortestDecimal>, none},
        {P::presencePenalty, numberText<&S::presencePenalty, shortestDecimal>, none},
        {P::ttlSeconds, ttlText, none},
        {P::enableThinking, unchanged<&S::enableThinking>, true},
        {P::qwen4PleSsdOffloadForced, modelFlag<&M::qwen4PleSsdOffloadForced>, false},
        {P::qwen4PleSsdOffloadSupported, modelFlag<&M::qwen4PleSsdOffloadSupported>, false},
        {P::qwen4PleSsdOffload, qwen4PleOffload, false},
        {P::deepseekV41EngramSsdOffloadForced, modelFlag<&M::deepseekV41EngramSsdOffloadForced>, false},
        {P::deepseekV41EngramSsdOffloadSupported, modelFlag<&M::deepseekV41EngramSsdOffloadSupported>, false},
        {P::deepseekV41EngramSsdOffload, engramOffload, false},
        {P::deepseekV41CedPrefillEnabled, unchanged<&S::deepseekV41CedPrefillEnabled>, true},
        {P::prefillHelperSupported, modelFlag<&M::prefillHelperSupported>, false},
        {P::prefillHelperNodeID, unchanged<&S::prefillHelperNodeId>, none},
        {P::prefillHelperLayers, kept<&S::prefillHelperLayers>, std::optional<qint64>()},
        {P::qwen4GdnDecodeWideProj, unchanged<&S::qwen4GdnDecodeWideProj>, false},
        {P::activationFp16Enabled, unchanged<&S::activationFp16Enabled>, false},
        {P::thinkingBudgetEnabled, unchanged<&S::thinkingBudgetEnabled>, false},
        {P::thinkingBudgetTokens, integerText<&S::thinkingBudgetTokens>, QStringLiteral("8192")},
        {P::limitToolResults, limitOn<&S::maxToolResultTokens>, false},
        {P::toolResultLimitTokens, limitText<&S::maxToolResultTokens>, QStringLiteral("4096")},
        {P::limitGpuPower, limitOn<&S::gpuPowerLimitW>, false},
        {P::gpuPowerLimitWatts, limitText<&S::gpuPowerLimitW>, QStringLiteral("10")},
        {P::forceSampling, unchanged<&S::forceSampling>, false},
        {P::isPinned, unchanged<&S::isPinned>, false},
        {P::isFavorite, unchanged<&S::isFavorite>, false},
        {P::trustRemoteCode, unchanged<&S::trustRemoteCode>, false},
        {P::externalEngine, unchanged<&S::externalEngine>, none},
        {P::embeddingAudioEnabled, unchanged<&S::embeddingAudioEnabled>, false},
        {P::embeddingAudioMaxSeconds, numberText<&S::embeddingAudioMaxSeconds, formatPct>, none},
        {P::reasoningParser, unchanged<&S::reasoningParser>, none},
        {P::guidedGrammarEnabled, unchanged<&S::guidedGrammarEnabled>, false},
        {P::guidedGrammar, unchanged<&S::guidedGrammar>, none},
        {P::moeExpertOffloadEnabled, moeOffload, false},
        {P::loopcdEnabled, unchanged<&S::loopcdEnabled>, false},
        {P::loopcdSkipThinking, unchanged<&S::loopcdSkipThinking>, false},
        {P::loadedMoeResidentFraction, unchanged<&S::moeExpertOffloadResidentFraction>, 0.25},
        {P::moeExpertOffloadResidentPercent, moePercent, none},
        {P::turboquantKvEnabled, unchanged<&S::turboquantKvEnabled>, false},
        {P::turboquantKvScheme, unchanged<&S::turboquantKvScheme>, QStringLiteral("turboquant")},
        {P::turboquantKvBits, numberText<&S::turboquantKvBits, formatBits>, QStringLiteral("4")},
        {P::qwen35AnePrefillSharedFraction, numberText<&S::qwen35AnePrefillSharedFraction, shortestDecimal>, QStringLiteral("1")},
        {P::a8PrefillEnabled, unchanged<&S::a8PrefillEnabled>, false},
        {P::a8PrefillMinTokens, integerText<&S::a8PrefillMinTokens>, QStringLiteral("128")},
        {P::qwen35AnePrefillEnabled, unchanged<&S::qwen35AnePrefillEnabled>, false},
        {P::qwen35AnePrefillSequenceLength, integerText<&S::qwen35AnePrefillSequenceLength>, QStringLiteral("2048")},
        {P::qwen35AnePrefillTailPaddingMinTokens, integerText<&S::qwen35AnePrefillTailPaddingMinTokens>, QStringLiteral("0")},
        {P::qwen35AnePrefillFraction, anePrefillFraction, none},
        {P::qwen35AnePrefillMaxLayers, integerText<&S::qwen35AnePrefillMaxLayers>, QStringLiteral("64")},
        {P::qwen35AnePrefillDualAne, unchanged<&S::qwen35AnePrefillDualAne>, true},
        {P::qwen35AnePrefillGdn, unchanged<&S::qwen35AnePrefillGdn>, true},
        {P::qwen35AnePrefillGdnFraction, numberText<&S::qwen35AnePrefillGdnFraction, formatPct>, QStringLiteral("0.5")},
        {P::qwen35AnePrefillGdnMaxLayers, integerText<&S::qwen35AnePrefillGdnMaxLayers>, QStringLiteral("48")},
        {P::qwen35AnePrefillCpuEnabled, unchanged<&S::qwen35AnePrefillCpuEnabled>, false},
        {P::qwen35AnePrefillCpuFraction, numberText<&S::qwen35AnePrefillCpuFraction, formatPct>, QStringLiteral("0.135")},
        {P::qwen35AnePrefillCpuDownFraction, numberText<&S::qwen35AnePrefillCpuDownFraction, formatPct>, QStringLiteral("0")},
        {P::qwen35AnePrefillCpuGdnFraction, numberText<&S::qwen35AnePrefillCpuGdnFraction, formatPct>, QStringLiteral("0")},
        {P::qwen35AnePrefillCpuThreads, integerText<&S::qwen35AnePrefillCpuThreads>, QStringLiteral("8")},
        {P::qwen35AnePrefillCpuSharedResource, unchanged<&S::qwen35AnePrefillCpuSharedResource>, true},
        {P::qwen35AnePrefillFusedDown, unchanged<&S::qwen35AnePrefillFusedDown>, false},
        // Off is sent as a frequency of 0, so a stored 0 reads back as off.
        {P::indexCacheEnabled, limitOn<&S::indexCacheFreq>, false},
        {P::indexCacheFreq, limitText<&S::indexCacheFreq>, QStringLiteral("4")},
        {P::specprefillEnabled, unchanged<&S::specprefillEnabled>, false},
        {P::specprefillDraftModel, unchanged<&S::specprefillDraftModel>, none},
        {P::specprefillKeepPct, numberText<&S::specprefillKeepPct, formatPct>, QStringLiteral("0.2")},
        {P::specprefillThreshold, integerText<&S::specprefillThreshold>, QStringLiteral("8192")},
        {P::dflashEnabled, unchanged<&S::dflashEnabled>, false},
        {P::dflashDraftModel, unchanged<&S::dflashDraftModel>, none},
        {P::dflashDraftQuantEnabled, unchanged<&S::dflashDraftQuantEnabled>, false},
        {P::dflashDraftQuantWeightBits, integerText<&S::dflashDraftQuantWeightBits>, QStringLiteral("4")},
        {P::dflashDraftQuantGroupSize, integerText<&S::dflashDraftQuantGroupSize>, none},
        {P::dflashVerifyMode, unchanged<&S::dflashVerifyMode>, none},
        {P::dflashDraftWindowSize, integerText<&S::dflashDraftWindowSize>, none},
        {P::dflashBlockSize, integerText<&S::dflashBlockSize>, none},
        {P::mtpEnabled, unchanged<&S::mtpEnabled>, false},
        {P::mtpAdaptiveMaxDepth, mtpDepth, none},
        {P::vlmMtpEnabled, unchanged<&S::vlmMtpEnabled>, false},
        {P::vlmMtpDraftModel, unchanged<&S::vlmMtpDraftModel>, none},
        {P::vlmMtpDraftBlockSize, integerText<&S::vlmMtpDraftBlockSize>, none},
        {P::loraAdapter, unchanged<&S::loraAdapter>, none},
        {P::activeProfileName, kept<&S::activeProfileName>, std::optional<QString>()},
    };
    return rows;
}

}

// Copies the stored settings into the working fields in three steps: set aside what the user is
// typing, overwrite every field in the table, then put the typed text back.
void ModelSettingsScreenVM::applyLoadedSettings(const ModelDTO& model, bool preservingEdits)
{
    // A per-field text typed but not saved yet stays as typed; it is saved when the user leaves it.
    QList<std::pair<ModelSettingsProperty, QString>> typed;
    // Collected before the copy, because the loop over the rows overwrites these fields.
    for (const auto& [field, property] : committedTextFields())
        if (preservingEdits && hasUncommittedText(field))
            typed.append({property, std::get<QString>(value(property))});
    const std::optional<ModelSettingsDTO>& settings = model.settings;
    const CopySource source{settings ? &*settings : nullptr, model};
    // Every row is written, with its fallback if need be, so nothing of an earlier model or an
    // earlier load stays behind.
    for (const CopyRow& row : copyRows())
        setValue(row.target, row.read(source).value_or(row.fallback));
    setPrefillHelperStatus(model.prefillHelper);
    const auto kwargs = settings ? settings->chatTemplateKwargs : std::nullopt;
    const auto forced = settings ? settings->forcedCtKwargs : std::nullopt;
    // Kept apart from the entries set on the next line. Both are derived from the same two stored
    // values and have to be renewed together.
    m_forcedKwargsWithoutValue = ChatTemplateKwargsCodec::forcedWithoutValue(kwargs, forced);
    setChatTemplateEntries(diffusionCompatibleChatTemplateEntries(ChatTemplateKwargsCodec::decode(kwargs, forced)));
    // Records the loaded texts as the committed ones. This has to come before the typed texts
    // return: recorded afterwards, they would pass as saved already.
    for (const auto& [field, property] : committedTextFields())
        m_committedTexts.insert(field, std::get<QString>(value(property)));
    for (const auto& [property, text] : typed)
        setValue(property, text);
}

// Brings the working fields back to the state of a newly made screen, for the case where the
// requested model is not on the server.
void ModelSettingsScreenVM::resetToInitialValues()
{
    // The starting values are read from a fresh object, so they stay defined in one place. They
    // need not equal the fallbacks in the table, which apply to a model that exists but lacks a
    // value.
    const ModelSettingsScreenVM initial;
    for (const CopyRow& row : copyRows())
        setValue(row.target, initial.value(row.target));
    setPrefillHelperStatus(std::nullopt);
    setChatTemplateEntries({});
    m_forcedKwargsWithoutValue.clear();
    // The committed texts described the fields that were just reset, so they go as well.
    m_committedTexts.clear();
}

// Puts back the edits collected while no baseline existed yet. load() calls it after
// resetWorkingBaseline(), so that they count as changes against the loaded values instead of
// becoming part of them.
void ModelSettingsScreenVM::applyEditsMadeBeforeBaseline()
{
    if (m_editsBeforeBaseline.isEmpty())
        return;
    // The list is emptied before the edits are applied, so the loop runs over a local copy that
    // the setters cannot alter, and no edit is applied twice.
    const auto edits = std::exchange(m_editsBeforeBaseline, {});
    for (const auto& [property, value] : edits)
        setValue(property, value);
    refreshProfileDirty();
}

// Fetches all the data first and changes the shown settings only when everything needed has
// arrived. The id and the client are taken by value, because they must survive the waits.
QCoro::Task<> ModelSettingsScreenVM::load(QString modelID, std::shared_ptr<VORNClient> client, bool preservingEdits)
{
    m_autoSaveClient = client;
    // A reload that preserves edits gives way to unsaved changes. It leaves before taking a
    // ticket, so it does not invalidate a load that is already running.
    if (preservingEdits && m_profileDirty)
        co_return;
    // A pending autosave holds edits of the model shown so far: they go to that
    // model now, or, when the same model is loaded over them, nowhere.
    std::optional<QString> unsavedEdits;
    // This has to run before setModelID(), while m_modelID still names the model the edits belong
    // to. The text it may return is kept, to be shown once this load has ended.
    if (modelID != m_modelID)
        unsavedEdits = flushPendingAutoSave();
    else if (!preservingEdits)
        cancelPendingAutoSave();
    // Each load takes the next number and remembers it. If one load holds 5 and another starts
    // with 6, the first finds 6 in m_loadSequence after its waits and discards its replies.
    const qint64 ticket = m_loadSequence + 1;
    setLoadSequence(ticket);
    // The tuning state belongs to one model, so it is dropped on a change of model but survives a
    // reload of the same one.
    if (m_modelID != modelID) {
        setAneTuningID(std::nullopt);
        setAneTuningIsRunning(false);
        setAneTuningStatus(std::nullopt);
    }
    setModelID(modelID);

    // Taken before the first wait, since the screen can be destroyed during any of them.
    QPointer<ModelSettingsScreenVM> self(this);
    ListModelsResponse models;
    ProfileListResponse profiles;
    TemplateListResponse templates;
    GlobalSettingsDTO global;
    LoRAAdapterListResponse adapters;
    std::exception_ptr failure;
    // The four requests run one after another, and the first failure skips the rest. The replies
    // stay in locals, so a failure halfway leaves the shown values as they were.
    try {
        auto modelsTask = client->listModels();
        models = co_await modelsTask;
        auto profilesTask = client->listModelProfiles(modelID);
        profiles = co_await profilesTask;
        auto templatesTask = client->listProfileTemplates();
        templates = co_await templatesTask;
        auto globalTask = client->getGlobalSettings();
        global = co_await globalTask;
    } catch (...) {
        // Only stored here, because the handling below uses members and has to wait for the check
        // that the screen still exists.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        QString message = vornDescription(failure);
        // The result of flushing the previous model's edits is added to the message, since a
        // failed load would otherwise hide it.
        if (unsavedEdits)
            message += QLatin1Char(' ') + *unsavedEdits;
        // Without loaded values there is no baseline to apply these edits to, so they are
        // discarded and the user is told.
        if (!m_editsBeforeBaseline.isEmpty()) {
            m_editsBeforeBaseline.clear();
            message += QLatin1Char(' ')
                + localized("settings.load.edits_not_saved", "Changes made before the settings loaded were not saved.");
        }
        qCInfo(lcUi) << "Vorn: the settings of a model could not be loaded:" << message;
        setLastError(message);
        co_return;
    }
    try {
        auto adaptersTask = client->listLoRAAdapters(modelID);
        adapters = co_await adaptersTask;
    } catch (...) {
        // The adapter list is optional: if this request fails, the load goes on with an empty
        // list.
        adapters = {};
    }
    // The last point at which the load can be abandoned, and no wait follows it, so the changes
    // below are made in one go. The unsaved changes are checked again because the user may have
    // edited during the requests.
    if (!self || m_loadSequence != ticket || (preservingEdits && m_profileDirty))
        co_return;

    // Only the reload after the user's own save spares the field they type in.
    std::optional<ReloadKeepingEdits> keepingEdits;
    // Held until the coroutine ends, so it covers all the setters below. It is an optional because
    // an ordinary load must not have it.
    if (preservingEdits)
        keepingEdits.emplace();
    setAllModels(models.models);
    const auto found = std::find_if(models.models.cbegin(), models.models.cend(),
                                    [&modelID](const ModelDTO& model) { return model.id == modelID; });
    const bool modelFound = found != models.models.cend();
    // Whether the id was found decides both what fills the fields here and, at the end, whether
    // early edits are applied or dropped.
    if (modelFound) {
        setModel(*found);
        applyLoadedSettings(*found, preservingEdits);
    } else {
        // The values shown so far belong to another model: none of them may be saved under this id.
        setModel(std::nullopt);
        resetToInitialValues();
    }
    // Profiles and templates are set before the active profile is resolved, because the lookup
    // reads them from the members. It also needs the name that applyLoadedSettings() has just
    // copied.
    setProfiles(profiles.profiles);
    setTemplates(templates.templates);
    setServerDefaultSampling(global.sampling);
    setLoraAdapters(adapters.adapters);
    const auto active = resolveActiveProfileDisplay(m_activeProfileName, m_profiles, m_templates);
    setActiveProfileScope(active ? active->scope : ProfileScope::model);
    // A stored name that cannot be resolved is cleared, so the screen does not show an active
    // profile that is in neither list.
    setActiveProfileName(active ? std::optional(active->name) : std::nullopt);
    // Comes after the last loaded value, including the resolved profile name. Anything set later
    // counts as a change by the user.
    resetWorkingBaseline();
    if (modelFound) {
        // Shows the message left from flushing the previous model's edits, or clears an old error
        // when there is none.
        setLastError(unsavedEdits);
        applyEditsMadeBeforeBaseline();
    } else {
        // The edits were meant for a model that is gone, so they must not be carried over to the
        // next load.
        m_editsBeforeBaseline.clear();
        setLastError(localized("settings.load.model_missing", "This model is no longer on the server."));
    }
}
