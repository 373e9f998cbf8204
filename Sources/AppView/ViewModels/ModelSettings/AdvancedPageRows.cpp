/*
 * Builds the row groups of the advanced settings page from the view model's current state on each
 * call. Nothing is cached, so a caller sees the effect of an edit by asking for the rows again.
 * Hidden rows keep their place with a false shown flag, so positions do not depend on the model.
 * The LoRA and audio lists use the same predicates that tell whether their group appears, which
 * keeps both answers in step. Only the guided grammar setter changes the view model.
 */
#include "AppView/ViewModels/ModelSettings/AdvancedPageRows.h"

#include "AppView/ViewModels/ModelSettings/BasicSectionRows.h"
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"

// Builds the three rows that can be locked as named values, then places them among the plain rows
// in display order. Their locks must be set before the list is built, because the list takes
// copies.
QList<SettingsRowState> AdvancedPageRows::mainRows(const ModelSettingsScreenVM& vm)
{
    // An LLM-like diffusion model fails this test yet still gets the power row, which asks only
    // whether the model is LLM-like.
    const bool thinking = BasicSectionRows::showsThinking(vm);
    const std::optional<ModelDTO>& model = vm.model();
    // The order of the tests matters: the model and its engine list are both optional and may be
    // read only once they are known to exist. An empty list hides the row just as a missing one
    // does.
    const bool engines = thinking && model && model->externalEngines && !model->externalEngines->isEmpty();
    const bool moeOffload = vm.moeExpertOffloadEnabled();
    const bool powerSupported = vm.gpuPowerLimitSupported();
    const bool vlmMtp = vm.vlmMtpEnabled();

    // A model that does not report Float16 support counts as unsupported and the row is hidden.
    // The conflict text depends on expert offload alone, so it also appears when Float16 is
    // already on.
    SettingsRowState fp16{activationFp16,
                          localized("settings.advanced.activation_fp16.label", "Float16 Activations", "Row label"),
                          moeOffload ? localized("settings.advanced.activation_fp16.conflict.moe_offload",
                                                 "Disable MoE Expert Offload before enabling Float16 Activations.",
                                                 "Why Float16 activations cannot be switched on")
                                     : localized("settings.advanced.activation_fp16.sub",
                                                 "Converts the bfloat16 scales, norms and embeddings of this model to "
                                                 "float16 at load. GPUs that emulate bfloat16 then run prefill and "
                                                 "decode faster. Output can differ slightly from bfloat16.",
                                                 "Row explanation"),
                          thinking && model && model->activationFp16Supported.value_or(false)};
    // Once on it can always be switched off.
    fp16.enabled = !(moeOffload && !vm.activationFp16Enabled());

    // Shown for LLM-like models even on a GPU without a power limit, so that the sublabel can say
    // why none can be set.
    SettingsRowState power{gpuPowerLimit, localized("settings.advanced.gpu_power_limit.label", "GPU Power Limit", "Row label"),
                           powerSupported
                               ? localized("settings.advanced.gpu_power_limit.sub",
                                           "Caps GPU power for the whole computer while this model generates, from 2 "
                                           "to 1000 W. It only helps below the usual draw. For example, when an answer "
                                           "draws about 25 W, 10 W saves about 40% energy per token and 5 W about half.",
                                           "Row explanation")
                               : localized("settings.gpu_power_guide.unsupported",
                                           "This computer's GPU does not support a power limit.",
                                           "Row explanation when the GPU has no power limit"),
                           vm.isLLMLike()};
    // An existing limit can be switched off even where none can be set.
    power.enabled = powerSupported || vm.limitGpuPower();

    SettingsRowState grammar{guidedGrammar, localized("settings.advanced.guided_grammar.label", "Guided Grammar", "Row label"),
                             vlmMtp ? GenerationSectionRows::vlmMtpLockText()
                                    : localized("settings.advanced.guided_grammar.sub",
                                                "Apply an EBNF grammar by default for this model.", "Row explanation"),
                             thinking};
    // Locked only while VLM MTP is on and the grammar is off. With both on, the switch stays
    // usable so that the user can turn the grammar off.
    grammar.enabled = !(vlmMtp && !vm.guidedGrammarEnabled());
    grammar.toolTip = vlmMtp ? GenerationSectionRows::vlmMtpLockText() : QString();

    // Trust Remote Code passes no shown flag, as no condition on the model applies to it. The
    // engine and grammar editor rows carry just an id and a flag, with no text.
    QList<SettingsRowState> rows{
        {externalEngine, QString(), std::nullopt, engines},
        {trustRemoteCode, localized("settings.advanced.trust_remote_code.label", "Trust Remote Code", "Row label"),
         localized("settings.advanced.trust_remote_code.sub",
                   "Execute HuggingFace custom model code. Only enable for models you trust. Per-model only — never "
                   "inherited from profiles.",
                   "Row explanation")},
        fp16,
        {thinkingBudget, localized("settings.advanced.thinking_budget.label", "Thinking Budget", "Row label"),
         localized("settings.advanced.thinking_budget.sub",
                   "Limit thinking tokens for reasoning models. Forces end of thinking when exceeded.",
                   "Row explanation"),
         thinking},
        power,
        {toolResultLimit, localized("settings.advanced.tool_result_limit.label", "Limit Tool Result Tokens", "Row label"),
         localized("settings.advanced.tool_result_limit.sub",
                   "Truncate large tool results (e.g. file reads) to a token limit", "Row explanation"),
         thinking},
        grammar,
        {grammarEditor, QString(), std::nullopt, thinking && vm.guidedGrammarEnabled()},
        {reasoningParser, localized("settings.advanced.reasoning_parser.label", "Reasoning Parser", "Row label"),
         localized("settings.advanced.reasoning_parser.sub",
                   "Override the chain-of-thought parser. Leave empty to use the model's default.", "Row explanation"),
         thinking},
    };
    // Has to follow the last addition, since it works on the rows present at that moment.
    SettingsRowState::markLast(rows);
    return rows;
}

