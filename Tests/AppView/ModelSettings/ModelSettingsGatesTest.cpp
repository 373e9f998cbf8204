// What a model's family offers, which switches exclude each other, the
// pickers and the top page's row values, on view models with no server behind them.
#include "AppView/ViewModels/ModelSettings/ModelSettingsPage.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "ModelSettingsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using P = ModelSettingsProperty;
using Edit = std::function<void(ModelSettingsScreenVM&)>;

// The list is copied into a vector because the array behind an initializer_list dies with the
// expression that built it, while the returned edit runs later, inside the test. The values are
// set directly, so switches that exclude each other can be on together, which the conflict cases
// rely on.
Edit on(std::initializer_list<P> switches)
{
    return [switches = std::vector<P>(switches)](ModelSettingsScreenVM& vm) {
        for (P property : switches)
            vm.setValue(property, true);
    };
}

// Sets text properties as if typed, with no check of the text: a blank or "abc" reaches the view
// model as it is. The pairs are copied for the same lifetime reason as in on().
Edit texts(std::initializer_list<std::pair<P, const char*>> values)
{
    return [values = std::vector<std::pair<P, const char*>>(values)](ModelSettingsScreenVM& vm) {
        for (const auto& [property, text] : values)
            vm.setValue(property, QString::fromUtf8(text));
    };
}

// Runs the edits in the order given, so where both set a property the second one wins.
Edit both(Edit first, Edit second)
{
    return [first, second](ModelSettingsScreenVM& vm) {
        first(vm);
        second(vm);
    };
}

// An absent reason becomes "-", which keeps it apart from an empty string and lets the tables hold
// plain C strings.
std::string text(const std::optional<QString>& value)
{
    return value ? value->toStdString() : "-";
}

// --- Family predicates -------------------------------------------------------

struct FamilyCase {
    // The five flags after the record are the expected answers, in the order in which
    // FollowsTheRecord checks them.
    const char* name;
    const char* model;  // JSON of the record, or null for no record
    bool a8Model;
    bool showsA8;
    bool dsa;
    bool qwenAne;
    bool pellix;
};

// Puts the case's name into failure output in place of the struct's bytes.
void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }

class Family : public ::testing::TestWithParam<FamilyCase> {};

// A null record leaves the view model as constructed, so the first case checks the answers before
// any model is set.
TEST_P(Family, FollowsTheRecord)
{
    const FamilyCase& c = GetParam();
    ModelSettingsScreenVM vm;
    if (c.model)
        vm.setModel(modelFromJson(c.model));
    EXPECT_EQ(vm.isA8PrefillModel(), c.a8Model);
    EXPECT_EQ(vm.showsA8Prefill(), c.showsA8);
    EXPECT_EQ(vm.isDSAConfigModel(), c.dsa);
    EXPECT_EQ(vm.isQwen35AnePrefillModel(), c.qwenAne);
    EXPECT_EQ(vm.canImportPellixSidecar(), c.pellix);
}

