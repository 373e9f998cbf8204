// Which features the model's family offers, which switches exclude each other,
// and the choices of the draft-model and LoRA-adapter pickers. All of it is read
// from the model record and the working values; nothing here changes state.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "Shared/CLocaleNumber.h"
#include "Shared/Localized.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace {

// One row of a conflict table: when `holds`, the feature cannot be switched on, for `reason`.
struct ConflictRule {
    // The condition is already evaluated when the table is built, while the text is a callable, so
    // a translation is looked up only for the rule that is reported.
    bool holds;
    std::function<QString()> reason;
};

// Returns the text of the first rule that holds, so the order of a table decides which message
// appears when several features conflict. No value means the feature can be switched on.
std::optional<QString> firstConflict(std::initializer_list<ConflictRule> rules)
{
    for (const ConflictRule& rule : rules) {
        if (rule.holds)
            return rule.reason();
    }
    return std::nullopt;
}

// The whole text as the C library reads a number, exactly as typed: a blank on
// either side makes it unreadable, while "nan" and "inf" read.
std::optional<double> typedNumber(const QString& text)
{
    // The check on both ends comes before the parse, so " 1.1" and "1.1 " count as unreadable,
    // like an empty field.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    return cLocaleParse(text.toUtf8());
}

}

// Matches the model type either exactly or by prefix: "qwen3_5" followed by any suffix passes,
// while a type that merely starts with "qwen4_exp" does not.
bool ModelSettingsScreenVM::isA8PrefillModel() const
{
    static const QSet<QString> exactTypes{QStringLiteral("qwen4_exp"), QStringLiteral("deepseek_v41"),
                                          QStringLiteral("minimax_m3"), QStringLiteral("minimax_m3_vl")};
    static const QStringList prefixes{QStringLiteral("qwen3_5"), QStringLiteral("qwen3_6"), QStringLiteral("qwen3_8")};
    const QString type = normalisedConfigType();
    if (type.isEmpty())
        return false;
    return exactTypes.contains(type)
        || std::any_of(prefixes.cbegin(), prefixes.cend(), [&type](const QString& p) { return type.startsWith(p); });
}

bool ModelSettingsScreenVM::showsA8Prefill() const
{
    if (!isA8PrefillModel())
        return false;
    const bool storedOn = m_model->settings && m_model->settings->a8PrefillEnabled.value_or(false);
    // Support reported by the server is not the only way in: a stored switch that is on, or a
    // chosen helper, also keeps the section visible, so such a setting can still be seen and
    // changed.
    return m_model->a8PrefillSupported.value_or(false) || storedOn || !m_prefillHelperNodeID.isEmpty();
}

bool ModelSettingsScreenVM::isQwen35AnePrefillModel() const
{
    return m_model && m_model->anePrefillBackend == QStringLiteral("qwen");
}

// Tells why MTP cannot be switched on now, read from the working switches rather than the stored
// settings, so an unsaved change counts at once.
std::optional<QString> ModelSettingsScreenVM::mtpConflictReason() const
{
    // With no model, or no statement from the server, offload and MTP exclude each other. Only an
    // explicit true lifts the third rule.
    const bool offloadAllowsMtp = m_model && m_model->moeOffloadAllowsMtp.value_or(false);
    return firstConflict({
        {m_dflashEnabled,
         [] { return localized("settings.mtp.conflict.dflash", "Disable DFlash before enabling MTP."); }},
        {m_vlmMtpEnabled,
         [] { return localized("settings.mtp.conflict.vlm_mtp", "Disable VLM MTP before enabling Trellin MTP."); }},
        {m_moeExpertOffloadEnabled && !offloadAllowsMtp,
         [] {
             return localized("settings.mtp.conflict.moe_offload",
                              "Disable MoE Expert Offload before enabling Trellin MTP.");
         }},
    });
}