bool AdvancedPageRows::showsChatTemplate(const ModelSettingsScreenVM& vm)
{
    return vm.isLLMLike();
}

bool AdvancedPageRows::showsLoRA(const ModelSettingsScreenVM& vm)
{
    return BasicSectionRows::showsThinking(vm);
}

QList<SettingsRowState> AdvancedPageRows::loraRows(const ModelSettingsScreenVM& vm)
{
    QList<SettingsRowState> rows{
        {loraAdapter, localized("settings.advanced.lora_adapter.label", "Adapter", "Row label"), vm.loraAdapterDetail(),
         showsLoRA(vm)}};
    SettingsRowState::markLast(rows);
    return rows;
}

bool AdvancedPageRows::showsAudio(const ModelSettingsScreenVM& vm)
{
    return vm.embeddingAudioSupported();
}

QList<SettingsRowState> AdvancedPageRows::audioRows(const ModelSettingsScreenVM& vm)
{
    const bool audio = showsAudio(vm);
    // The length row needs both audio support and the audio switch. With support present and the
    // switch off, the list holds one shown row and one hidden row.
    QList<SettingsRowState> rows{
        {audioInput, localized("settings.advanced.embedding_audio.label", "Audio Input", "Row label"),
         localized("settings.advanced.embedding_audio.sub",
                   "Load the audio encoder so /v1/embeddings accepts audio items. Uses more memory even for text-only "
                   "requests. Applies after the model reloads.",
                   "Row explanation"),
         audio},
        {maxAudioLength,
         localized("settings.advanced.embedding_audio_max_seconds.label", "Max Audio Length", "Row label"),
         localized("settings.advanced.embedding_audio_max_seconds.sub",
                   "Longer audio is cut at this length (empty = 30 s). The model context caps it at about 5 minutes.",
                   "Row explanation"),
         audio && vm.embeddingAudioEnabled()},
    };
    SettingsRowState::markLast(rows);
    return rows;
}

void AdvancedPageRows::setGuidedGrammarEnabled(ModelSettingsScreenVM& vm, bool on)
{
    // The flag is written in both directions, but the text is touched only on switching off.
    vm.editProfile(ModelSettingsProperty::guidedGrammarEnabled, on);
    if (!on)
        vm.editProfile(ModelSettingsProperty::guidedGrammar, QString());
}