// The A8 prefixes match after normalising, so "Qwen3-5-Moe" counts as an A8 model, but the row
// only shows once support is reported or the stored setting is on. For "qwen4_exp_v2" the support
// flag does not help, as that type has to match exactly. The DSA types are compared as written, so
// "DeepSeek-V32" fails. The Pellix import needs both an explicit false for mtp_compatible and a
// reason naming the side-car, in any case; a missing flag is not taken as false.
INSTANTIATE_TEST_SUITE_P(
    ModelSettings, Family,
    ::testing::Values(
        FamilyCase{"no_record", nullptr, false, false, false, false, false},
        FamilyCase{"prefix_type_normalised", R"({"id": "m", "config_model_type": "Qwen3-5-Moe"})", true, false, false,
                   false, false},
        FamilyCase{"supported_a8", R"({"id": "m", "config_model_type": "qwen3_8", "a8_prefill_supported": true})",
                   true, true, false, false, false},
        FamilyCase{"stored_a8_on",
                   R"({"id": "m", "config_model_type": "minimax_m3_vl", "settings": {"a8_prefill_enabled": true}})",
                   true, true, false, false, false},
        FamilyCase{"exact_type_is_no_prefix", R"({"id": "m", "config_model_type": "qwen4_exp_v2",
                   "a8_prefill_supported": true})", false, false, false, false, false},
        FamilyCase{"dsa_exact", R"({"id": "m", "config_model_type": "glm_moe_dsa"})", false, false, true, false, false},
        FamilyCase{"dsa_not_normalised", R"({"id": "m", "config_model_type": "DeepSeek-V32"})", false, false, false,
                   false, false},
        FamilyCase{"qwen_ane", R"({"id": "m", "ane_prefill_backend": "qwen"})", false, false, false, true, false},
        FamilyCase{"k2_ane_is_not_qwen", R"({"id": "m", "ane_prefill_backend": "k2"})", false, false, false, false,
                   false},
        FamilyCase{"pellix_lower_case", R"({"id": "m", "mtp_compatible": false,
                   "mtp_compatibility_reason": "needs the pellix SIDE-CAR first"})", false, false, false, false, true},
        FamilyCase{"pellix_without_compatible_flag", R"({"id": "m",
                   "mtp_compatibility_reason": "Needs the Pellix side-car"})", false, false, false, false, false},
        FamilyCase{"pellix_other_reason", R"({"id": "m", "mtp_compatible": false,
                   "mtp_compatibility_reason": "No MTP head"})", false, false, false, false, false}));

TEST(ModelSettingsGates, PrefillHelperChoiceShowsA8Prefill)
{
    ModelSettingsScreenVM vm;
    // The record reports no A8 support and stores no setting, so the chosen helper node is the
    // only thing that can make the row appear.
    vm.setModel(modelFromJson(R"({"id": "m", "config_model_type": "deepseek_v41"})"));
    EXPECT_FALSE(vm.showsA8Prefill());
    vm.setPrefillHelperNodeID(QStringLiteral("node-1"));
    EXPECT_TRUE(vm.showsA8Prefill());
}

// --- Conflict reasons ---------------------------------------------------------

struct ConflictCase {
    // The four strings at the end are the expected reasons for MTP, DFlash, MoE offload and VLM
    // MTP; "-" means that the switch may be turned on.
    const char* name;
    const char* model;
    Edit edit;
    const char* mtp;
    const char* dflash;
    const char* moe;
    const char* vlm;
};

void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }

class Conflicts : public ::testing::TestWithParam<ConflictCase> {};

// Reads all four reasons from one view model after a single edit, so a case also shows that a
// switch does not block features it has nothing to do with.
TEST_P(Conflicts, NameTheFirstRuleThatHolds)
{
    const ConflictCase& c = GetParam();
    ModelSettingsScreenVM vm;
    if (c.model)
        vm.setModel(modelFromJson(c.model));
    c.edit(vm);
    EXPECT_EQ(text(vm.mtpConflictReason()), c.mtp);
    EXPECT_EQ(text(vm.dflashConflictReason()), c.dflash);
    EXPECT_EQ(text(vm.moeExpertOffloadConflictReason()), c.moe);
    EXPECT_EQ(text(vm.vlmMtpConflictReason()), c.vlm);
}

// Lets MTP and MoE offload be on together. Without this flag, or with no record at all, each of
// the two blocks the other.
constexpr const char* kAllowsMtp = R"({"id": "m", "moe_offload_allows_mtp": true})";

