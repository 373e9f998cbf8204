/*
 * Checks which settings rows the pages list for a given model and whether each is enabled, locked,
 * hidden or last, using view models alone, without a server or a window. Each table entry builds a
 * fresh view model, loads a model from JSON if it has one, flips switches, asks a page's row
 * function for its rows and compares one of them, flattened to a string. A separate test edits
 * chat template entries by id and covers the case where the entry is already gone.
 */
#include "ModelSettingsTestSupport.h"

#include "AppView/ViewModels/ModelSettings/AdvancedPageRows.h"
#include "AppView/ViewModels/ModelSettings/BasicSectionRows.h"
#include "AppView/ViewModels/ModelSettings/ChatTemplateKwargsEditing.h"
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Rows = QList<SettingsRowState>;

// One row's state as "shown enabled last | sub-label | tooltip", compact enough for a table.
QString look(const Rows& rows, const char* id)
{
    // A row absent from the list and a row that is listed but not shown give different words, so
    // an expected "hidden" also proves that the page still builds the row.
    const SettingsRowState* row = SettingsRowState::find(rows, QLatin1String(id));
    if (!row)
        return QStringLiteral("missing");
    if (!row->shown)
        return QStringLiteral("hidden");
    // An enabled row without texts reads "on |  | ", with both separators kept. An absent
    // sub-label and an empty one look the same here. All four values go in by one arg call, so a
    // percent sign inside a text is not taken for a placeholder.
    return QStringLiteral("%1%2 | %3 | %4")
        .arg(row->enabled ? "on" : "locked", row->isLast ? " last" : "", row->sublabel.value_or(QString()), row->toolTip);
}

struct RowCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // Model JSON, or null to leave the view model without a model.
    const char* model;
    // May be empty, in which case the view model stays as the model left it.
    std::function<void(ModelSettingsScreenVM&)> setUp;
    std::function<Rows(const ModelSettingsScreenVM&)> rows;
    const char* row;
    const char* expected;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside RowCase. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.name;
}

class RowStates : public testing::TestWithParam<RowCase> {};

TEST_P(RowStates, FollowTheModelAndTheSwitchesThatLockThem)
{
    const RowCase& c = GetParam();
    ModelSettingsScreenVM vm;
    if (c.model)
        vm.setModel(modelFromJson(c.model));
    // Runs after the model is set, so the switches are changed on top of the model's own values.
    if (c.setUp)
        c.setUp(vm);
    // The expected texts are UTF-8 and at least one holds a character outside ASCII, the ≥ of the
    // temperature row.
    EXPECT_EQ(look(c.rows(vm), c.row), QString::fromUtf8(c.expected));
}

// The two models differ in what they declare: this one supports float16 activations, the next one
// claims no optional ability and so serves the unsupported cases.
const char* const fp16Model = R"({"id": "m", "model_type": "vlm", "activation_fp16_supported": true})";
const char* const powerless = R"({"id": "m", "model_type": "llm"})";
const char* const fp16Conflict = "Disable MoE Expert Offload before enabling Float16 Activations.";
// Plain function pointers that convert to RowCase::rows, so an entry can name its page in one
// word.
const auto advanced = &AdvancedPageRows::mainRows;
const auto basic = &BasicSectionRows::rows;
const auto generation = &GenerationSectionRows::rows;
const auto audio = &AdvancedPageRows::audioRows;

