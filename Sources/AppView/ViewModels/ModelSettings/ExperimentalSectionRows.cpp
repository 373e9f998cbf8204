/*
 * Builds the experimental section as one list in which hidden rows keep their place, so order and
 * length are the same for every model. Visibility is layered: the model and its ANE backend decide
 * which family is offered, the ANE switch opens that family's details, and the CPU and GDN
 * switches open a further level for Qwen. Two rows can be locked by a conflicting feature, and
 * their sublabel and tooltip then carry the reason. Labels are left empty; the rows supply id,
 * explanation and state.
 */
#include "AppView/ViewModels/ModelSettings/ExperimentalSectionRows.h"

#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"

namespace ExperimentalSectionRows {

namespace {

// Leaves the label empty. A caller that omits the sublabel gets a row without explanation text, as
// the three K2 detail rows do.
SettingsRowState row(const char* id, bool shown, std::optional<QString> sublabel = std::nullopt)
{
    return SettingsRowState(QString::fromLatin1(id), QString(), std::move(sublabel), shown);
}

}

QList<SettingsRowState> rows(const ModelSettingsScreenVM& vm)
{
    const std::optional<ModelDTO>& model = vm.model();
    // Empty both without a model and for a model that names no backend; in either case the K2,
    // Qwen and tuner rows are all hidden.
    const std::optional<QString> backend = model ? model->anePrefillBackend : std::nullopt;
    // Comparing an empty optional with a string gives false, so a missing backend needs no
    // separate check.
    const bool k2 = backend == QLatin1String("k2");
    // One switch for both families, despite the Qwen name: it also opens the K2 detail rows.
    const bool aneOn = vm.qwen35AnePrefillEnabled();
    // Base condition for the Qwen details. The two flags below include it, so a CPU or GDN setting
    // left on shows nothing once ANE prefill is off. For example, on a Qwen model with ANE on, CPU
    // sharing off and GDN on, the CPU share row is visible, its five dependent rows are hidden,
    // and both GDN detail rows are visible.
    const bool qwenDetails = backend && aneOn && vm.isQwen35AnePrefillModel();
    const bool cpuOn = qwenDetails && vm.qwen35AnePrefillCpuEnabled();
    const bool gdnOn = qwenDetails && vm.qwen35AnePrefillGdn();

    QList<SettingsRowState> list;
    // The main K2 row does not depend on the ANE switch; the three detail rows after it do.
    list << row(k2Ane, k2,
                localized("settings.experimental.k2_ane.sub",
                          "Use ANE for dense and shared-expert MLP prefill. Attention and decode stay on GPU. Changes "
                          "take effect after reload.",
                          "Explains K2 ANE prompt processing"));
    list << row(k2Sequence, k2 && aneOn) << row(k2Dense, k2 && aneOn) << row(k2Shared, k2 && aneOn);

    const QString a8Conflict = localized("settings.qwen_ane.conflict.zq_a8",
                                         "Disable Qwen INT8 Activation Prefill before enabling ANE prefill.",
                                         "Why ANE prefill is blocked");
    SettingsRowState qwen = row(qwenAne, backend && vm.isA8PrefillModel(),
                              vm.a8PrefillEnabled()
                                  ? a8Conflict
                                  : localized("settings.experimental.qwen_ane.sub",
                                              "Split fixed-shape Qwen 3.5/3.6/3.8 prompt processing across both ANEs "
                                              "and the GPU. Experimental private API; takes effect after the model "
                                              "reloads.",
                                              "Explains Qwen ANE prefill"));
    // The switch is disabled while INT8 activation prefill is on, and the row's usual explanation
    // gives way to the conflict text.
    qwen.enabled = !vm.a8PrefillEnabled();
    qwen.toolTip = vm.a8PrefillEnabled() ? a8Conflict : QString();
    list << qwen;
    // Any backend is enough, so K2 models get the tuner row as well.
    list << row(tuner, backend.has_value());

    list << row(qwenSequence, qwenDetails,
                localized("settings.experimental.qwen_ane.sequence.sub",
                          "Only prompt chunks exactly matching this token count use the ANE path. 2,048 is the "
                          "measured default.",
                          "Explains the ANE prompt block"));
    list << row(tailPadding, qwenDetails,
                localized("settings.experimental.qwen_ane.tail_padding.sub",
                          "Residual projection blocks at least this large are zero-padded to the ANE shape. Zero "
                          "disables padding; Tune ANE Split calculates the crossover.",
                          "Explains the ANE tail padding"));
    list << row(mlpFraction, qwenDetails,
                localized("settings.experimental.qwen_ane.mlp_fraction.sub",
                          "Output channels assigned to both ANEs; the GPU handles the remainder.",
                          "Explains the MLP share on the ANEs"));
    list << row(mlpLayers, qwenDetails,
                localized("settings.experimental.qwen_ane.mlp_layers.sub",
                          "Maximum eligible MLP layers prepared eagerly. The selected default covers the measured "
                          "64-layer model.",
                          "Explains the MLP layer limit"));
    list << row(dualAne, qwenDetails,
                localized("settings.experimental.qwen_ane.dual.sub",
                          "Pin one resident procedure bank to each physical ANE. Recommended on hardware with two ANEs.",
                          "Explains using both ANEs"));
    // Visible with the other Qwen details rather than with the CPU rows below. Those depend on the
    // setting this row stands for, so hiding it with them would leave no row for switching sharing
    // on.
    list << row(cpuShare, qwenDetails,
                localized("settings.experimental.qwen_ane.cpu.sub",
                          "Requires a separate q4 checkpoint clone whose floating tensors are FP16. Retune the ANE MLP "
                          "share when enabled.",
                          "Explains sharing MLP work with the CPU"));
    list << row(cpuFraction, cpuOn,
                localized("settings.experimental.qwen_ane.cpu_fraction.sub",
                          "Gate/up output channels assigned to CPU FP16 matrix multiplication.",
                          "Explains the MLP share on the CPU"));
    list << row(cpuThreads, cpuOn,
                localized("settings.experimental.qwen_ane.cpu_threads.sub",
                          "Eight is the measured starting point. Automatic leaves worker selection to the math library.",
                          "Explains the CPU worker count"));
    list << row(cpuDownFraction, cpuOn,
                localized("settings.experimental.qwen_ane.cpu_down_fraction.sub",
                          "Optional second-stage split. Disabled by default; 20% was the best isolated starting point.",
                          "Explains the down projection share on the CPU"));
    list << row(cpuGdnFraction, cpuOn,
                localized("settings.experimental.qwen_ane.cpu_gdn_fraction.sub",
                          "Residual GDN QKV channels assigned to CPU FP16 matrix multiplication alongside ANE and GPU.",
                          "Explains the GDN share on the CPU"));
    list << row(cpuScheduler, cpuOn,
                localized("settings.experimental.qwen_ane.cpu_scheduler.sub",
                          "Distributes independent CPU shards across processor clusters and falls back automatically "
                          "when unsupported.",
                          "Explains performance-aware CPU scheduling"));
    // Same pattern as CPU sharing: this row needs only the Qwen details, while the two after it
    // also need GDN acceleration to be on.
    list << row(gdn, qwenDetails,
                localized("settings.experimental.qwen_ane.gdn.sub",
                          "Also split eligible GDN z+qkv input projections across ANE and GPU.",
                          "Explains accelerating GDN"));
    list << row(gdnFraction, gdnOn,
                localized("settings.experimental.qwen_ane.gdn_fraction.sub",
                          "GDN projection channels assigned to both ANEs; the GPU handles the remainder.",
                          "Explains the GDN share on the ANEs"));
    list << row(gdnLayers, gdnOn,
                localized("settings.experimental.qwen_ane.gdn_layers.sub",
                          "Maximum eligible GDN layers prepared eagerly. The selected default covers 48 layers.",
                          "Explains the GDN layer limit"));

    // From here on the ANE backend plays no part; the rows depend on their own model tests and
    // feature switches.
    list << row(indexCache, vm.isDSAConfigModel(),
                localized("settings.experimental.indexcache.sub",
                          "Sparse attention index cache for DSA models. THUDM/IndexCache.", "Explains IndexCache"));
    list << row(loopcd, vm.loopcdSupported(),
                localized("settings.experimental.loopcd.sub",
                          "Contrast the last loop pass with the first to choose tokens. Can improve answers, but is "
                          "slower and uses more memory.",
                          "Explains LoopCD"));
    // Both tests are needed, so that a LoopCD setting left on for a model without support does not
    // reveal this row.
    list << row(loopcdSkipThinking, vm.loopcdSupported() && vm.loopcdEnabled(),
                localized("settings.experimental.loopcd.skip_thinking.sub",
                          "Apply LoopCD only to the answer and tool calls. Recommended by its authors for coding "
                          "agents.",
                          "Explains excluding thinking blocks from LoopCD"));

    const QString vlmConflict = localized("settings.speculative.conflict.vlm_mtp",
                                          "Disable VLM MTP before enabling this feature.",
                                          "Why a feature is blocked while VLM MTP is on");
    // Offered for every model, without a support test. VLM MTP does not hide it, but locks it and
    // replaces the explanation.
    SettingsRowState spec = row(specprefill, true,
                              vm.vlmMtpEnabled() ? vlmConflict
                                                 : localized("settings.experimental.specprefill.sub",
                                                             "Attention-based sparse prefill for MoE/hybrid models.",
                                                             "Explains SpecPrefill"));
    spec.enabled = !vm.vlmMtpEnabled();
    spec.toolTip = vm.vlmMtpEnabled() ? vlmConflict : QString();
    list << spec;
    // The detail rows follow the SpecPrefill switch and ignore the VLM MTP lock, so they stay
    // visible if both features are on.
    const bool specOn = vm.specprefillEnabled();
    list << row(specprefillDraft, specOn,
                localized("settings.experimental.specprefill.draft.sub", "Small model sharing tokenizer with target.",
                          "Explains the SpecPrefill draft model"));
    list << row(specprefillKeep, specOn);
    list << row(specprefillThreshold, specOn,
                localized("settings.experimental.specprefill.threshold.sub",
                          "Min prompt tokens to trigger (shorter prompts use full prefill).",
                          "Explains the SpecPrefill threshold"));
    // Must come after the last row is added. The SpecPrefill details at the end may be hidden, so
    // which visible row comes last varies.
    SettingsRowState::markLast(list);
    return list;
}

}