// When several rules hold, only the first is named, so these cases fix the order. With Float16 and
// DFlash on, MoE offload names Float16; with SpecPrefill and TurboQuant on, VLM MTP names
// SpecPrefill. A switch that is on does not count against itself: with only MTP on, its own reason
// stays "-". Reordering the checks in the view model changes these texts even if the same
// combinations remain blocked.
INSTANTIATE_TEST_SUITE_P(
    ModelSettings, Conflicts,
    ::testing::Values(
        ConflictCase{"nothing_on", kAllowsMtp, on({}), "-", "-", "-", "-"},
        ConflictCase{"offload_without_record", nullptr, on({P::moeExpertOffloadEnabled}),
                     "Disable MoE Expert Offload before enabling Trellin MTP.",
                     "Disable MoE Expert Offload before enabling DFlash.", "-",
                     "Disable MoE Expert Offload before enabling VLM MTP."},
        ConflictCase{"offload_allowed_with_mtp", kAllowsMtp, on({P::moeExpertOffloadEnabled}), "-",
                     "Disable MoE Expert Offload before enabling DFlash.", "-",
                     "Disable MoE Expert Offload before enabling VLM MTP."},
        ConflictCase{"dflash_and_vlm", kAllowsMtp, on({P::dflashEnabled, P::vlmMtpEnabled}),
                     "Disable DFlash before enabling MTP.", "Disable VLM MTP before enabling this feature.",
                     "Disable VLM MTP before enabling MoE Expert Offload.",
                     "Disable DFlash before enabling VLM MTP."},
        ConflictCase{"mtp_on_offload_allows_it", kAllowsMtp, on({P::mtpEnabled}), "-",
                     "Disable Trellin MTP before enabling DFlash.", "-",
                     "Disable Trellin MTP before enabling VLM MTP."},
        ConflictCase{"mtp_on_offload_refuses_it", R"({"id": "m"})", on({P::mtpEnabled}), "-",
                     "Disable Trellin MTP before enabling DFlash.",
                     "Disable Trellin MTP before enabling MoE Expert Offload.",
                     "Disable Trellin MTP before enabling VLM MTP."},
        ConflictCase{"float16_first", kAllowsMtp, on({P::activationFp16Enabled, P::dflashEnabled}),
                     "Disable DFlash before enabling MTP.", "-",
                     "Disable Float16 Activations before enabling MoE Expert Offload.",
                     "Disable DFlash before enabling VLM MTP."},
        ConflictCase{"specprefill_and_turboquant", kAllowsMtp, on({P::specprefillEnabled, P::turboquantKvEnabled}),
                     "-", "-", "-", "Disable SpecPrefill before enabling VLM MTP."},
        ConflictCase{"turboquant_only", kAllowsMtp, on({P::turboquantKvEnabled}), "-", "-", "-",
                     "Disable TurboQuant KV before enabling VLM MTP."},
        ConflictCase{"grammar", kAllowsMtp, on({P::guidedGrammarEnabled}), "-", "-", "-",
                     "Unset repetition / presence penalty and turn off Guided Grammar before enabling VLM MTP."}));

struct PenaltyCase {
    // Both penalties are kept as typed text, because the result depends on how that text is
    // parsed.
    const char* repetition;
    const char* presence;
    bool conflict;
};

class ProcessorConflict : public ::testing::TestWithParam<PenaltyCase> {};

TEST_P(ProcessorConflict, ReadsPenaltiesAsTyped)
{
    const PenaltyCase& c = GetParam();
    ModelSettingsScreenVM vm;
    vm.setRepetitionPenalty(QString::fromUtf8(c.repetition));
    vm.setPresencePenalty(QString::fromUtf8(c.presence));
    EXPECT_EQ(vm.vlmMtpProcessorConflict(), c.conflict) << c.repetition << " / " << c.presence;
}

// The neutral values are 1 for repetition and 0 for presence; text that cannot be read counts as
// neutral too. Surrounding blanks make a text unreadable here, so " 1.05" is no conflict while
// "1.05" is one. "nan" does parse and differs from 1, so it conflicts. "0x1p0" is hexadecimal
// notation for 1, and "-0" equals 0, so that pair is neutral.
INSTANTIATE_TEST_SUITE_P(ModelSettings, ProcessorConflict,
                         ::testing::Values(PenaltyCase{"1", "0", false}, PenaltyCase{"1.0", "", false},
                                           PenaltyCase{"", "", false}, PenaltyCase{"abc", "x", false},
                                           PenaltyCase{" 1.05", "0.5 ", false}, PenaltyCase{"1.05", "", true},
                                           PenaltyCase{"", "0.5", true}, PenaltyCase{"nan", "", true},
                                           PenaltyCase{"0x1p0", "-0", false}));

