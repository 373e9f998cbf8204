// The working profile as one settings map: its rows, the body the autosave
// sends, and the checks that must pass before it is written.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "AppView/Utils/ChatTemplateKwargsCodec.h"
#include "AppView/Utils/QwenAneSettingsValidator.h"
#include "AppView/Utils/SamplingValidator.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "Shared/Localized.h"

#include <QByteArray>

#include <vector>

namespace {

using VM = ModelSettingsScreenVM;
using P = ModelSettingsProperty;
using SettingsNumberText::finiteNumber;
using SettingsNumberText::trimmedBlanks;
using SettingsNumberText::wholeNumber;

using Gate = bool (*)(const VM&);
using Compute = std::optional<AnyCodable> (*)(const VM&);

// The kind must match what `source` holds: integer, real, text and verbatim read a QString through
// `textOf`, flag reads a bool. A computed row ignores `source` when its entry is built and needs
// `compute` set.
enum class Conv {
    integer,   // trimmed text as a whole number; absent when empty or unreadable
    real,      // trimmed text as a finite number
    text,      // trimmed text; absent when empty
    flag,      // the switch
    verbatim,  // the text unchanged; absent when empty
    computed,  // the row's own rule
};

// The reading that `validateWorkingNumbers` demands of a row's text. Rows converted as integer or
// real get theirs from `checkOf`, so a row spells this out only when its entry is computed.
enum class Check { none, integer, real };

// One entry of the working settings map. A row applies to models that are not
// diffusion models unless `diffusion` says so; `when` narrows it further. A
// row whose text must read as a number names the field for the message that
// stops a save (`check`, while `checkWhen` holds, else while the row applies).
struct MapRow {
    // Besides being the name in the settings map, this forms the localisation key in `fieldLabel`
    // and identifies the field when a save is refused, so changing it changes all three.
    const char* key;
    Conv conv = Conv::computed;
    // `modelID` stands for "no source" here; `fieldKey` relies on that and never matches a row
    // through it.
    P source = P::modelID;
    // Null means no further condition.
    Gate when = nullptr;
    bool diffusion = false;
    // Must not be null when `conv` is computed, since `entryOf` calls it without a test.
    Compute compute = nullptr;
    // A row without a label has no name to put in a message, so `checkOf` exempts it from checking
    // and `settingLabel` answers with the bare key.
    const char* label = nullptr;
    Check check = Check::none;
    // Narrows the check only, not the entry: the row must apply and this must hold too. With
    // scheme affine4 the `turboquant_kv_bits` row still writes its value, but the typed text goes
    // unchecked.
    Gate checkWhen = nullptr;
    // The least whole number the server can use (a count or size), if any.
    std::optional<qint64> minimum = std::nullopt;
};

QString textOf(const VM& vm, P property)
{
    // `std::get` throws when the property holds something other than a QString, so a row with a
    // text conversion or a check must name a text property.
    return std::get<QString>(vm.value(property));
}

std::optional<qint64> trimmedWhole(const QString& text)
{
    return wholeNumber(trimmedBlanks(text));
}

// These gates are plain functions so that the table can hold pointers to them. They read the view
// model each time a row is tested, so a flipped switch takes effect the next time the map is
// built.
bool thinkingFree(const VM& vm) { return !vm.thinkingForced(); }
bool grammarOn(const VM& vm) { return vm.guidedGrammarEnabled(); }
bool toolLimitOn(const VM& vm) { return vm.limitToolResults(); }
bool moeSupported(const VM& vm) { return vm.moeExpertOffloadSupported(); }
bool loopcd(const VM& vm) { return vm.loopcdSupported(); }
bool turboquantOn(const VM& vm) { return vm.turboquantKvEnabled(); }
// Both of these schemes fix the bit width themselves; `turboquantBits` then ignores the typed
// text, and `turboquantBitsTyped` keeps that unused text from blocking a save.
bool isAffineScheme(const VM& vm)
{
    return vm.turboquantKvScheme() == QLatin1String("affine4") || vm.turboquantKvScheme() == QLatin1String("affine8");
}
bool turboquantBitsTyped(const VM& vm) { return turboquantOn(vm) && !isAffineScheme(vm); }
bool a8Shown(const VM& vm) { return vm.showsA8Prefill(); }
bool a8On(const VM& vm) { return vm.showsA8Prefill() && vm.a8PrefillEnabled(); }
bool aneOn(const VM& vm) { return vm.qwen35AnePrefillEnabled(); }
// The model may be null, so it is tested before its backend is read.
bool aneK2(const VM& vm) { return aneOn(vm) && vm.model() && vm.model()->anePrefillBackend == QStringLiteral("k2"); }
bool aneQwen(const VM& vm) { return aneOn(vm) && vm.isQwen35AnePrefillModel(); }
// The narrower gates build on the wider ones: turning off ANE prefill also drops the GDN and CPU
// rows, whatever their own switches say.
bool aneQwenGdn(const VM& vm) { return aneQwen(vm) && vm.qwen35AnePrefillGdn(); }
bool aneQwenCpu(const VM& vm) { return aneQwen(vm) && vm.qwen35AnePrefillCpuEnabled(); }
bool indexCacheOn(const VM& vm) { return vm.indexCacheEnabled(); }
bool specprefillOn(const VM& vm) { return vm.specprefillEnabled(); }
bool dflashOn(const VM& vm) { return vm.dflashEnabled(); }
bool dflashQuantOn(const VM& vm) { return vm.dflashEnabled() && vm.dflashDraftQuantEnabled(); }
bool mtpOn(const VM& vm) { return vm.mtpEnabled(); }
bool vlmMtpOn(const VM& vm) { return vm.vlmMtpEnabled(); }

// Gives an entry in every case: 0 when the limit is off, the typed number when it reads, and 4096
// when the limit is on but the field is blank. Text that is not a number also yields 4096 here,
// which is why the row carries a check that stops such a save.
std::optional<AnyCodable> toolResultTokens(const VM& vm)
{
    if (!vm.limitToolResults())
        return AnyCodable(0);
    return AnyCodable(trimmedWhole(vm.toolResultLimitTokens()).value_or(4096));
}

// Like the tool limit, 0 means off. The fallback of 10 covers text that does not read;
// `validateWorkingSettings` refuses that text, blank included, while the limit is on.
std::optional<AnyCodable> gpuPowerLimit(const VM& vm)
{
    if (!vm.limitGpuPower())
        return AnyCodable(0);
    return AnyCodable(trimmedWhole(vm.gpuPowerLimitWatts()).value_or(10));
}

// `kwargsMap` and `forcedKeys` both start from this result, so the values and the list of forced
// names come from the same filtered entries. Filtering in just one of them could force a name
// whose entry was dropped.
ChatTemplateKwargsCodec::Encoded encodedKwargs(const VM& vm)
{
    return ChatTemplateKwargsCodec::encode(vm.diffusionCompatibleChatTemplateEntries(vm.chatTemplateEntries()));
}

std::optional<AnyCodable> kwargsMap(const VM& vm)
{
    const ChatTemplateKwargsCodec::Encoded encoded = encodedKwargs(vm);
    if (!encoded.kwargs)
        return std::nullopt;
    return AnyCodable(*encoded.kwargs);
}

std::optional<AnyCodable> forcedKeys(const VM& vm)
{
    QStringList forced = encodedKwargs(vm).forced.value_or(QStringList());
    // Names that are forced but have no value are not carried by the encoded entries, so they are
    // added here, after the encoded ones and without duplicates. Without this step a save would
    // lose them.
    for (const QString& kept : vm.forcedKwargsWithoutValue()) {
        if (!forced.contains(kept))
            forced.append(kept);
    }
    // An empty list counts as no entry, which `workingSettingsBody` then sends as null.
    if (forced.isEmpty())
        return std::nullopt;
    AnyCodable::Array names;
    for (const QString& name : forced)
        names.append(name);
    return AnyCodable(names);
}

// No readable fraction means no entry. `validateWorkingSettings` refuses that state while the
// offload is switched on, so the key goes missing from a checked save only when the switch is off.
std::optional<AnyCodable> moeResidentFraction(const VM& vm)
{
    const std::optional<double> fraction = vm.moeExpertOffloadResidentFraction();
    return fraction ? std::optional(AnyCodable(*fraction)) : std::nullopt;
}

// The scheme decides first: affine4 gives 4.0 and affine8 gives 8.0 even if the field still holds
// other text. Any other scheme uses the typed number, and the fixed widths are doubles so that the
// entry has one type in all cases.
std::optional<AnyCodable> turboquantBits(const VM& vm)
{
    if (vm.turboquantKvScheme() == QLatin1String("affine4"))
        return AnyCodable(4.0);
    if (vm.turboquantKvScheme() == QLatin1String("affine8"))
        return AnyCodable(8.0);
    const std::optional<double> bits = finiteNumber(trimmedBlanks(vm.turboquantKvBits()));
    return bits ? std::optional(AnyCodable(*bits)) : std::nullopt;
}

std::optional<AnyCodable> indexCacheFreq(const VM& vm)
{
    const std::optional<qint64> freq = trimmedWhole(vm.indexCacheFreq());
    // A disabled cache, unreadable text and a number below 2 all leave the key out: "1" gives no
    // entry, "2" gives 2. The explicit 0 for a disabled cache is added later, in
    // `workingSettingsBody`.
    if (!vm.indexCacheEnabled() || !freq || *freq < 2)
        return std::nullopt;
    return AnyCodable(*freq);
}

// The single table behind the map, the labels, the field keys and the number checks, built on the
// first call and shared afterwards. Row order matters to the user: `validateWorkingNumbers` stops
// at the first row that fails, so an earlier row's message wins.
const std::vector<MapRow>& mapRows()
{
    // Designated initialisers must follow the order in which `MapRow` declares its fields, so a
    // new field has to be placed with these rows in mind. Any field not named keeps its default,
    // which makes a row without `.conv` a computed one.
    static const std::vector<MapRow> rows{
        {.key = "max_context_window", .conv = Conv::integer, .source = P::contextLength, .diffusion = true, .label = "Context Length", .minimum = 1},
        {.key = "max_tokens", .conv = Conv::integer, .source = P::maxTokens, .diffusion = true, .label = "Max Tokens", .minimum = 1},
        {.key = "temperature", .conv = Conv::real, .source = P::temperature, .diffusion = true, .label = "Temperature"},
        {.key = "top_p", .conv = Conv::real, .source = P::topP, .label = "Top P"},
        {.key = "top_k", .conv = Conv::integer, .source = P::topK, .label = "Top K"},
        {.key = "min_p", .conv = Conv::real, .source = P::minP, .label = "Min P"},
        {.key = "repetition_penalty", .conv = Conv::real, .source = P::repetitionPenalty, .label = "Repetition Penalty"},
        {.key = "presence_penalty", .conv = Conv::real, .source = P::presencePenalty, .label = "Presence Penalty"},
        {.key = "enable_thinking", .conv = Conv::flag, .source = P::enableThinking, .when = thinkingFree},
        {.key = "thinking_budget_enabled", .conv = Conv::flag, .source = P::thinkingBudgetEnabled},
        {.key = "thinking_budget_tokens", .conv = Conv::integer, .source = P::thinkingBudgetTokens, .label = "Thinking Budget", .minimum = 0},
        {.key = "force_sampling", .conv = Conv::flag, .source = P::forceSampling},
        {.key = "reasoning_parser", .conv = Conv::text, .source = P::reasoningParser},
        {.key = "guided_grammar_enabled", .conv = Conv::flag, .source = P::guidedGrammarEnabled},
        {.key = "guided_grammar", .conv = Conv::text, .source = P::guidedGrammar, .when = grammarOn},
        {.key = "max_tool_result_tokens", .source = P::toolResultLimitTokens, .compute = toolResultTokens,
         .label = "Tool Result Limit", .check = Check::integer, .checkWhen = toolLimitOn, .minimum = 1},
        {.key = "gpu_power_limit_w", .diffusion = true, .compute = gpuPowerLimit},
        {.key = "chat_template_kwargs", .diffusion = true, .compute = kwargsMap},
        {.key = "forced_ct_kwargs", .diffusion = true, .compute = forcedKeys},
        {.key = "moe_expert_offload_enabled", .conv = Conv::flag, .source = P::moeExpertOffloadEnabled, .when = moeSupported},
        {.key = "moe_expert_offload_resident_fraction", .when = moeSupported, .compute = moeResidentFraction},
        {.key = "loopcd_enabled", .conv = Conv::flag, .source = P::loopcdEnabled, .when = loopcd},
        {.key = "loopcd_skip_thinking", .conv = Conv::flag, .source = P::loopcdSkipThinking, .when = loopcd},
        {.key = "turboquant_kv_enabled", .conv = Conv::flag, .source = P::turboquantKvEnabled},
        {.key = "turboquant_kv_scheme", .conv = Conv::text, .source = P::turboquantKvScheme, .when = turboquantOn, .label = "TurboQuant KV Scheme"},
        {.key = "turboquant_kv_bits", .source = P::turboquantKvBits, .when = turboquantOn, .compute = turboquantBits,
         .label = "TurboQuant KV Bits", .check = Check::real, .checkWhen = turboquantBitsTyped},
        {.key = "a8_prefill_enabled", .conv = Conv::flag, .source = P::a8PrefillEnabled, .when = a8Shown},
        {.key = "a8_prefill_min_tokens", .conv = Conv::integer, .source = P::a8PrefillMinTokens, .when = a8On, .label = "INT8 Prefill Minimum Tokens", .minimum = 0},
        {.key = "qwen35_ane_prefill_enabled", .conv = Conv::flag, .source = P::qwen35AnePrefillEnabled},
        {.key = "qwen35_ane_prefill_sequence_length", .conv = Conv::integer, .source = P::qwen35AnePrefillSequenceLength, .when = aneOn, .label = "ANE prompt block"},
        {.key = "qwen35_ane_prefill_fraction", .conv = Conv::real, .source = P::qwen35AnePrefillFraction, .when = aneOn, .label = "MLP ANE fraction"},
        {.key = "qwen35_ane_prefill_shared_fraction", .conv = Conv::real, .source = P::qwen35AnePrefillSharedFraction, .when = aneK2, .label = "Shared ANE fraction"},
        {.key = "qwen35_ane_prefill_tail_padding_min_tokens", .conv = Conv::integer, .source = P::qwen35AnePrefillTailPaddingMinTokens, .when = aneQwen, .label = "ANE tail padding threshold"},
        {.key = "qwen35_ane_prefill_max_layers", .conv = Conv::integer, .source = P::qwen35AnePrefillMaxLayers, .when = aneQwen, .label = "ANE MLP layer limit"},
        {.key = "qwen35_ane_prefill_dual_ane", .conv = Conv::flag, .source = P::qwen35AnePrefillDualAne, .when = aneQwen},
        {.key = "qwen35_ane_prefill_gdn", .conv = Conv::flag, .source = P::qwen35AnePrefillGdn, .when = aneQwen},
        {.key = "qwen35_ane_prefill_gdn_fraction", .conv = Conv::real, .source = P::qwen35AnePrefillGdnFraction, .when = aneQwenGdn, .label = "GDN ANE fraction"},
        {.key = "qwen35_ane_prefill_gdn_max_layers", .conv = Conv::integer, .source = P::qwen35AnePrefillGdnMaxLayers, .when = aneQwenGdn, .label = "ANE GDN layer limit"},
        {.key = "qwen35_ane_prefill_cpu_enabled", .conv = Conv::flag, .source = P::qwen35AnePrefillCpuEnabled, .when = aneQwen},
        {.key = "qwen35_ane_prefill_fused_down", .conv = Conv::flag, .source = P::qwen35AnePrefillFusedDown, .when = aneQwen},
        {.key = "qwen35_ane_prefill_cpu_fraction", .conv = Conv::real, .source = P::qwen35AnePrefillCpuFraction, .when = aneQwenCpu, .label = "CPU MLP fraction"},
        {.key = "qwen35_ane_prefill_cpu_down_fraction", .conv = Conv::real, .source = P::qwen35AnePrefillCpuDownFraction, .when = aneQwenCpu, .label = "CPU MLP down fraction"},
        {.key = "qwen35_ane_prefill_cpu_gdn_fraction", .conv = Conv::real, .source = P::qwen35AnePrefillCpuGdnFraction, .when = aneQwenCpu, .label = "CPU GDN fraction"},
        {.key = "qwen35_ane_prefill_cpu_threads", .conv = Conv::integer, .source = P::qwen35AnePrefillCpuThreads, .when = aneQwenCpu, .label = "CPU worker count"},
        {.key = "qwen35_ane_prefill_cpu_shared_resource", .conv = Conv::flag, .source = P::qwen35AnePrefillCpuSharedResource, .when = aneQwenCpu},
        {.key = "index_cache_freq", .source = P::indexCacheFreq, .compute = indexCacheFreq, .label = "IndexCache Frequency",
         .check = Check::integer, .checkWhen = indexCacheOn},
        {.key = "specprefill_enabled", .conv = Conv::flag, .source = P::specprefillEnabled},
        {.key = "specprefill_draft_model", .conv = Conv::text, .source = P::specprefillDraftModel, .when = specprefillOn, .label = "SpecPrefill Draft Model"},
        {.key = "specprefill_keep_pct", .conv = Conv::real, .source = P::specprefillKeepPct, .when = specprefillOn, .label = "SpecPrefill Keep Rate"},
        {.key = "specprefill_threshold", .conv = Conv::integer, .source = P::specprefillThreshold, .when = specprefillOn, .label = "SpecPrefill Threshold", .minimum = 0},
        {.key = "dflash_enabled", .conv = Conv::flag, .source = P::dflashEnabled},
        {.key = "dflash_draft_model", .conv = Conv::text, .source = P::dflashDraftModel, .when = dflashOn, .label = "DFlash Draft Model"},
        {.key = "dflash_draft_quant_enabled", .conv = Conv::flag, .source = P::dflashDraftQuantEnabled, .when = dflashOn},
        {.key = "dflash_draft_quant_weight_bits", .conv = Conv::integer, .source = P::dflashDraftQuantWeightBits, .when = dflashQuantOn, .label = "DFlash Draft Weight Bits"},
        {.key = "dflash_draft_quant_group_size", .conv = Conv::integer, .source = P::dflashDraftQuantGroupSize, .when = dflashQuantOn, .label = "DFlash Draft Group Size"},
        {.key = "dflash_verify_mode", .conv = Conv::verbatim, .source = P::dflashVerifyMode, .when = dflashOn, .label = "DFlash Verify Mode"},
        {.key = "dflash_draft_window_size", .conv = Conv::integer, .source = P::dflashDraftWindowSize, .when = dflashOn, .label = "DFlash Draft Window", .minimum = 1},
        {.key = "dflash_block_size", .conv = Conv::integer, .source = P::dflashBlockSize, .when = dflashOn, .label = "DFlash Block Size", .minimum = 1},
        {.key = "mtp_enabled", .conv = Conv::flag, .source = P::mtpEnabled},
        {.key = "mtp_adaptive_max_depth", .conv = Conv::integer, .source = P::mtpAdaptiveMaxDepth, .when = mtpOn, .label = "MTP Depth"},
        {.key = "vlm_mtp_enabled", .conv = Conv::flag, .source = P::vlmMtpEnabled},
        {.key = "vlm_mtp_draft_model", .conv = Conv::text, .source = P::vlmMtpDraftModel, .when = vlmMtpOn, .label = "VLM MTP Draft Model"},
        {.key = "vlm_mtp_draft_block_size", .conv = Conv::integer, .source = P::vlmMtpDraftBlockSize, .when = vlmMtpOn, .label = "VLM MTP Draft Block Size", .minimum = 1},
        {.key = "lora_adapter", .conv = Conv::text, .source = P::loraAdapter},
    };
    return rows;
}

bool applies(const MapRow& row, const VM& vm, bool diffusion)
{
    // The kind of model is tested first, so a gate is not run for a row that a diffusion model
    // rules out. On such a model `temperature` stays and `top_p` is dropped.
    return (row.diffusion || !diffusion) && (!row.when || row.when(vm));
}

// Turns one row into its value; nullopt tells `currentSettingsDict` to leave the key out. The
// caller must have tested `applies` already, as the gate is not looked at here.
std::optional<AnyCodable> entryOf(const MapRow& row, const VM& vm)
{
    switch (row.conv) {
    case Conv::integer:
        // Blank and unreadable text end the same way, with no entry. Telling them apart is left to
        // `validateWorkingNumbers`, which accepts the first and refuses the second.
        if (const std::optional<qint64> number = trimmedWhole(textOf(vm, row.source)))
            return AnyCodable(*number);
        return std::nullopt;
    case Conv::real:
        if (const std::optional<double> number = finiteNumber(trimmedBlanks(textOf(vm, row.source))))
            return AnyCodable(*number);
        return std::nullopt;
    case Conv::text: {
        const QString text = trimmedBlanks(textOf(vm, row.source));
        return text.isEmpty() ? std::nullopt : std::optional(AnyCodable(text));
    }
    case Conv::flag:
        // A switch gives an entry in both positions, so off is written as false rather than left
        // out.
        return AnyCodable(std::get<bool>(vm.value(row.source)));
    case Conv::verbatim: {
        // No trimming here, so text made only of spaces still counts as a value.
        const QString text = textOf(vm, row.source);
        return text.isEmpty() ? std::nullopt : std::optional(AnyCodable(text));
    }
    case Conv::computed:
        break;
    }
    return row.compute(vm);
}

// Derives the check from the conversion, so an integer or real row needs only a label to be
// checked. A computed row such as `index_cache_freq` states its own, because its conversion says
// nothing about the text it reads.
Check checkOf(const MapRow& row)
{
    if (!row.label)
        return Check::none;
    if (row.conv == Conv::integer)
        return Check::integer;
    if (row.conv == Conv::real)
        return Check::real;
    return row.check;
}

// For the `top_p` row this looks up "settings.validator.top_p.name" with "Top P" as the
// accompanying text. The row must have a label; both callers make sure of that first.
QString fieldLabel(const MapRow& row)
{
    // Held in a named variable so that the bytes behind `constData()` outlive the lookup.
    const QByteArray key = QByteArray("settings.validator.") + row.key + ".name";
    return localized(key.constData(), row.label);
}

}