// Unlike MTP, DFlash has no exception for expert offload: the model's moeOffloadAllowsMtp flag
// plays no part here.
std::optional<QString> ModelSettingsScreenVM::dflashConflictReason() const
{
    return firstConflict({
        {m_moeExpertOffloadEnabled,
         [] {
             return localized("settings.dflash.conflict.moe_offload",
                              "Disable MoE Expert Offload before enabling DFlash.");
         }},
        {m_mtpEnabled,
         [] { return localized("settings.dflash.conflict.mtp", "Disable Trellin MTP before enabling DFlash."); }},
        {m_vlmMtpEnabled,
         [] {
             return localized("settings.speculative.conflict.vlm_mtp", "Disable VLM MTP before enabling this feature.");
         }},
    });
}

std::optional<QString> ModelSettingsScreenVM::moeExpertOffloadConflictReason() const
{
    // The same flag as in mtpConflictReason(), so the exclusion between MTP and offload is lifted
    // in both directions or in neither. Changing one side alone would let the order of switching
    // decide whether both can be on.
    const bool offloadAllowsMtp = m_model && m_model->moeOffloadAllowsMtp.value_or(false);
    return firstConflict({
        {m_activationFp16Enabled,
         [] {
             return localized("settings.moe_offload.conflict.activation_fp16",
                              "Disable Float16 Activations before enabling MoE Expert Offload.");
         }},
        {m_mtpEnabled && !offloadAllowsMtp,
         [] {
             return localized("settings.moe_offload.conflict.mtp",
                              "Disable Trellin MTP before enabling MoE Expert Offload.");
         }},
        {m_vlmMtpEnabled,
         [] {
             return localized("settings.moe_offload.conflict.vlm_mtp",
                              "Disable VLM MTP before enabling MoE Expert Offload.");
         }},
        {m_dflashEnabled,
         [] {
             return localized("settings.moe_offload.conflict.dflash", "Disable DFlash before enabling MoE Expert Offload.");
         }},
    });
}

// The longest of the conflict tables. It also covers sampling fields, through
// vlmMtpProcessorConflict(), which stands last and is therefore reported only when no switch is in
// the way.
std::optional<QString> ModelSettingsScreenVM::vlmMtpConflictReason() const
{
    return firstConflict({
        {m_moeExpertOffloadEnabled,
         [] {
             return localized("settings.vlm_mtp.conflict.moe_offload",
                              "Disable MoE Expert Offload before enabling VLM MTP.");
         }},
        {m_dflashEnabled,
         [] { return localized("settings.vlm_mtp.conflict.dflash", "Disable DFlash before enabling VLM MTP."); }},
        {m_specprefillEnabled,
         [] { return localized("settings.vlm_mtp.conflict.specprefill", "Disable SpecPrefill before enabling VLM MTP."); }},
        {m_mtpEnabled,
         [] { return localized("settings.vlm_mtp.conflict.mtp", "Disable Trellin MTP before enabling VLM MTP."); }},
        {m_turboquantKvEnabled,
         [] {
             return localized("settings.vlm_mtp.conflict.turboquant", "Disable TurboQuant KV before enabling VLM MTP.");
         }},
        {vlmMtpProcessorConflict(),
         [] {
             return localized("settings.vlm_mtp.conflict.processors",
                              "Unset repetition / presence penalty and turn off Guided Grammar before enabling VLM MTP.");
         }},
    });
}

// A penalty counts as set when its text reads as a number other than the neutral one, 1 for
// repetition and 0 for presence. So "1.0" is no conflict and "1.1" is one, while empty or
// unreadable text is treated as unset.
bool ModelSettingsScreenVM::vlmMtpProcessorConflict() const
{
    // Not-a-number compares unequal to everything, so it counts as set.
    if (const std::optional<double> repetition = typedNumber(m_repetitionPenalty); repetition && !(*repetition == 1))
        return true;
    if (const std::optional<double> presence = typedNumber(m_presencePenalty); presence && !(*presence == 0))
        return true;
    // Reached when both penalties are neutral or unset, so the grammar switch alone then decides.
    return m_guidedGrammarEnabled;
}

