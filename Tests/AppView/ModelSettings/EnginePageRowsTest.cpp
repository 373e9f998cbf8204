// Which rows the acceleration, memory saving and experimental pages give a
// model, which are locked and which one closes its group, as tables.
#include "AppView/ViewModels/ModelSettings/AccelerationSectionRows.h"
#include "AppView/ViewModels/ModelSettings/ExperimentalSectionRows.h"
#include "AppView/ViewModels/ModelSettings/MemorySavingRows.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "ModelSettingsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using P = ModelSettingsProperty;
using Edit = std::function<void(ModelSettingsScreenVM&)>;

// Builds an edit that turns each listed property on through setValue, in list order. The list is
// copied into a vector the lambda owns, because the array behind an initializer_list ends with the
// expression that made it, while the edit only runs later, inside check().
Edit on(std::initializer_list<P> switches)
{
    return [switches = std::vector<P>(switches)](ModelSettingsScreenVM& vm) {
        for (P property : switches)
            vm.setValue(property, true);
    };
}

// One line of a table, shared by the three pages. The id lists are compared as whole strings, so a
// case must name its rows in display order with single spaces between them; an empty string means
// that no row qualifies.
struct MatrixCase {
    const char* name;
    const char* model;   // JSON of the record, or null for none
    // Applied after the record is set. An empty edit, written {}, leaves the record's state as it
    // is.
    Edit edit;
    const char* shown;     // ids of the rows shown, in order
    const char* disabled;  // ids of the shown rows whose control is locked
    // When this is null, the sublabel below is never read and may be null too.
    const char* sublabelOf;  // a row whose sublabel is checked, or null
    const char* sublabel;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MatrixCase. A failing case is then reported by its name and not as a dump of the struct's bytes.
void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }

// Rows reduced to three space-joined id lists. The last field is a list as well, so two rows that
// both claim to close the group give two ids and fail the comparison instead of hiding one
// another.
struct Seen {
    std::string shown;
    std::string disabled;
    std::string last;
};

// A hidden row is dropped before its other flags are read, so a hidden row that is locked or
// marked last shows up in none of the lists.
Seen seen(const QList<SettingsRowState>& rows)
{
    QStringList shown, disabled, last;
    for (const SettingsRowState& row : rows) {
        if (!row.shown)
            continue;
        shown << row.id;
        if (!row.enabled)
            disabled << row.id;
        if (row.isLast)
            last << row.id;
    }
    return {shown.join(QLatin1Char(' ')).toStdString(), disabled.join(QLatin1Char(' ')).toStdString(),
            last.join(QLatin1Char(' ')).toStdString()};
}

// Runs one case against the page whose row function is passed in. The order matters: the record
// goes in first, the edit changes the state on top of it, and only then are the rows computed,
// once, so that all checks look at the same result.
void check(const MatrixCase& c, const std::function<QList<SettingsRowState>(const ModelSettingsScreenVM&)>& rowsOf)
{
    ModelSettingsScreenVM vm;
    // Without a record the view model stays as constructed, which is what the no_record cases
    // test.
    if (c.model)
        vm.setModel(modelFromJson(c.model));
    if (c.edit)
        c.edit(vm);
    const QList<SettingsRowState> rows = rowsOf(vm);
    const Seen result = seen(rows);
    EXPECT_EQ(result.shown, c.shown);
    EXPECT_EQ(result.disabled, c.disabled);
    // Exactly the last shown row closes the group.
    const std::string shown = c.shown;
    // The expected closing row is the text after the last space: for "mtp dflash vlmMtp" the space
    // is at 10, so the id starts at 11 and is "vlmMtp". A single id such as "turboquant" has no
    // space and is taken whole from 0.
    EXPECT_EQ(result.last, shown.substr(shown.find_last_of(' ') == std::string::npos ? 0 : shown.find_last_of(' ') + 1));
    if (c.sublabelOf) {
        const SettingsRowState* row = SettingsRowState::find(rows, QString::fromLatin1(c.sublabelOf));
        // The row is dereferenced below, so a wrong id in the table has to end the check here.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->sublabel.value_or(QString()).toStdString(), c.sublabel);
        // A locked row must give its reason in the tooltip too, word for word. The tooltip of a
        // usable row is not checked.
        if (!row->enabled) {
            EXPECT_EQ(row->toolTip.toStdString(), c.sublabel);
        }
    }
}

// Each page has a fixture class of its own, because a table is bound to its tests by suite name;
// sharing one class would run every table against every page's rows.
class Acceleration : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(Acceleration, ShowsTheRowsOfTheModel)
{
    check(GetParam(), [](const ModelSettingsScreenVM& vm) { return AccelerationSectionRows::rows(vm); });
}