QString ModelSettingsScreenVM::settingLabel(const QString& key)
{
    for (const MapRow& row : mapRows())
        if (row.label && key == QLatin1String(row.key))
            return fieldLabel(row);
    // Reached for unknown keys and for rows without a label, such as `mtp_enabled`.
    return key;
}

// Holds only what applies and has a value. A missing key may therefore mean a blank field,
// unreadable text or a row that does not fit the model; the map alone does not tell which.
AnyCodable::Map ModelSettingsScreenVM::currentSettingsDict() const
{
    const bool diffusion = isDiffusionModel();
    AnyCodable::Map map;
    for (const MapRow& row : mapRows()) {
        if (!applies(row, *this, diffusion))
            continue;
        if (std::optional<AnyCodable> entry = entryOf(row, *this))
            map.insert(QString::fromLatin1(row.key), *entry);
    }
    return map;
}

// Starts from the current map and adds explicit values for keys it lacks. A field the user has
// emptied has no entry in the map, so without the null the body would not say that the setting was
// cleared.
AnyCodable::Map ModelSettingsScreenVM::workingSettingsBody() const
{
    AnyCodable::Map body = currentSettingsDict();
    // The fill does not look at the kind of model or at the gates. A diffusion model sends `top_p`
    // as null because its row does not apply, and `guided_grammar` goes out as null when its
    // switch is off, even if text remains in the field.
    for (const char* key : {"max_context_window", "max_tokens", "temperature", "top_p", "top_k", "min_p",
                            "repetition_penalty", "presence_penalty", "reasoning_parser", "guided_grammar",
                            "chat_template_kwargs", "forced_ct_kwargs", "lora_adapter"}) {
        if (!body.contains(QLatin1String(key)))
            body.insert(QString::fromLatin1(key), AnyCodable(nullptr));
    }
    // The `enable_thinking` row is gated off while thinking is forced, so the null is set here.
    if (thinkingForced())
        body.insert(QStringLiteral("enable_thinking"), AnyCodable(nullptr));
    // What follows concerns rows that diffusion models do not have, so their body must leave
    // before it.
    if (isDiffusionModel())
        return body;
    // A disabled cache is sent as 0, not null. `indexCacheFreq` leaves the key out in that state,
    // so nothing typed is overwritten.
    if (!m_indexCacheEnabled)
        body.insert(QStringLiteral("index_cache_freq"), AnyCodable(0));
    // No row writes this key, so the body of a model that is not a diffusion model carries it as
    // null each time.
    body.insert(QStringLiteral("mtp_fixed_depth"), AnyCodable(nullptr));
    return body;
}