bool ModelSettingsScreenVM::canImportPellixSidecar() const
{
    // The flag is optional, and an absent value also differs from false, so only an explicit "not
    // compatible" that comes with a reason gets past this line.
    if (!m_model || m_model->mtpCompatible != false || !m_model->mtpCompatibilityReason)
        return false;
    // The import is recognised by a phrase inside the server's reason text. If that wording
    // changes, the import is no longer offered.
    return m_model->mtpCompatibilityReason->contains(QLatin1String("Pellix side-car"), Qt::CaseInsensitive);
}

// Builds the picker from all models on the server except the one being edited, which cannot be its
// own draft. The value is the model's path, or its id when it has no path; the label is always the
// id.
QList<SettingsOption> ModelSettingsScreenVM::draftModelOptions() const
{
    // The first row has an empty value, which is what an unset draft field holds.
    QList<SettingsOption> options{{QString(), localized("settings.draft_model.placeholder", "Select draft model…")}};
    for (const ModelDTO& candidate : m_allModels) {
        if (candidate.id != m_modelID)
            options.append({candidate.modelPath.value_or(candidate.id), candidate.id});
    }
    return options;
}

// Builds the rows so that the adapter in use always has one, even when it has a problem or has
// vanished from the server's list. Without its row the picker could not show the current value.
QList<SettingsOption> ModelSettingsScreenVM::loraAdapterOptions() const
{
    QList<SettingsOption> options{{QString(), localized("settings.advanced.lora_adapter.none", "None")}};
    // Adapters with a problem are counted here too, because the loop below keeps the current one
    // in spite of its problem. Skipping them here would list it twice.
    const bool listed = std::any_of(m_loraAdapters.cbegin(), m_loraAdapters.cend(),
                                    [this](const LoRAAdapterDTO& adapter) { return adapter.path == m_loraAdapter; });
    // An adapter that is set but not listed has no id or rank to show, so its folder name serves
    // as the label: "/models/loras/style" shows as "style".
    if (!m_loraAdapter.isEmpty() && !listed)
        options.append({m_loraAdapter, QFileInfo(m_loraAdapter).fileName()});
    for (const LoRAAdapterDTO& adapter : m_loraAdapters) {
        // An adapter with a problem is left out unless it is the one in use.
        if (adapter.problem && adapter.path != m_loraAdapter)
            continue;
        // An adapter with id "style" and rank 16 shows as "style · r16".
        options.append({adapter.path, adapter.id + QStringLiteral(" · r") + QString::number(adapter.rank)});
    }
    return options;
}

// The line below the picker: the problem or origin of the chosen adapter when the server lists it,
// otherwise a general hint.
QString ModelSettingsScreenVM::loraAdapterDetail() const
{
    for (const LoRAAdapterDTO& adapter : m_loraAdapters) {
        if (adapter.path != m_loraAdapter)
            continue;
        if (adapter.problem)
            return *adapter.problem;
        // Both texts go into one arg() call, which fills the markers in a single pass, so a "%2"
        // inside a model name is not replaced by the targets.
        return localized("settings.advanced.lora_adapter.info", "Trained on %1 · %2")
            .arg(adapter.baseModel.value_or(QStringLiteral("?")), adapter.targets.join(QStringLiteral(", ")));
    }
    // Shown only when nothing is set either. A set adapter that the server does not list gets the
    // general hint below.
    if (m_loraAdapters.isEmpty() && m_loraAdapter.isEmpty())
        return localized("settings.advanced.lora_adapter.empty",
                         "No LoRA adapters found. Put an adapter folder (with adapter_config.json) in a model folder.");
    return localized("settings.advanced.lora_adapter.sub",
                     "Adapters that do not fit this model are not listed. Applies after the model reloads.");
}