// The cases pin down when a switch that is already on gets locked. An incompatible MTP that is on
// stays usable, so it can be switched off, and it locks dflash and vlmMtp. An incompatible DFlash
// that is on is locked itself, yet its child rows stay. Child rows follow their switch directly:
// turning on dflashDraftQuantEnabled puts dflashWeightBits and dflashGroupSize between
// dflashDraftQuant and dflashVerifyMode.
INSTANTIATE_TEST_SUITE_P(
    EnginePages, Acceleration,
    ::testing::Values(
        MatrixCase{"no_record", nullptr, {}, "mtp dflash vlmMtp", "", "mtp",
                   "Drafts several tokens per step with the model's built-in MTP head. Up to ~1.5x faster decoding "
                   "for supported models."},
        MatrixCase{"incompatible_mtp_off_with_pellix", R"({"id": "m", "mtp_compatible": false,
                   "mtp_compatibility_reason": "Needs the Pellix side-car"})", {}, "mtp pellixImport dflash vlmMtp",
                   "mtp", "mtp", "Needs the Pellix side-car"},
        MatrixCase{"incompatible_mtp_already_on_stays_usable", R"({"id": "m", "mtp_compatible": false,
                   "mtp_compatibility_reason": "No head"})", on({P::mtpEnabled}), "mtp mtpDepth dflash vlmMtp", "dflash vlmMtp",
                   nullptr, nullptr},
        MatrixCase{"dflash_blocks_mtp_and_vlm", R"({"id": "m"})", on({P::dflashEnabled}),
                   "mtp dflash dflashDraft dflashDraftQuant dflashVerifyMode dflashWindowSize dflashBlockSize vlmMtp",
                   "mtp vlmMtp", "vlmMtp", "Disable DFlash before enabling VLM MTP."},
        MatrixCase{"dflash_quant_rows", R"({"id": "m"})", on({P::dflashEnabled, P::dflashDraftQuantEnabled}),
                   "mtp dflash dflashDraft dflashDraftQuant dflashWeightBits dflashGroupSize dflashVerifyMode "
                   "dflashWindowSize dflashBlockSize vlmMtp",
                   "mtp vlmMtp", nullptr, nullptr},
        MatrixCase{"incompatible_dflash_on_keeps_children", R"({"id": "m", "dflash_compatible": false,
                   "dflash_compatibility_reason": "No drafter"})", on({P::dflashEnabled}),
                   "mtp dflash dflashDraft dflashDraftQuant dflashVerifyMode dflashWindowSize dflashBlockSize vlmMtp",
                   "mtp dflash vlmMtp", "dflash", "No drafter"},
        MatrixCase{"vlm_rows_then_deepseek_family", R"({"id": "m", "config_model_type": "DeepSeek-V41"})",
                   on({P::vlmMtpEnabled}), "mtp dflash vlmMtp vlmMtpDraft vlmMtpBlockSize cedPrefill",
                   "mtp dflash", nullptr, nullptr},
        MatrixCase{"qwen4_family_a8_on", R"({"id": "m", "config_model_type": "qwen4_exp", "a8_prefill_supported": true})",
                   on({P::a8PrefillEnabled}), "mtp dflash vlmMtp qwen4WideDecode a8Prefill a8MinTokens", "", nullptr,
                   nullptr},
        MatrixCase{"ane_prefill_locks_a8", R"({"id": "m", "config_model_type": "qwen3_5_moe", "a8_prefill_supported": true})",
                   on({P::qwen35AnePrefillEnabled}), "mtp dflash vlmMtp a8Prefill", "a8Prefill", "a8Prefill",
                   "Disable Qwen ANE Prefill before enabling INT8 activation prefill."}));

class MemorySaving : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(MemorySaving, ShowsTheRowsOfTheModel)
{
    check(GetParam(), [](const ModelSettingsScreenVM& vm) { return MemorySavingRows::rows(vm); });
}