// Makes the present fields the loaded state. It stores the plain map, without the nulls and zeros
// that `workingSettingsBody` adds for sending.
void ModelSettingsScreenVM::resetWorkingBaseline()
{
    setLoadedSettings(currentSettingsDict());
    setProfileDirty(false);
}

// The message alone, for callers that do not need to know which field failed.
std::optional<QString> ModelSettingsScreenVM::samplingValidationError() const
{
    if (const std::optional<FieldFailure> failure = samplingFailure())
        return failure->message;
    return std::nullopt;
}

// Checks the sampling fields in a fixed order and returns the first failure together with the key
// of its field; nullopt means all the checks that apply have passed.
std::optional<ModelSettingsScreenVM::FieldFailure> ModelSettingsScreenVM::samplingFailure() const
{
    // Takes its first argument as `auto` so that validator results of different types can share
    // it.
    const auto failed = [](const auto& result, ModelSettingsProperty field) -> std::optional<FieldFailure> {
        if (std::optional<QString> message = SamplingValidator::failureOf(result))
            return FieldFailure{*message, fieldKey(field)};
        return std::nullopt;
    };
    if (auto failure = failed(SamplingValidator::temperature(m_temperature), P::temperature))
        return failure;
    // Of the fields checked here only temperature has a row for diffusion models. Stopping now
    // keeps leftover text in the others from blocking them.
    if (isDiffusionModel())
        return std::nullopt;
    if (auto failure = failed(SamplingValidator::topP(m_topP), P::topP))
        return failure;
    if (auto failure = failed(SamplingValidator::topK(m_topK), P::topK))
        return failure;
    if (auto failure = failed(SamplingValidator::minP(m_minP), P::minP))
        return failure;
    // One penalty rule serves two fields, so the caller supplies the name for the message. The key
    // is the one `fieldLabel` would build for this row.
    const QString repetition = localized("settings.validator.repetition_penalty.name", "Repetition Penalty");
    if (auto failure = failed(SamplingValidator::penalty(m_repetitionPenalty, repetition), P::repetitionPenalty))
        return failure;
    const QString presence = localized("settings.validator.presence_penalty.name", "Presence Penalty");
    return failed(SamplingValidator::penalty(m_presencePenalty, presence), P::presencePenalty);
}

