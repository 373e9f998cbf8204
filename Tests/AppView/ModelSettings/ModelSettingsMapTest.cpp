// The working profile as a settings map and body, the derived capabilities
// and the observation contract, on view models with no server behind them.
#include "AppView/ViewModels/ModelSettings/ModelSettingsPage.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "ModelSettingsTestSupport.h"


#include <gtest/gtest.h>

#include <functional>

namespace {

using P = ModelSettingsProperty;

// Every text empty and every switch off, as the golden bodies start.
void clearAll(ModelSettingsScreenVM& vm)
{
    // An empty text ends up in the body as null for the number fields, as in max_tokens:null, and
    // not as a missing key, so clearing all of them gives each case the same known start.
    for (P text : {P::contextLength, P::maxTokens, P::temperature, P::topP, P::topK, P::minP, P::repetitionPenalty,
                   P::presencePenalty, P::thinkingBudgetTokens, P::toolResultLimitTokens, P::gpuPowerLimitWatts,
                   P::reasoningParser, P::guidedGrammar, P::loraAdapter})
        vm.setValue(text, QString());
    // A fresh view model has thinking on. Without this loop the first golden body would not read
    // enable_thinking:false.
    for (P flag : {P::enableThinking, P::qwen35AnePrefillDualAne, P::qwen35AnePrefillGdn,
                   P::qwen35AnePrefillCpuSharedResource})
        vm.setValue(flag, false);
}

// One row of the golden table: a model record as JSON, the edits made on a cleared view model, and
// the canonical text expected of the resulting body. The edits are a std::function so that each
// row can carry its own lambda.
struct BodyCase {
    const char* name;
    const char* model;
    std::function<void(ModelSettingsScreenVM&)> edit;
    const char* body;
};

// Google Test finds this overload by argument-dependent lookup and prints the case name when a row
// fails, instead of the raw bytes of the struct.
void PrintTo(const BodyCase& c, std::ostream* os)
{
    *os << c.name;
}

class WorkingBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(WorkingBody, IsTheGoldenBody)
{
    const BodyCase& c = GetParam();
    ModelSettingsScreenVM vm;
    // The order matters. The record decides which keys the body has, the clearing wipes starting
    // values, and the edits come last because clearAll would undo them.
    vm.setModel(modelFromJson(c.model));
    clearAll(vm);
    c.edit(vm);
    // Both sides are compared as whole strings, so an extra key, a missing key or a number of
    // another kind (8 against 8.0) fails the case as surely as a wrong value.
    EXPECT_EQ(canonical(vm.workingSettingsBody()).toStdString(), c.body);
}

constexpr const char* kPlain = R"({"id": "m"})";

// The first row is the baseline: cleared texts give null, switched-off limits give 0 and switches
// give false. The other rows differ from it through their record or their edits. The diffusion
// record drops whole groups, such as the thinking, MTP and prefill keys, while the two backend
// rows show that the same prefill switch brings different keys for qwen and for k2.
INSTANTIATE_TEST_SUITE_P(
    ModelSettings, WorkingBody,
    ::testing::Values(
        BodyCase{"every_text_empty", kPlain, [](ModelSettingsScreenVM&) {},
                 "{chat_template_kwargs:null,dflash_enabled:false,enable_thinking:false,force_sampling:false,"
                 "forced_ct_kwargs:null,gpu_power_limit_w:0,guided_grammar:null,guided_grammar_enabled:false,"
                 "index_cache_freq:0,lora_adapter:null,max_context_window:null,max_tokens:null,"
                 "max_tool_result_tokens:0,min_p:null,mtp_enabled:false,mtp_fixed_depth:null,presence_penalty:null,"
                 "qwen35_ane_prefill_enabled:false,reasoning_parser:null,repetition_penalty:null,"
                 "specprefill_enabled:false,temperature:null,thinking_budget_enabled:false,top_k:null,top_p:null,"
                 "turboquant_kv_enabled:false,vlm_mtp_enabled:false}"},
        BodyCase{"diffusion", R"({"id": "d", "config_model_type": "Diffusion-Gemma"})",
                 [](ModelSettingsScreenVM& vm) {
                     // Surrounding spaces do not count: the body has temperature:0.7.
                     vm.setTemperature(" 0.7 ");
                     // A text that is no number becomes null, the same as an empty one. Building
                     // the body does not fail on it; refusing bad input is left to the validation
                     // calls.
                     vm.setTopP("bad");
                     vm.setLimitGpuPower(true);
                     // The watts reach the body because the limit is on. With the switch off, the
                     // baseline row shows gpu_power_limit_w:0.
                     vm.setGpuPowerLimitWatts("250");
                     vm.addKwarg(ChatTemplateKwargEntryKind::custom);
                     // This is a local copy of the rows, so the edits below have no effect until
                     // setChatTemplateEntries hands the list back.
                     QList<ChatTemplateKwargEntry> rows = vm.chatTemplateEntries();
                     // This row gets a key but no value here, and the expected body has no trace
                     // of it.
                     rows[0].customKey = "preserve_thinking";
                     ChatTemplateKwargEntry keep;
                     // The keyword shares its name with a sampling setting, and the two must stay
                     // apart: the body has top_k:5 inside chat_template_kwargs while the setting
                     // top_k stays null.
                     keep.customKey = "top_k";
                     keep.value = "5";
                     // Forcing adds the key's name to forced_ct_kwargs; the value itself stays in
                     // chat_template_kwargs. The typed text "5" arrives there as the number 5.
                     keep.force = true;
                     rows.append(keep);
                     vm.setChatTemplateEntries(rows);
                 },
                 "{chat_template_kwargs:{top_k:5},forced_ct_kwargs:[\"top_k\"],gpu_power_limit_w:250,"
                 "guided_grammar:null,lora_adapter:null,max_context_window:null,max_tokens:null,min_p:null,"
                 "presence_penalty:null,reasoning_parser:null,repetition_penalty:null,temperature:0.7,top_k:null,"
                 "top_p:null}"},
        BodyCase{"qwen_backend", R"({"id": "q", "ane_prefill_backend": "qwen"})",
                 [](ModelSettingsScreenVM& vm) {
                     // For this backend the switch brings in the fractions, layer limits and
                     // sequence length, which the baseline leaves out. They show the view model's
                     // own starting values, since nothing here sets them.
                     vm.setQwen35AnePrefillEnabled(true);
                     // clearAll switched this flag off, so the true in the body comes from this
                     // line; dual_ane, which no edit touches again, stays false.
                     vm.setQwen35AnePrefillGdn(true);
                     vm.setQwen35AnePrefillCpuEnabled(true);
                 },
                 "{chat_template_kwargs:null,dflash_enabled:false,enable_thinking:false,force_sampling:false,"
                 "forced_ct_kwargs:null,gpu_power_limit_w:0,guided_grammar:null,guided_grammar_enabled:false,"
                 "index_cache_freq:0,lora_adapter:null,max_context_window:null,max_tokens:null,"
                 "max_tool_result_tokens:0,min_p:null,mtp_enabled:false,mtp_fixed_depth:null,presence_penalty:null,"
                 "qwen35_ane_prefill_cpu_down_fraction:0.0,qwen35_ane_prefill_cpu_enabled:true,"
                 "qwen35_ane_prefill_cpu_fraction:0.135,qwen35_ane_prefill_cpu_gdn_fraction:0.0,"
                 "qwen35_ane_prefill_cpu_shared_resource:false,qwen35_ane_prefill_cpu_threads:8,"
                 "qwen35_ane_prefill_dual_ane:false,qwen35_ane_prefill_enabled:true,qwen35_ane_prefill_fraction:0.53,"
                 "qwen35_ane_prefill_fused_down:false,qwen35_ane_prefill_gdn:true,qwen35_ane_prefill_gdn_fraction:0.5,"
                 "qwen35_ane_prefill_gdn_max_layers:48,qwen35_ane_prefill_max_layers:64,"
                 "qwen35_ane_prefill_sequence_length:2048,qwen35_ane_prefill_tail_padding_min_tokens:0,"
                 "reasoning_parser:null,repetition_penalty:null,specprefill_enabled:false,temperature:null,"
                 "thinking_budget_enabled:false,top_k:null,top_p:null,turboquant_kv_enabled:false,"
                 "vlm_mtp_enabled:false}"},
        BodyCase{"k2_backend", R"({"id": "k", "ane_prefill_backend": "k2"})",
                 [](ModelSettingsScreenVM& vm) { vm.setQwen35AnePrefillEnabled(true); },
                 "{chat_template_kwargs:null,dflash_enabled:false,enable_thinking:false,force_sampling:false,"
                 "forced_ct_kwargs:null,gpu_power_limit_w:0,guided_grammar:null,guided_grammar_enabled:false,"
                 "index_cache_freq:0,lora_adapter:null,max_context_window:null,max_tokens:null,"
                 "max_tool_result_tokens:0,min_p:null,mtp_enabled:false,mtp_fixed_depth:null,presence_penalty:null,"
                 "qwen35_ane_prefill_enabled:true,qwen35_ane_prefill_fraction:0.53,"
                 "qwen35_ane_prefill_sequence_length:2048,qwen35_ane_prefill_shared_fraction:1.0,"
                 "reasoning_parser:null,repetition_penalty:null,specprefill_enabled:false,temperature:null,"
                 "thinking_budget_enabled:false,top_k:null,top_p:null,turboquant_kv_enabled:false,"
                 "vlm_mtp_enabled:false}"},
        BodyCase{"forced_thinking_and_quantised_kv", R"({"id": "t", "thinking_forced": true})",
                 [](ModelSettingsScreenVM& vm) {
                     // The edit has no say here: the record forces thinking, so the body sends
                     // enable_thinking:null and not true.
                     vm.setEnableThinking(true);
                     vm.setTurboquantKvEnabled(true);
                     // The scheme settles the bits in this row: the body has
                     // turboquant_kv_bits:8.0 although 3 is typed next.
                     vm.setTurboquantKvScheme("affine8");
                     vm.setTurboquantKvBits("3");
                     vm.setIndexCacheEnabled(true);
                     // With the index cache on and a frequency of 1, the key index_cache_freq is
                     // absent from the body. That differs from the switched-off case, which sends
                     // 0.
                     vm.setIndexCacheFreq("1");
                     vm.setLimitToolResults(true);
                     // A leading space is accepted in a whole number, as is the plus sign in the
                     // next text, which gives 512.
                     vm.setToolResultLimitTokens(" 2048");
                     vm.setMaxTokens("+512");
                     // Whole-number fields do not take a decimal point, even when the fraction is
                     // zero, so the body has top_k:null and not 5.
                     vm.setTopK("5.0");
                 },
                 "{chat_template_kwargs:null,dflash_enabled:false,enable_thinking:null,force_sampling:false,"
                 "forced_ct_kwargs:null,gpu_power_limit_w:0,guided_grammar:null,guided_grammar_enabled:false,"
                 "lora_adapter:null,max_context_window:null,max_tokens:512,max_tool_result_tokens:2048,min_p:null,"
                 "mtp_enabled:false,mtp_fixed_depth:null,presence_penalty:null,qwen35_ane_prefill_enabled:false,"
                 "reasoning_parser:null,repetition_penalty:null,specprefill_enabled:false,temperature:null,"
                 "thinking_budget_enabled:false,top_k:null,top_p:null,turboquant_kv_bits:8.0,"
                 "turboquant_kv_enabled:true,turboquant_kv_scheme:\"affine8\",vlm_mtp_enabled:false}"}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST(ModelSettingsMap, TextsBecomeEntriesOfTheirKind)
{
    ModelSettingsScreenVM vm;
    vm.setModel(modelFromJson(kPlain));
    // A null expectation means that the key must be absent. "1" must come out as 1.0, which keeps
    // the entry a floating-point number, while a decimal comma, infinity and not-a-number count as
    // unreadable.
    const QList<std::pair<QString, const char*>> temperatures{
        {" 0.7 ", "0.7"}, {"1", "1.0"}, {"0,7", nullptr}, {"inf", nullptr}, {"nan", nullptr}};
    // One view model serves all the texts on purpose of order: "0,7" follows the valid "1", so its
    // check also shows that an unreadable text leaves no earlier number behind in the map.
    for (const auto& [text, expected] : temperatures) {
        vm.setTemperature(text);
        const AnyCodable::Map map = vm.currentSettingsDict();
        if (expected) {
            EXPECT_EQ(canonical(map.value("temperature")), expected) << text.toStdString();
        } else {
            EXPECT_FALSE(map.contains("temperature")) << text.toStdString();
        }
    }
}

TEST(ModelSettingsMap, NumbersThatDoNotReadStopTheSaveWithTheirName)
{
    ModelSettingsScreenVM vm;
    vm.setModel(modelFromJson(kPlain));
    // "1e3" equals a thousand as a floating-point text but is not accepted as a whole number. Each
    // message names the field by its display name.
    const QList<std::tuple<P, QString, QString>> cases{
        {P::maxTokens, "4k", "Max Tokens must be a whole number."},
        {P::contextLength, "abc", "Context Length must be a whole number."},
        {P::thinkingBudgetTokens, "1e3", "Thinking Budget must be a whole number."},
    };
    for (const auto& [property, text, message] : cases) {
        // A fresh view model for each case keeps a bad text from an earlier one from being the
        // error that is reported.
        ModelSettingsScreenVM fresh;
        fresh.setModel(modelFromJson(kPlain));
        fresh.setValue(property, text);
        EXPECT_FALSE(fresh.validateWorkingSettings()) << text.toStdString();
        EXPECT_EQ(fresh.lastError(), message);
    }
    // The tool result text is judged only while its limit is on. Turning the limit off below makes
    // the check pass although "lots" is still in the field.
    vm.setLimitToolResults(true);
    vm.setToolResultLimitTokens("lots");
    EXPECT_FALSE(vm.validateWorkingSettings());
    EXPECT_EQ(vm.lastError(), QStringLiteral("Tool Result Limit must be a whole number."));
    vm.setLimitToolResults(false);
    // The old message is cleared by hand, so the empty error at the end shows that a passing check
    // reports nothing.
    vm.setLastError(std::nullopt);
    EXPECT_TRUE(vm.validateWorkingSettings());
    EXPECT_EQ(vm.lastError(), std::nullopt);
}

TEST(ModelSettingsMap, WorkingSettingsChecksInOrder)
{
    ModelSettingsScreenVM vm;
    // The record supports expert offload and has a prefill backend, so that all three groups of
    // checks below apply.
    vm.setModel(modelFromJson(R"({"id": "m", "moe_expert_offload_supported": true, "ane_prefill_backend": "k2"})"));
    vm.setLimitGpuPower(true);
    // Three values are out of range at the same time, and only the first in the order is reported:
    // power limit, then resident percent, then the ANE numbers. Correcting one brings up the next.
    // 1001 lies just above the upper bound, and 1000 is then accepted, so the bound is inclusive.
    vm.setGpuPowerLimitWatts("1001");
    vm.setMoeExpertOffloadEnabled(true);
    // The allowed range ends at 95, so 95.5 is refused; 95 passes and reads as the fraction 0.95.
    vm.setMoeExpertOffloadResidentPercent("95.5");
    vm.setQwen35AnePrefillEnabled(true);
    // 48 is 32 + 16 and so not divisible by 32, while 4096 is 128 times 32 and passes.
    vm.setQwen35AnePrefillSequenceLength("48");
    EXPECT_FALSE(vm.validateWorkingSettings());
    EXPECT_EQ(vm.lastError(), QStringLiteral("GPU power limit must be between 2 and 1000 W."));
    vm.setGpuPowerLimitWatts("1000");
    EXPECT_FALSE(vm.validateWorkingSettings());
    EXPECT_EQ(vm.lastError(), QStringLiteral("Enter a number from 5 to 95."));
    vm.setMoeExpertOffloadResidentPercent("95");
    EXPECT_EQ(vm.moeExpertOffloadResidentFraction(), 0.95);
    EXPECT_FALSE(vm.validateWorkingSettings());
    EXPECT_EQ(vm.lastError(),
              QStringLiteral("ANE requires a tile divisible by 32, dense share in (0, 1], and shared share in [0, 1]."));
    vm.setQwen35AnePrefillSequenceLength("4096");
    EXPECT_TRUE(vm.validateWorkingSettings());
    EXPECT_EQ(vm.samplingValidationError(), std::nullopt);
    // The sampling check hands its message back as the return value, where the checks above leave
    // theirs in lastError().
    vm.setTemperature("0,7");
    EXPECT_EQ(vm.samplingValidationError(), QStringLiteral("Temperature must be a number."));
}

TEST(ModelSettingsCapabilities, FollowTheModelRecord)
{
    ModelSettingsScreenVM vm;
    // With no model set, the view model counts as a language model and has no external engine.
    EXPECT_TRUE(vm.isLLMLike());
    EXPECT_FALSE(vm.isDiffusionModel());
    EXPECT_EQ(vm.effectiveExternalEngine(), "");
    // No engine has been chosen, so the effective one comes from the record: "a" is listed first
    // but is not compatible, which leaves "b". The gguf format also outweighs model_type LLM for
    // isLLMLike().
    vm.setModel(modelFromJson(R"({"id": "g", "model_format": "gguf", "model_type": "LLM", "external_engines": [
        {"id": "a", "label": "A", "compatible": false}, {"id": "b", "label": "B", "compatible": true}]})"));
    EXPECT_EQ(vm.effectiveExternalEngine(), "b");
    EXPECT_FALSE(vm.isLLMLike());
    // A chosen engine wins over the record's list, even though "mine" is not in it.
    vm.setExternalEngine("mine");
    EXPECT_EQ(vm.effectiveExternalEngine(), "mine");
    vm.setModel(modelFromJson(R"({"id": "q", "config_model_type": "Qwen4-Exp"})"));
    // Both offloads are marked as supported, so the outcome of the shared switch below depends on
    // the model type alone: it turns on the Qwen4 setting and leaves the DeepSeek one off.
    vm.setQwen4PleSsdOffloadSupported(true);
    vm.setDeepseekV41EngramSsdOffloadSupported(true);
    EXPECT_TRUE(vm.isQwen4Exp());
    vm.setSsdNgramOffload(true);
    EXPECT_TRUE(vm.qwen4PleSsdOffload());
    EXPECT_FALSE(vm.deepseekV41EngramSsdOffload());
    // A name that merely resembles a known type must not turn a capability on; the same holds for
    // the DeepSeek_V32 record below.
    vm.setModel(modelFromJson(R"({"id": "l", "config_model_type": "Inkling2_Loop"})"));
    EXPECT_FALSE(vm.loopcdSupported());
    EXPECT_FALSE(vm.ssdNgramOffloadSupported());
    vm.setModel(modelFromJson(R"({"id": "s", "config_model_type": "DeepSeek_V32"})"));
    EXPECT_FALSE(vm.isDSAConfigModel());
}

TEST(ModelSettingsCapabilities, ProfileStateAndDisplayNames)
{
    ModelSettingsScreenVM vm;
    EXPECT_EQ(vm.activeProfileState(), ActiveProfileState::defaultsState());
    // Dirty without an active profile is a working state with no name attached, which is distinct
    // from the defaults state.
    vm.setProfileDirty(true);
    EXPECT_EQ(vm.activeProfileState(), ActiveProfileState::working(std::nullopt));
    ProfileDTO profile;
    // The name identifies the profile and the display name is what people see.
    // displayProfileState() gives "Fast", while activeProfileState() keeps "u-1".
    profile.name = "u-1";
    profile.displayName = "Fast";
    vm.setProfiles({profile});
    vm.setActiveProfileName(QStringLiteral("u-1"));
    EXPECT_EQ(vm.displayProfileState(),
              ActiveProfileState::working(ActiveProfileState::NamedProfileRef{ProfileScope::model, "Fast"}));
    vm.setProfileDirty(false);
    EXPECT_EQ(vm.activeProfileState(), ActiveProfileState::namedProfile(ProfileScope::model, "u-1"));
    // The profile belongs to the model scope, so a lookup under the preset scope does not find it
    // and falls back to the name it was given.
    EXPECT_EQ(vm.profileDisplayName(ProfileScope::preset, "u-1"), "u-1");
}

TEST(ModelSettingsScreenVM, StartsAtTheInitialValuesAndNotifiesRealChangesOnly)
{
    ModelSettingsScreenVM vm;
    EXPECT_TRUE(vm.enableThinking());
    EXPECT_TRUE(vm.prefillHelperAvailable());
    EXPECT_TRUE(vm.aneTuningAllowCPUSharedResource());
    EXPECT_FALSE(vm.deepseekV41CedPrefillEnabled());
    EXPECT_EQ(vm.turboquantKvScheme(), "turboquant");
    EXPECT_EQ(vm.activeProfileScope(), ProfileScope::model);
    EXPECT_EQ(vm.moeExpertOffloadResidentFraction(), 0.25);
    EXPECT_TRUE(vm.validateAneWorkingSettings());

    // The recording starts only after the initial values are checked. Of the next three calls only
    // the first changes anything: the second repeats 0.7, and the model was already unset.
    QList<ModelSettingsProperty> changes;
    QObject::connect(&vm, &ModelSettingsScreenVM::valueChanged, [&changes](ModelSettingsProperty p) { changes.append(p); });
    vm.setTemperature("0.7");
    vm.setTemperature("0.7");
    vm.setModel(std::nullopt);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], P::temperature);
    // This setter is the exception: it signals even when the value stays the same, so two calls
    // raise the count from 1 to 3.
    vm.setAneTuningStatus(std::nullopt);
    vm.setAneTuningStatus(std::nullopt);
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(ModelSettingsPages::title(ModelSettingsPage::memory), "Memory Saving");
}

