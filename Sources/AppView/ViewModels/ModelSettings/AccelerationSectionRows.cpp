/*
 * Builds the rows of the acceleration settings from the view model's current state. Each call
 * lists the same rows in the same order, and a row that does not apply is still in the list with
 * its shown flag false. The helpers work out the rows whose text or enabled state depends on
 * conflicts and model compatibility, while rows adds the others directly. Nothing is stored here
 * or written back, so a change in the view model shows only after rows is called again.
 */
#include "AppView/ViewModels/ModelSettings/AccelerationSectionRows.h"

#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"

namespace AccelerationSectionRows {

namespace {

// Fills in what the rows have in common; the second constructor argument stays empty for each of
// them. Callers that need a tooltip, a warning or a disabled state set it on the returned value.
SettingsRowState row(const char* id, bool shown, std::optional<QString> sublabel = std::nullopt)
{
    return SettingsRowState(QString::fromLatin1(id), QString(), std::move(sublabel), shown);
}

// A conflict outranks incompatibility here: its text takes both the sublabel and the tooltip, and
// it disables the switch even when MTP is on. Incompatibility alone disables only a switch that is
// off.
SettingsRowState mtpRow(const ModelSettingsScreenVM& vm)
{
    const std::optional<ModelDTO>& model = vm.model();
    const std::optional<QString> conflict = vm.mtpConflictReason();
    // Only a flag equal to false counts as incompatible; with no model loaded the row keeps its
    // general explanation unless there is a conflict.
    const bool incompatible = model && model->mtpCompatible == false;
    SettingsRowState state = row(mtp, true);
    if (conflict)
        state.sublabel = conflict;
    else if (incompatible && model->mtpCompatibilityReason)
        state.sublabel = model->mtpCompatibilityReason;
    else
        state.sublabel = localized("settings.acceleration.mtp.sub",
                                   "Drafts several tokens per step with the model's built-in MTP head. Up to ~1.5x "
                                   "faster decoding for supported models.",
                                   "Explains Trellin MTP");
    // A switch already on stays usable on an incompatible model, so it can be turned off.
    state.enabled = !((incompatible && !vm.mtpEnabled()) || conflict);
    // The compatibility reason goes into the tooltip whenever the model has one, while the
    // sublabel takes it only from a model flagged incompatible.
    if (conflict)
        state.toolTip = *conflict;
    else if (model && model->mtpCompatibilityReason)
        state.toolTip = *model->mtpCompatibilityReason;
    return state;
}

// The order is the reverse of mtpRow: the model's own incompatibility reason comes before a
// conflict. The conflict text is used when the model is not flagged, or is flagged without a
// reason.
SettingsRowState dflashRow(const ModelSettingsScreenVM& vm)
{
    const std::optional<ModelDTO>& model = vm.model();
    const bool incompatible = model && model->dflashCompatible == false;
    std::optional<QString> reason;
    if (incompatible && model->dflashCompatibilityReason)
        reason = model->dflashCompatibilityReason;
    else
        reason = vm.dflashConflictReason();
    SettingsRowState state = row(dflash, true);
    state.sublabel = reason ? reason
                            : localized("settings.experimental.dflash.sub", "Block-diffusion speculative decoding.",
                                        "Explains DFlash");
    // Either cause is enough to disable the row, whether or not DFlash is on. An incompatible
    // model with no reason and no conflict gives a disabled row with the general sublabel and an
    // empty tooltip.
    state.enabled = !(incompatible || vm.dflashConflictReason());
    state.toolTip = reason.value_or(QString());
    return state;
}

// The ANE conflict replaces the whole explanation, because the row is disabled while it lasts.
// Otherwise the general text is returned, with the helper sentence added only when a helper node
// is set and the model does not report support.
QString a8Sublabel(const ModelSettingsScreenVM& vm)
{
    if (vm.qwen35AnePrefillEnabled())
        return localized("settings.qwen_zq_a8.conflict.ane",
                         "Disable Qwen ANE Prefill before enabling INT8 activation prefill.",
                         "Why INT8 activation prefill is blocked");
    const QString base = localized(
        "settings.experimental.qwen_zq_a8.sub",
        "Experimental GPU INT8 activation quantization for supported Q4/Q5/Q8 prefill operations on "
        "Qwen3.5/3.6/3.8, routed expert gate/up projections on Qwen3.8 Flash-Next, and the expert and attention "
        "projections of DeepSeek V4.1 and MiniMax M3. Requires INT8-capable GPU hardware and the native kernels. "
        "Outputs and model quality may change; some quantization formats receive no acceleration. Cannot be "
        "combined with ANE prefill. Applies after the model reloads.",
        "Explains INT8 activation prefill");
    // A missing model and an unset flag both count as unsupported, so with a helper node chosen
    // either one brings in the extra sentence.
    const bool supported = vm.model() && vm.model()->a8PrefillSupported.value_or(false);
    if (supported || vm.prefillHelperNodeID().isEmpty())
        return base;
    return base + QLatin1Char(' ')
        + localized("settings.experimental.qwen_zq_a8.helper_only",
                    "This computer has no INT8 tensor units, so only the layers on the Prefill Accelerator computer "
                    "use INT8 activations.",
                    "Added to the INT8 prefill explanation when only the helper computer can use it");
}

}

// Normalises the model type so that spellings differing in case or in dashes compare equal:
// "DeepSeek-V41" becomes "deepseek_v41". Without a model or a type the result is empty and matches
// none of the family names.
QString configType(const ModelSettingsScreenVM& vm)
{
    if (!vm.model() || !vm.model()->configModelType)
        return {};
    return vm.model()->configModelType->toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
}

// These are the conditions under which rows shows cedPrefill, qwen4WideDecode and a8Prefill. A
// family row added there needs its condition here too, or this returns false while that row is
// shown.
bool hasFamilyRows(const ModelSettingsScreenVM& vm)
{
    const QString type = configType(vm);
    return type == QLatin1String("deepseek_v41") || type == QLatin1String("qwen4_exp") || vm.showsA8Prefill();
}

QList<SettingsRowState> rows(const ModelSettingsScreenVM& vm)
{
    const QString type = configType(vm);
    const bool dflashOn = vm.dflashEnabled();
    // Needs both switches, so the weight bits and group size rows hide when DFlash is turned off
    // even if draft quantization is still set.
    const bool quantOn = dflashOn && vm.dflashDraftQuantEnabled();
    const bool vlmOn = vm.vlmMtpEnabled();
    const bool a8Shown = vm.showsA8Prefill();

    QList<SettingsRowState> list;
    list << mtpRow(vm);
    // Follows the setting itself, not whether the MTP switch can be used: with MTP on and a
    // conflict present, the depth row stays visible below a disabled switch.
    list << row(mtpDepth, vm.mtpEnabled(),
                localized("settings.acceleration.mtp.depth.sub",
                          "Automatically adjusts the draft depth up to the selected maximum.",
                          "Explains the adaptive MTP depth"));
    list << row(pellixImport, vm.canImportPellixSidecar(),
                localized("settings.acceleration.pellix_import.sub",
                          "Import the model's MTP head into its checkpoint index to unlock Trellin MTP.",
                          "Explains the Pellix side-car import"));
    list << dflashRow(vm);
    list << row(dflashDraft, dflashOn);
    list << row(dflashDraftQuant, dflashOn,
                localized("settings.experimental.dflash.draft_quant.sub",
                          "Enable quantization for the draft model (weight bits & group size).",
                          "Explains DFlash draft quantization"));
    list << row(dflashWeightBits, quantOn);
    list << row(dflashGroupSize, quantOn);
    list << row(dflashVerifyMode, dflashOn,
                localized("settings.experimental.dflash.verify_mode.sub",
                          "Verifier algorithm. \"adaptive\" picks how many drafts to verify each cycle from measured "
                          "cost and acceptance; \"dflash\" and \"off\" verify the whole block.",
                          "Explains the DFlash verify mode"));
    list << row(dflashWindowSize, dflashOn,
                localized("settings.experimental.dflash.window_size.sub",
                          "Draft model sliding-attention window. Empty = dflash default (2048).",
                          "Explains the DFlash draft window"));
    list << row(dflashBlockSize, dflashOn,
                localized("settings.experimental.dflash.block_size.sub",
                          "Maximum draft and verify tokens per cycle. Empty = checkpoint default.",
                          "Explains the DFlash block size"));

    // Unlike the rows below it, this one stays visible during a conflict, so the reason can be
    // read in both the sublabel and the tooltip while the switch is disabled.
    const std::optional<QString> vlmConflict = vm.vlmMtpConflictReason();
    SettingsRowState vlm = row(vlmMtp, true,
                             vlmConflict ? vlmConflict
                                         : localized("settings.experimental.vlm_mtp.sub",
                                                     "External drafter (Gemma 4 assistant or Qwen MTP) speeds up "
                                                     "single requests.",
                                                     "Explains VLM MTP"));
    vlm.enabled = !vlmConflict;
    vlm.toolTip = vlmConflict.value_or(QString());
    list << vlm;
    list << row(vlmMtpDraft, vlmOn,
                localized("settings.experimental.vlm_mtp.draft.sub", "Assistant drafter sharing the target's tokenizer.",
                          "Explains the VLM MTP drafter"));
    list << row(vlmMtpBlockSize, vlmOn,
                localized("settings.experimental.vlm_mtp.block_size.sub",
                          "Tokens drafted per round. Empty uses the mlx-vlm default.",
                          "Explains the VLM MTP block size"));
    // The literal must be in the form configType returns, lower case with underscores; a dash or a
    // capital in it would never match.
    list << row(cedPrefill, type == QLatin1String("deepseek_v41"),
                localized("settings.acceleration.ced_prefill.sub",
                          "Improves prefill speed by approximately 74–79% in tested configurations. Uses the model’s "
                          "Causal Encoder–Decoder architecture to reduce decoder prefill computation.",
                          "Explains CED prefill"));
    list << row(qwen4WideDecode, type == QLatin1String("qwen4_exp"),
                localized("settings.acceleration.qwen4_wide_decode.sub",
                          "Speeds up decode on Qwen4 Zq8e and other GDN layouts, such as some older Zq downloads and "
                          "community models (up to 1.5 GiB more memory). No effect on current Zq2.5e to Zq6e or fp16 "
                          "builds, and little effect with Trellin MTP on.",
                          "Explains the Qwen4 extended fused decode"));
    // The sublabel is worked out even when the row is hidden; only the shown flag depends on
    // showsA8Prefill.
    SettingsRowState a8 = row(a8Prefill, a8Shown, a8Sublabel(vm));
    a8.warning = localized("settings.experimental.qwen_zq_a8.quality_warning", "May reduce quality",
                           "Warning under INT8 activation prefill");
    a8.enabled = !vm.qwen35AnePrefillEnabled();
    // Under this condition a8Sublabel has returned the conflict text, so the tooltip repeats that
    // and not the long explanation. The dereference relies on row having been given a sublabel
    // above.
    if (vm.qwen35AnePrefillEnabled())
        a8.toolTip = *a8.sublabel;
    list << a8;
    // Both conditions matter: the setting may still be on for a model that does not show the INT8
    // row, and the minimum must not appear without its switch.
    list << row(a8MinTokens, a8Shown && vm.a8PrefillEnabled(),
                localized("settings.experimental.qwen_zq_a8.min_tokens.sub",
                          "Shorter prompts stay on the existing path, where the activation-quantization pass costs "
                          "more than the faster matmul saves.",
                          "Explains the INT8 prefill minimum prompt length"));
    // Runs on the complete list, so new rows have to be appended before this call to be taken into
    // account.
    SettingsRowState::markLast(list);
    return list;
}

}