// Several entries pair up around one rule. A blocked setting is locked while off but stays enabled
// while on, so that it can be switched off. The last mark moves with visibility: with audio off
// the audio input row carries it, with audio on the maximum length row does. The spelling of the
// model type does not matter either, as "Diffusion-Gemma" and "diffusion_gemma" both count as
// diffusion.
INSTANTIATE_TEST_SUITE_P(
    Pages, RowStates,
    testing::Values(
        RowCase{"fp16_plain", fp16Model, nullptr, advanced, AdvancedPageRows::activationFp16,
                "on | Converts the bfloat16 scales, norms and embeddings of this model to float16 at load. GPUs that "
                "emulate bfloat16 then run prefill and decode faster. Output can differ slightly from bfloat16. | "},
        RowCase{"fp16_blocked_by_offload", fp16Model, [](auto& vm) { vm.setMoeExpertOffloadEnabled(true); }, advanced,
                AdvancedPageRows::activationFp16, "locked | Disable MoE Expert Offload before enabling Float16 Activations. | "},
        RowCase{"fp16_on_can_go_off", fp16Model,
                [](auto& vm) {
                    // Offload alone locks the float16 row, as the entry before shows. With float16
                    // also on, the row is enabled again, yet its sub-label still names the
                    // conflict.
                    vm.setMoeExpertOffloadEnabled(true);
                    vm.setActivationFp16Enabled(true);
                },
                advanced, AdvancedPageRows::activationFp16,
                "on | Disable MoE Expert Offload before enabling Float16 Activations. | "},
        RowCase{"fp16_unsupported", powerless, nullptr, advanced, AdvancedPageRows::activationFp16, "hidden"},
        RowCase{"power_unsupported_off", powerless, nullptr, advanced, AdvancedPageRows::gpuPowerLimit,
                "locked | This computer's GPU does not support a power limit. | "},
        RowCase{"power_unsupported_on", powerless, [](auto& vm) { vm.setLimitGpuPower(true); }, advanced,
                AdvancedPageRows::gpuPowerLimit, "on | This computer's GPU does not support a power limit. | "},
        RowCase{"grammar_locked", powerless, [](auto& vm) { vm.setVlmMtpEnabled(true); }, advanced,
                AdvancedPageRows::guidedGrammar,
                "locked | Disable VLM MTP to edit this setting. | Disable VLM MTP to edit this setting."},
        RowCase{"grammar_on_can_go_off", powerless,
                [](auto& vm) {
                    // Same rule as for float16, but here the reason stands in both the sub-label
                    // and the tooltip, and it stays there while the row is enabled.
                    vm.setVlmMtpEnabled(true);
                    vm.setGuidedGrammarEnabled(true);
                },
                advanced, AdvancedPageRows::guidedGrammar,
                "on | Disable VLM MTP to edit this setting. | Disable VLM MTP to edit this setting."},
        RowCase{"no_engines_no_engine_row", powerless, nullptr, advanced, AdvancedPageRows::externalEngine, "hidden"},
        RowCase{"audio_off_input_last", R"({"id": "e", "model_type": "embedding", "embedding_audio_supported": true})",
                nullptr, audio, AdvancedPageRows::audioInput,
                "on last | Load the audio encoder so /v1/embeddings accepts audio items. Uses more memory even for "
                "text-only requests. Applies after the model reloads. | "},
        RowCase{"audio_on_length_last", R"({"id": "e", "model_type": "embedding", "embedding_audio_supported": true})",
                [](auto& vm) { vm.setEmbeddingAudioEnabled(true); }, audio, AdvancedPageRows::maxAudioLength,
                "on last | Longer audio is cut at this length (empty = 30 s). The model context caps it at about 5 "
                "minutes. | "},
        // No record yet: an absent model counts as language-like.
        RowCase{"no_model_thinking", nullptr, nullptr, basic, BasicSectionRows::thinking,
                "on last | Enable reasoning/thinking mode for this model | "},
        RowCase{"no_model_context_window", nullptr, nullptr, basic, BasicSectionRows::contextWindow, "hidden"},
        RowCase{"gguf_exact_only", R"({"id": "g", "model_format": "GGUF"})", nullptr, basic, BasicSectionRows::modelType,
                "on |  | "},
        RowCase{"diffusion_spelt_otherwise", R"({"id": "d", "config_model_type": "Diffusion-Gemma"})", nullptr, basic,
                BasicSectionRows::thinking, "hidden"},
        RowCase{"forced_thinking", R"({"id": "k", "thinking_forced": true})", nullptr, basic, BasicSectionRows::thinking,
                "locked last | K2 uses reasoning effort. Use Thinking Budget to limit reasoning. | "},
        RowCase{"reranker_context", R"({"id": "r", "model_type": "reranker"})", nullptr, basic,
                BasicSectionRows::contextWindow,
                "on | Used when a request does not set max_length. Jina rerankers read documents together up to this "
                "many tokens, other rerankers cut each query-document pair to this length. | "},
        RowCase{"diffusion_temperature_last", R"({"id": "d", "config_model_type": "diffusion_gemma"})", nullptr,
                generation, GenerationSectionRows::temperature,
                "on last | Sampling randomness (≥ 0). 0 = deterministic. | "}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// Entries are edited by id rather than by reference, so an edit that arrives after its entry was
// removed finds nothing and must change nothing.
TEST(KeywordEditing, EditsOfARemovedEntryAreDropped)
{
    ModelSettingsScreenVM vm;
    // The default effort "high" is what a newly added entry starts with, and the custom flag is
    // what lets its custom toggle be enabled.
    vm.setModel(modelFromJson(R"({"id": "m", "reasoning_effort_options": ["low", "high"],
        "reasoning_effort_default": "high", "reasoning_effort_custom": true})"));
    vm.addKwarg(ChatTemplateKwargEntryKind::reasoningEffort);
    // A copy, because the entry itself is removed below while its id is still needed.
    const ChatTemplateKwargEntry added = vm.chatTemplateEntries().first();
    EXPECT_EQ(added.value, QStringLiteral("high"));
    EXPECT_TRUE(ChatTemplateKwargsEditing::customEffortToggleEnabled(vm, added));
    ChatTemplateKwargsEditing::edit(vm, added.id, [](auto& entry) { entry.usesCustomReasoningEffort = true; });
    EXPECT_TRUE(vm.chatTemplateEntries().first().usesCustomReasoningEffort);
    vm.removeKwarg(added.id);
    // Must neither bring the entry back nor touch another one.
    ChatTemplateKwargsEditing::edit(vm, added.id, [](auto& entry) { entry.value = QStringLiteral("low"); });
    EXPECT_TRUE(vm.chatTemplateEntries().isEmpty());
    // The placeholder of a removed entry: an empty custom one.
    const ChatTemplateKwargEntry placeholder = ChatTemplateKwargsEditing::entry(vm, added.id);
    EXPECT_EQ(placeholder.kind, ChatTemplateKwargEntryKind::custom);
    // A different id keeps the placeholder from being mistaken for the entry that was removed.
    EXPECT_NE(placeholder.id, added.id);
    EXPECT_TRUE(placeholder.value.isEmpty() && !placeholder.force);
}

}