// --- Pickers ------------------------------------------------------------------

QStringList flattened(const QList<SettingsOption>& options)
{
    // Joins value and label as "value=label", so one list comparison covers both and the order as
    // well.
    QStringList items;
    for (const SettingsOption& option : options)
        items.append(option.value + QLatin1Char('=') + option.label);
    return items;
}

TEST(ModelSettingsGates, DraftModelsAreTheOtherModelsByPath)
{
    ModelSettingsScreenVM vm;
    vm.setModelID(QStringLiteral("a"));
    vm.setAllModels({modelFromJson(R"({"id": "a", "model_path": "/m/a"})")});
    // The only known model is the edited one, so nothing but the placeholder with its empty value
    // is left, even though the model has a path.
    EXPECT_EQ(flattened(vm.draftModelOptions()), QStringList{QStringLiteral("=Select draft model…")});
    vm.setAllModels({modelFromJson(R"({"id": "a"})"), modelFromJson(R"({"id": "b", "model_path": "/m/b"})"),
                     modelFromJson(R"({"id": "c"})")});
    // A model is identified by its path where it has one, and by its ID otherwise: b gives "/m/b",
    // while c, which has no path, gives "c".
    EXPECT_EQ(flattened(vm.draftModelOptions()),
              (QStringList{QStringLiteral("=Select draft model…"), QStringLiteral("/m/b=b"), QStringLiteral("c=c")}));
}

// Rank, base and targets are the same for every adapter, and they produce the "r16" labels and the
// "Trained on base · q_proj, v_proj" detail in the table below. A set problem marks the adapter as
// not fitting the model.
LoRAAdapterDTO adapter(const char* id, std::optional<QString> problem = std::nullopt)
{
    LoRAAdapterDTO result;
    result.id = QString::fromUtf8(id);
    result.path = QStringLiteral("/models/m/") + result.id;
    result.rank = 16;
    result.baseModel = QStringLiteral("base");
    result.targets = {QStringLiteral("q_proj"), QStringLiteral("v_proj")};
    result.problem = std::move(problem);
    return result;
}

// The selection is an adapter path, empty for none; options are in the form that flattened()
// gives.
struct AdapterCase {
    const char* name;
    QList<LoRAAdapterDTO> adapters;
    const char* selected;
    QStringList options;
    const char* detail;
};

void PrintTo(const AdapterCase& c, std::ostream* os) { *os << c.name; }

class Adapters : public ::testing::TestWithParam<AdapterCase> {};

// The list and the detail line are checked together because both depend on the selection: a
// selected adapter stays listed when it would otherwise be hidden.
TEST_P(Adapters, OfferTheFittingOnesAndTheSelection)
{
    const AdapterCase& c = GetParam();
    ModelSettingsScreenVM vm;
    vm.setLoraAdapters(c.adapters);
    vm.setLoraAdapter(QString::fromUtf8(c.selected));
    EXPECT_EQ(flattened(vm.loraAdapterOptions()), c.options);
    EXPECT_EQ(vm.loraAdapterDetail().toStdString(), c.detail);
}

// Expected while adapters or a selection exist but the selection gives nothing more specific to
// say: nothing is selected, or the selected path was not found.
const char* kNotListed = "Adapters that do not fit this model are not listed. Applies after the model reloads.";