// Finds the settings key for a property, or an empty string when there is none. The short list
// comes first because its properties are not the `source` of any row; the power limit has a row,
// but one that reads the field inside its own function.
QString ModelSettingsScreenVM::fieldKey(ModelSettingsProperty property)
{
    // The options saved one at a time, and the settings the map computes from a text.
    static const std::pair<P, const char*> ownKeys[] = {
        {P::alias, "model_alias"},
        {P::ttlSeconds, "ttl_seconds"},
        {P::embeddingAudioMaxSeconds, "embedding_audio_max_seconds"},
        {P::gpuPowerLimitWatts, "gpu_power_limit_w"},
    };
    if (QString key = RefusedField::keyIn(ownKeys, property); !key.isEmpty())
        return key;
    for (const MapRow& row : mapRows()) {
        // Rows without a source carry `modelID` by default. Without the second test, asking for
        // `modelID` would return "gpu_power_limit_w", the first such row.
        if (row.source == property && property != P::modelID)
            return QString::fromLatin1(row.key);
    }
    return {};
}

// Runs the checks in turn and stops at the first failure, which leaves one message set. The
// sampling ranges are not among them; `samplingFailure` covers those separately.
bool ModelSettingsScreenVM::validateWorkingSettings()
{
    const std::optional<qint64> watts = SettingsNumberText::wholeNumber(trimmedBlanks(m_gpuPowerLimitWatts));
    // The range counts only while the limit is on, and blank text fails it: "1" is refused, "2"
    // and "1000" pass. The optional is tested before it is read.
    if (m_limitGpuPower && !(watts && *watts >= 2 && *watts <= 1000)) {
        refuse(localized("settings.advanced.gpu_power_limit.range", "GPU power limit must be between 2 and 1000 W."),
               fieldKey(P::gpuPowerLimitWatts));
        return false;
    }
    // Leftover text matters only if the model supports the offload and the switch is on, so both
    // are tested before the fraction.
    if (moeExpertOffloadSupported() && m_moeExpertOffloadEnabled && !moeExpertOffloadResidentFraction()) {
        setLastError(localized("settings.memory.moe_offload.resident.range_error", "Enter a number from 5 to 95."));
        return false;
    }
    // The ANE checks go first, so their message wins when a plain number is wrong as well.
    return validateAneWorkingSettings() && validateWorkingNumbers();
}