// Here turboquant is shown in each case and closes the group. Being on does not protect it: with
// VLM MTP on it is locked even though the edit has switched it on as well.
INSTANTIATE_TEST_SUITE_P(
    EnginePages, MemorySaving,
    ::testing::Values(
        MatrixCase{"plain_only_turboquant", R"({"id": "m", "config_model_type": "llama"})", {}, "turboquant", "",
                   "turboquant", "Quantize the KV cache during prefill. Saves memory at a small quality cost."},
        MatrixCase{"forced_ssd_offload", R"({"id": "m", "config_model_type": "qwen4_exp"})",
                   [](ModelSettingsScreenVM& vm) {
                       // These two flags are set on the view model, not through the record.
                       // Together they show ssdOffload and lock it, with the reason as its
                       // sublabel.
                       vm.setQwen4PleSsdOffloadSupported(true);
                       vm.setQwen4PleSsdOffloadForced(true);
                   },
                   "ssdOffload turboquant", "ssdOffload", "ssdOffload",
                   "Required because resident loading exceeds the configured model-memory limit."},
        MatrixCase{"dflash_blocks_moe_offload", R"({"id": "m", "moe_expert_offload_supported": true})",
                   on({P::dflashEnabled}), "moeOffload turboquant", "moeOffload", "moeOffload",
                   "Disable DFlash before enabling MoE Expert Offload."},
        MatrixCase{"moe_on_stays_usable_resident_bad", R"({"id": "m", "moe_expert_offload_supported": true})",
                   [](ModelSettingsScreenVM& vm) {
                       // DFlash alone would lock moeOffload, as the case above shows. With the
                       // offload on as well, the row stays usable and moeResident appears under
                       // it.
                       vm.setDflashEnabled(true);
                       vm.setMoeExpertOffloadEnabled(true);
                       // Just over the upper bound of 95, so the row's sublabel becomes the range
                       // message. The bad value does not lock the row.
                       vm.setMoeExpertOffloadResidentPercent(QStringLiteral("95.5"));
                   },
                   "moeOffload moeResident turboquant", "", "moeResident", "Enter a number from 5 to 95."},
        MatrixCase{"vlm_mtp_locks_turboquant", R"({"id": "m"})", on({P::vlmMtpEnabled, P::turboquantKvEnabled}),
                   "turboquant", "turboquant", "turboquant", "Disable VLM MTP before enabling this feature."}));

class Experimental : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(Experimental, ShowsTheRowsOfTheModel)
{
    check(GetParam(), [](const ModelSettingsScreenVM& vm) { return ExperimentalSectionRows::rows(vm); });
}

// The specprefill row is expected in each case, alone when there is no record. The backend and the
// model type decide together: "qwen" with type "llama" gives only the tuner, while "qwen" with
// "qwen3_5_moe" also gives qwenAne. The a8 case mirrors ane_prefill_locks_a8 above: whichever of
// the two prefill kinds is on locks the other's row.
INSTANTIATE_TEST_SUITE_P(
    EnginePages, Experimental,
    ::testing::Values(
        MatrixCase{"no_record_only_specprefill", nullptr, {}, "specprefill", "", "specprefill",
                   "Attention-based sparse prefill for MoE/hybrid models."},
        MatrixCase{"k2_on", R"({"id": "m", "ane_prefill_backend": "k2"})", on({P::qwen35AnePrefillEnabled}),
                   "k2Ane k2Sequence k2Dense k2Shared tuner specprefill", "", nullptr, nullptr},
        MatrixCase{"qwen_backend_not_a8_type", R"({"id": "m", "ane_prefill_backend": "qwen", "config_model_type": "llama"})",
                   {}, "tuner specprefill", "", nullptr, nullptr},
        MatrixCase{"qwen_on_cpu_on_gdn_off", R"({"id": "m", "ane_prefill_backend": "qwen",
                   "config_model_type": "qwen3_5_moe"})",
                   [](ModelSettingsScreenVM& vm) {
                       // The ANE and CPU switches open their groups of rows, so this case covers
                       // the longest list. With GDN off its own row is still shown, after the CPU
                       // rows.
                       vm.setQwen35AnePrefillEnabled(true);
                       vm.setQwen35AnePrefillCpuEnabled(true);
                       vm.setQwen35AnePrefillGdn(false);
                   },
                   "qwenAne tuner qwenSequence tailPadding mlpFraction mlpLayers dualAne cpuShare cpuFraction cpuThreads "
                   "cpuDownFraction cpuGdnFraction cpuScheduler gdn specprefill",
                   "", nullptr, nullptr},
        MatrixCase{"a8_locks_qwen_ane", R"({"id": "m", "ane_prefill_backend": "qwen", "config_model_type": "qwen3_5_moe"})",
                   on({P::a8PrefillEnabled}), "qwenAne tuner specprefill", "qwenAne", "qwenAne",
                   "Disable Qwen INT8 Activation Prefill before enabling ANE prefill."},
        MatrixCase{"dsa_specprefill_on", R"({"id": "m", "config_model_type": "glm_moe_dsa"})",
                   on({P::specprefillEnabled}),
                   "indexCache specprefill specprefillDraft specprefillKeep specprefillThreshold", "", nullptr, nullptr},
        MatrixCase{"loopcd_on", R"({"id": "m", "config_model_type": "inkling2_loop"})", on({P::loopcdEnabled}),
                   "loopcd loopcdSkipThinking specprefill", "", nullptr, nullptr},
        MatrixCase{"vlm_mtp_locks_specprefill", R"({"id": "m"})", on({P::vlmMtpEnabled}), "specprefill", "specprefill",
                   "specprefill", "Disable VLM MTP before enabling this feature."}));

}