// A selection is never dropped silently. A path that was not found is still offered, labelled with
// its last part, so "/old/place/style" shows as "style" without a rank. An adapter with a problem
// is left out unless it is the selected one; then it is listed and its problem replaces the detail
// line. The hint about where to put adapters appears only when there is neither an adapter nor a
// selection.
INSTANTIATE_TEST_SUITE_P(
    ModelSettings, Adapters,
    ::testing::Values(
        AdapterCase{"none_found", {}, "", {"=None"},
                    "No LoRA adapters found. Put an adapter folder (with adapter_config.json) in a model folder."},
        AdapterCase{"gone_selection", {}, "/old/place/style", {"=None", "/old/place/style=style"}, kNotListed},
        AdapterCase{"problem_hidden", {adapter("style"), adapter("bad", QStringLiteral("Rank too high"))}, "",
                    {"=None", "/models/m/style=style · r16"}, kNotListed},
        AdapterCase{"problem_selected", {adapter("style"), adapter("bad", QStringLiteral("Rank too high"))},
                    "/models/m/bad", {"=None", "/models/m/style=style · r16", "/models/m/bad=bad · r16"},
                    "Rank too high"},
        AdapterCase{"selected_fits", {adapter("style")}, "/models/m/style", {"=None", "/models/m/style=style · r16"},
                    "Trained on base · q_proj, v_proj"}));

// --- Summaries ----------------------------------------------------------------

TEST(ModelSettingsSummaries, FoldTheNames)
{
    const QString off = QStringLiteral("Off");
    // At most two names are written out and the rest are counted: four names give "A, B +2". An
    // empty list gives the fallback text passed in.
    const std::vector<std::pair<QStringList, const char*>> table{
        {{}, "Off"}, {{"A"}, "A"}, {{"A", "B"}, "A, B"}, {{"A", "B", "C"}, "A, B +1"}, {{"A", "B", "C", "D"}, "A, B +2"}};
    for (const auto& [names, folded] : table)
        EXPECT_EQ(ModelSettingsScreenVM::summary(names, off).toStdString(), folded);
}

struct SummaryCase {
    // The last four strings are the expected row texts of the acceleration, memory, advanced and
    // experimental pages.
    const char* name;
    const char* model;
    Edit edit;
    const char* acceleration;
    const char* memory;
    const char* advanced;
    const char* experimental;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class Summaries : public ::testing::TestWithParam<SummaryCase> {};

// The record is set before the edit, so the edit works on top of the values that come from the
// record.
TEST_P(Summaries, FollowTheWorkingValues)
{
    const SummaryCase& c = GetParam();
    ModelSettingsScreenVM vm;
    vm.setModel(modelFromJson(c.model));
    c.edit(vm);
    EXPECT_EQ(vm.summary(ModelSettingsPage::acceleration).toStdString(), c.acceleration);
    EXPECT_EQ(vm.summary(ModelSettingsPage::memory).toStdString(), c.memory);
    EXPECT_EQ(vm.summary(ModelSettingsPage::advanced).toStdString(), c.advanced);
    EXPECT_EQ(vm.summary(ModelSettingsPage::experimental).toStdString(), c.experimental);
    // The profiles page has no features to list; its row text comes from the active profile
    // instead.
    EXPECT_TRUE(vm.enabledFeatures(ModelSettingsPage::profiles).isEmpty());
}

// Supports expert offload and also has an ANE backend and a DSA type, so the memory and
// experimental switches used with it all count.
constexpr const char* kMoe = R"({"id": "m", "moe_expert_offload_supported": true, "ane_prefill_backend": "k2",
                                "config_model_type": "deepseek_v32"})";
// The first engine is incompatible, so a summary that simply took the first entry would name the
// wrong one.
constexpr const char* kGguf = R"({"id": "m", "model_format": "gguf", "external_engines": [
    {"id": "e1", "label": "Engine One", "compatible": false}, {"id": "e2", "label": "Engine Two", "compatible": true}]})";
// The type is written with capitals and a hyphen, so the diffusion check has to normalise it. The
// compatible engine is there to show that it is not named for this record.
constexpr const char* kDiffusion = R"({"id": "m", "config_model_type": "Diffusion-Gemma",
    "external_engines": [{"id": "e1", "label": "Engine One", "compatible": true}]})";