TEST(ModelSettingsScreenVM, KeywordRowsThatTheModelRefusesAreNotAdded)
{
    ModelSettingsScreenVM vm;
    vm.setModel(modelFromJson(R"({"id": "t", "thinking_forced": true, "reasoning_effort_default": "high"})"));
    // A model that always thinks offers nothing to switch, so the request is dropped without
    // adding a row.
    vm.addKwarg(ChatTemplateKwargEntryKind::enableThinking);
    EXPECT_TRUE(vm.chatTemplateEntries().isEmpty());
    vm.addKwarg(ChatTemplateKwargEntryKind::reasoningEffort);
    ASSERT_EQ(vm.chatTemplateEntries().size(), 1);
    // The new row starts with the record's default effort.
    EXPECT_EQ(vm.chatTemplateEntries()[0].value, "high");
    // Rows outlive a change of model. The effort row stays, the diffusion model refuses a second
    // one, and the custom row is added, which makes 1 + 0 + 1 = 2. Removing the first by its id
    // therefore leaves the custom row.
    vm.setModel(modelFromJson(R"({"id": "d", "config_model_type": "DIFFUSION-gemma"})"));
    vm.addKwarg(ChatTemplateKwargEntryKind::reasoningEffort);
    vm.addKwarg(ChatTemplateKwargEntryKind::custom);
    ASSERT_EQ(vm.chatTemplateEntries().size(), 2);
    vm.removeKwarg(vm.chatTemplateEntries()[0].id);
    ASSERT_EQ(vm.chatTemplateEntries().size(), 1);
    EXPECT_EQ(vm.chatTemplateEntries()[0].kind, ChatTemplateKwargEntryKind::custom);
}

TEST(ModelSettingsScreenVM, BindingsRunTheirActionOnlyOnAChange)
{
    ModelSettingsScreenVM vm;
    int saves = 0;
    // The action runs after a real change only: the first set() stores "fast" and saves, while the
    // second finds the same value and does nothing.
    ModelSettingsBinding alias = vm.bind(P::alias, [&saves] { ++saves; });
    alias.set(QStringLiteral("fast"));
    alias.set(QStringLiteral("fast"));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(std::get<QString>(alias.get()), "fast");
    ModelSettingsBinding topP = vm.bindProfile(P::topP);
    topP.set(QStringLiteral("0.9"));
    EXPECT_TRUE(vm.profileDirty());  // no baseline yet
}

}