// Applies one of two rule sets, chosen by the model's backend: a single combined test for k2, or
// the validator's separate rules for the rest. With ANE prefill off nothing is checked, as the
// fields it governs are not written.
bool ModelSettingsScreenVM::validateAneWorkingSettings()
{
    if (!m_qwen35AnePrefillEnabled)
        return true;
    if (m_model && m_model->anePrefillBackend == QStringLiteral("k2")) {
        const std::optional<qint64> tile = SettingsNumberText::wholeNumber(m_qwen35AnePrefillSequenceLength);
        const std::optional<double> dense = finiteNumber(m_qwen35AnePrefillFraction);
        const std::optional<double> shared = finiteNumber(m_qwen35AnePrefillSharedFraction);
        // The lower bound on the tile is needed because 0 and -32 also divide evenly by 32. So 64
        // passes and 48 fails, with a remainder of 16. A dense share of 0 is refused, while a
        // shared share of 0 is allowed.
        const bool ok = tile && *tile >= 32 && *tile % 32 == 0 && dense && *dense > 0 && *dense <= 1 && shared
            && *shared >= 0 && *shared <= 1;
        if (!ok)
            setLastError(QStringLiteral(
                "ANE requires a tile divisible by 32, dense share in (0, 1], and shared share in [0, 1]."));
        return ok;
    }
    // With the CPU share off, its fractions count as "0", so old text in those fields cannot
    // affect the result. This is a named variable because the references below may bind to it.
    const QString noCpu = QStringLiteral("0");
    const QString& cpuMlp = m_qwen35AnePrefillCpuEnabled ? m_qwen35AnePrefillCpuFraction : noCpu;
    const QString& cpuGdn = m_qwen35AnePrefillCpuEnabled ? m_qwen35AnePrefillCpuGdnFraction : noCpu;
    const SettingValidation<qint64> block = QwenAneSettingsValidator::promptBlock(m_qwen35AnePrefillSequenceLength);
    // The tail threshold is judged together with the prompt block, so it takes both texts.
    const SettingValidation<qint64> tail = QwenAneSettingsValidator::tailPadding(
        m_qwen35AnePrefillTailPaddingMinTokens, m_qwen35AnePrefillSequenceLength);
    const SettingValidation<double> mlp = QwenAneSettingsValidator::mlpFraction(m_qwen35AnePrefillFraction, cpuMlp);
    const SettingValidation<qint64> mlpLayers = QwenAneSettingsValidator::mlpLayers(m_qwen35AnePrefillMaxLayers);
    QStringList failures;
    // A rule that passes adds an empty string, which the loop at the end skips. The order here
    // decides which message is shown: block, tail padding, MLP fraction, MLP layers, then the GDN
    // rules.
    for (const QString& message : {block.ok() ? QString() : block.message(), tail.ok() ? QString() : tail.message(),
                                   mlp.ok() ? QString() : mlp.message(),
                                   mlpLayers.ok() ? QString() : mlpLayers.message()})
        failures.append(message);
    // The GDN fields are written only under this switch, so they are checked only under it.
    if (m_qwen35AnePrefillGdn) {
        const SettingValidation<double> gdn =
            QwenAneSettingsValidator::gdnFraction(m_qwen35AnePrefillGdnFraction, cpuGdn);
        const SettingValidation<qint64> gdnLayers =
            QwenAneSettingsValidator::gdnLayers(m_qwen35AnePrefillGdnMaxLayers);
        failures.append(gdn.ok() ? QString() : gdn.message());
        failures.append(gdnLayers.ok() ? QString() : gdnLayers.message());
    }
    for (const QString& failure : failures) {
        if (!failure.isEmpty()) {
            setLastError(failure);
            return false;
        }
    }
    return true;
}