// A switch that is on counts only where the model offers it: for "deepseek-v41" CED Prefill is
// named, while the Qwen and A8 switches are not. A blank offload percent shows as 25%, a typed
// 37.5 as it stands. With an external engine the other three pages say they are not used, and the
// advanced page has five entries: the engine, remote code, the GPU limit, the grammar and the
// parser, hence two names and "+3". The diffusion record leaves out the thinking budget and the
// tool limit, and "abc" watts is shown as typed.
INSTANTIATE_TEST_SUITE_P(
    ModelSettings, Summaries,
    ::testing::Values(
        SummaryCase{"all_off", R"({"id": "m"})", on({}), "Off", "Off", "Off", "Off"},
        SummaryCase{"three_accelerations", R"({"id": "m"})", on({P::mtpEnabled, P::dflashEnabled, P::vlmMtpEnabled}),
                    "Trellin MTP, DFlash +1", "Off", "Off", "Off"},
        SummaryCase{"family_switches_need_the_family", R"({"id": "m", "config_model_type": "deepseek-v41"})",
                    on({P::deepseekV41CedPrefillEnabled, P::qwen4GdnDecodeWideProj, P::a8PrefillEnabled}),
                    "CED Prefill", "Off", "Off", "Off"},
        SummaryCase{"moe_uses_the_loaded_fraction", kMoe,
                    both(on({P::moeExpertOffloadEnabled, P::turboquantKvEnabled, P::qwen35AnePrefillEnabled,
                             P::indexCacheEnabled, P::specprefillEnabled}),
                         texts({{P::moeExpertOffloadResidentPercent, ""}, {P::turboquantKvBits, "3.5"}})),
                    "Off", "MoE Offload 25%, TurboQuant 3.5-bit", "Off", "ANE Prefill, IndexCache +1"},
        SummaryCase{"moe_typed_percent", kMoe,
                    both(on({P::moeExpertOffloadEnabled}), texts({{P::moeExpertOffloadResidentPercent, "37.5"}})),
                    "Off", "MoE Offload 37.5%", "Off", "Off"},
        SummaryCase{"external_engine", kGguf,
                    both(on({P::mtpEnabled, P::trustRemoteCode, P::limitGpuPower, P::guidedGrammarEnabled}),
                         texts({{P::gpuPowerLimitWatts, "60"}, {P::reasoningParser, " qwen3\t"}})),
                    "Not used with external engine", "Not used with external engine",
                    "Engine Two, Trust Remote Code +3", "Not used with external engine"},
        SummaryCase{"diffusion_advanced", kDiffusion,
                    both(on({P::trustRemoteCode, P::thinkingBudgetEnabled, P::limitToolResults, P::limitGpuPower}),
                         texts({{P::gpuPowerLimitWatts, "abc"}})),
                    "Off", "Off", "Trust Remote Code, GPU abc W", "Off"}));

TEST(ModelSettingsSummaries, CountEveryKeywordRowAndShowTheActiveProfile)
{
    ModelSettingsScreenVM vm;
    vm.setModel(modelFromJson(R"({"id": "m"})"));
    // Neither row is filled in, yet both are counted: the summary goes by rows, not by what would
    // be encoded.
    vm.addKwarg(ChatTemplateKwargEntryKind::custom);
    vm.addKwarg(ChatTemplateKwargEntryKind::enableThinking);
    EXPECT_EQ(vm.summary(ModelSettingsPage::advanced), QStringLiteral("2 kwargs"));

    EXPECT_EQ(vm.summary(ModelSettingsPage::profiles), QStringLiteral("No profile"));
    ProfileDTO fast;
    fast.name = QStringLiteral("u-1234");
    fast.displayName = QStringLiteral("Fast");
    // The profile is supplied as a template and the scope is global, so the active name "u-1234"
    // is looked up there and its display name is shown.
    vm.setTemplates({fast});
    vm.setActiveProfileScope(ProfileScope::global);
    vm.setActiveProfileName(QStringLiteral("u-1234"));
    // Unsaved changes must not alter the row's text, so the name is expected without any mark.
    vm.setProfileDirty(true);
    EXPECT_EQ(vm.summary(ModelSettingsPage::profiles), QStringLiteral("Fast"));
}

}
