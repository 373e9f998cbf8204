/*
 * Builds the memory page's rows in a fixed order: SSD offload, expert offload, resident share, KV
 * cache. The view model supplies support, conflicts and current switches, and each row turns these
 * into its visibility, enabled state and texts. A row the model does not support stays in the list
 * with its shown flag off. Two separate predicates decide which TurboQuant pickers go with the
 * last row.
 */
#include "AppView/ViewModels/ModelSettings/MemorySavingRows.h"

#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"

namespace MemorySavingRows {

QList<SettingsRowState> rows(const ModelSettingsScreenVM& vm)
{
    QList<SettingsRowState> list;

    SettingsRowState ssd;
    ssd.id = QString::fromLatin1(ssdOffload);
    ssd.shown = vm.ssdNgramOffloadSupported();
    // One row serves two model families, so the forced flag has to come from the family in use. A
    // model of neither family reads the DeepSeek flag, but its row is hidden by then.
    const bool forced = vm.usesQwen4PleOffload() ? vm.qwen4PleSsdOffloadForced() : vm.deepseekV41EngramSsdOffloadForced();
    // A forced offload cannot be switched off, so the row is disabled and its texts say why.
    ssd.enabled = !forced;
    ssd.sublabel = forced ? localized("settings.advanced.qwen4_ssd_offload.forced",
                                      "Required because resident loading exceeds the configured model-memory limit.",
                                      "Why the SSD offload cannot be switched off")
                          : localized("settings.memory.ssd_ngram_offload.sub",
                                      "Keeps the large N-gram table (Qwen4 PLE or DeepSeek V4.1 Engram) on SSD and reads "
                                      "only the rows it needs. Saves memory, but speed depends on SSD reads. Changing "
                                      "this setting reloads the model.",
                                      "Explains the SSD N-gram offload");
    // The sublabel is optional but was set in both cases above, so it can be dereferenced here.
    if (forced)
        ssd.toolTip = *ssd.sublabel;
    list << ssd;

    SettingsRowState moe;
    moe.id = QString::fromLatin1(moeOffload);
    moe.shown = vm.moeExpertOffloadSupported();
    // An empty optional means nothing stands in the way; otherwise it holds the text shown to the
    // user.
    const std::optional<QString> conflict = vm.moeExpertOffloadConflictReason();
    moe.sublabel = conflict ? conflict
                            : localized("settings.memory.moe_offload.sub",
                                        "Stream Mixture-of-Experts weights from the checkpoint on demand, keeping only a "
                                        "fraction resident. Fits MoE models larger than memory; costs decode speed. "
                                        "Requires reload.",
                                        "Explains MoE expert offload");
    // A switch already on can always be turned off.
    moe.enabled = !(conflict && !vm.moeExpertOffloadEnabled());
    // A conflict outranks the general hints. With a conflict and the switch off, the row is
    // disabled; with the switch on it stays enabled, and the conflict text is still shown.
    if (conflict)
        moe.toolTip = *conflict;
    else if (vm.model() && vm.model()->moeOffloadAllowsMtp.value_or(false))
        moe.toolTip = localized("settings.memory.moe_offload.speculative_mtp",
                                "Can be combined with Trellin MTP: the draft head stays resident while backbone experts "
                                "stream. Not with VLM MTP or DFlash.",
                                "Which speculative decoding works with MoE offload");
    else
        moe.toolTip = localized("settings.memory.moe_offload.speculative",
                                "Cannot be combined with Trellin MTP, VLM MTP, or DFlash.",
                                "Which speculative decoding works with MoE offload");
    list << moe;

    SettingsRowState resident;
    resident.id = QString::fromLatin1(moeResident);
    // Both tests are needed: the switch value may be on for a model that does not support the
    // offload.
    resident.shown = vm.moeExpertOffloadSupported() && vm.moeExpertOffloadEnabled();
    // No fraction means the typed text was not accepted, so the error takes the place of the
    // explanation. With 25 % loaded, typing "50" gives 0.5 and keeps the explanation, while "3"
    // brings up the error.
    resident.sublabel = vm.moeExpertOffloadResidentFraction()
        ? localized("settings.memory.moe_offload.resident.sub", "Share of expert weights kept in memory (5-95%).",
                    "Explains the resident experts share")
        : localized("settings.memory.moe_offload.resident.range_error", "Enter a number from 5 to 95.",
                    "The resident experts share is not a number from 5 to 95");
    list << resident;

    SettingsRowState kv;
    kv.id = QString::fromLatin1(turboquant);
    // Fetched once because the same text serves as both sublabel and tooltip.
    const QString vlmConflict = localized("settings.speculative.conflict.vlm_mtp",
                                          "Disable VLM MTP before enabling this feature.",
                                          "Why a feature is blocked while VLM MTP is on");
    kv.sublabel = vm.vlmMtpEnabled()
        ? vlmConflict
        : localized("settings.experimental.turboquant.sub",
                    "Quantize the KV cache during prefill. Saves memory at a small quality cost.",
                    "Explains the TurboQuant KV cache");
    // Unlike the expert offload row, this one is disabled while VLM MTP is on even if the cache is
    // already switched on.
    kv.enabled = !vm.vlmMtpEnabled();
    kv.toolTip = vm.vlmMtpEnabled() ? vlmConflict : QString();
    list << kv;

    // Must follow the last append, or the mark would sit on a row that is no longer the last.
    SettingsRowState::markLast(list);
    return list;
}

bool showsSchemePicker(const ModelSettingsScreenVM& vm)
{
    // The scheme matters only while the cache is quantised, so the picker follows the switch.
    return vm.turboquantKvEnabled();
}

bool showsBitsPicker(const ModelSettingsScreenVM& vm)
{
    // Repeats the scheme picker's condition and adds the scheme itself, so the bits picker never
    // shows without the scheme picker.
    return vm.turboquantKvEnabled() && vm.turboquantKvScheme() == QLatin1String("turboquant");
}

}