bool ModelSettingsScreenVM::validateWorkingNumbers()
{
    // A number that does not read would otherwise be left out of the map and
    // sent as a cleared setting, or replaced by a default, without a word.
    const bool diffusion = isDiffusionModel();
    for (const MapRow& row : mapRows()) {
        const Check check = checkOf(row);
        // Skips rows that will not be written, so text left behind a closed gate does not stop a
        // save. `checkWhen` then excuses rows that are written without using their text, such as
        // the tool limit when it is off.
        if (check == Check::none || !applies(row, *this, diffusion) || (row.checkWhen && !row.checkWhen(*this)))
            continue;
        const QString text = trimmedBlanks(textOf(*this, row.source));
        // Blank is a valid choice: the setting is cleared, or a computed row falls back to its own
        // default.
        if (text.isEmpty())
            continue;
        // Read for real rows too, but only whole-number rows in the table have a minimum, so the
        // range test below does not touch the real ones.
        const std::optional<qint64> whole = SettingsNumberText::wholeNumber(text);
        if (check == Check::integer && !whole) {
            refuse(SamplingValidator::mustBeWholeNumber(fieldLabel(row)), QString::fromLatin1(row.key));
            return false;
        }
        if (whole && row.minimum && *whole < *row.minimum) {
            // With a minimum of 1, "0" is told it must be positive; with a minimum of 0, "-1" is
            // told it must not be negative. These two messages fit no other minimum, so a row with
            // a minimum of 2 would need a new one.
            refuse(*row.minimum > 0 ? SamplingValidator::mustBePositive(fieldLabel(row))
                                    : SamplingValidator::mustNotBeNegative(fieldLabel(row)),
                   QString::fromLatin1(row.key));
            return false;
        }
        if (check == Check::real && !finiteNumber(text)) {
            refuse(SamplingValidator::mustBeNumber(fieldLabel(row)), QString::fromLatin1(row.key));
            return false;
        }
    }
    // The worker count enters the body with the CPU share; its per-field rule holds there too.
    if (!diffusion && aneQwenCpu(*this) && !trimmedBlanks(m_qwen35AnePrefillCpuThreads).isEmpty()) {
        // The table pass above has already refused text that is not a whole number, under the same
        // gate, so this adds the validator's own rule for the count.
        const SettingValidation<qint64> workers = QwenAneSettingsValidator::cpuThreads(m_qwen35AnePrefillCpuThreads);
        if (!workers.ok()) {
            setLastError(workers.message());
            return false;
        }
    }
    return true;
}
