// What the external engine row shows for an engine list and the chosen engine,
// and the GPU power notes, on view models with no server behind them.
#include "AppView/ScreenRender.h"
#include "AppView/Screens/Benchmarks/GPUPowerBenchNotice.h"
#include "AppView/Screens/Common/GPUPowerGuideButton.h"
#include "AppView/ViewModels/Common/GPUPowerGuideTable.h"
#include "AppView/ViewModels/ModelSettings/ExternalEngineRowModel.h"
#include "ModelSettingsTestSupport.h"
#include "Theme/Components/ListGroup.h"

#include <gtest/gtest.h>

namespace {

namespace Model = ExternalEngineRowModel;

// One engine list with a chosen engine, and what the row model must answer for it. An empty chosen
// means no explicit engine, and an empty picker means that no engine can be offered.
struct EngineCase {
    const char* name;
    const char* model;
    const char* chosen;
    bool on;
    bool enabled;
    const char* draft;  // "" for no download button
    const char* sublabel;
    const char* picker;  // picker values, space separated
};

void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }

class EngineRow : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineRow, ShowsTheSwitchDraftAndLine)
{
    const EngineCase& c = GetParam();
    ModelSettingsScreenVM vm;
    vm.setModel(modelFromJson(c.model));
    vm.setExternalEngine(QString::fromUtf8(c.chosen));
    // Dereferenced without a check, so the record of each case must carry external_engines.
    const QList<ExternalEngineOption> engines = *vm.model()->externalEngines;
    EXPECT_EQ(Model::switchOn(vm), c.on);
    EXPECT_EQ(Model::switchEnabled(vm, engines), c.enabled);
    EXPECT_EQ(Model::draftRepo(vm, engines).value_or(QString()).toStdString(), c.draft);
    // Without a message in the third argument the line comes from the engines and the choice. The
    // last check of this test passes "offline" and expects exactly that, so a message takes
    // precedence in each case of the table.
    EXPECT_EQ(Model::sublabel(vm, engines, std::nullopt).toStdString(), c.sublabel);
    QStringList values;
    // Only the values are joined, in the order offered; the labels are not compared.
    for (const SettingsOption& option : Model::pickerOptions(vm, engines))
        values << option.value;
    EXPECT_EQ(values.join(QLatin1Char(' ')).toStdString(), c.picker);
    EXPECT_EQ(Model::sublabel(vm, engines, QStringLiteral("offline")), QStringLiteral("offline"));
}

const char* const defaultLine =
    "Serve this model with another inference engine in its own process instead of Vorn's own engines.";

// The picker lists compatible engines only, so stale_choice offers just "b", and the switch stays
// on although "gone" is not in the list. A draft is offered from an incompatible engine, as for
// "a" there, but not once "a" is compatible and chosen. For GGUF the switch is on and locked in
// both cases; the reason of an incompatible engine replaces the usual GGUF line when none can be
// used.
INSTANTIATE_TEST_SUITE_P(
    EnginePages, EngineRow,
    ::testing::Values(
        EngineCase{"all_incompatible", R"({"id": "m", "external_engines": [
                   {"id": "a", "label": "A", "compatible": false, "reason": "Too new", "draft_repo": "org/draft"},
                   {"id": "b", "label": "B", "compatible": false}]})",
                   "", false, false, "org/draft", "Too new", ""},
        EngineCase{"compatible_effective_has_no_draft", R"({"id": "m", "external_engines": [
                   {"id": "a", "label": "A", "compatible": true, "draft_repo": "org/draft"}]})",
                   "a", true, true, "", defaultLine, "a"},
        EngineCase{"stale_choice", R"({"id": "m", "external_engines": [
                   {"id": "a", "label": "A", "compatible": false, "draft_repo": "org/draft"},
                   {"id": "b", "label": "B", "compatible": true}]})",
                   "gone", true, true, "org/draft", defaultLine, "b"},
        EngineCase{"gguf_all_incompatible", R"({"id": "m", "model_format": "gguf", "external_engines": [
                   {"id": "a", "label": "A", "compatible": false, "reason": "Needs a draft", "draft_repo": "org/d"},
                   {"id": "b", "label": "B", "compatible": false}]})",
                   "", true, false, "org/d", "Needs a draft", ""},
        EngineCase{"gguf_default", R"({"id": "m", "model_format": "gguf", "external_engines": [
                   {"id": "a", "label": "A", "compatible": true}]})",
                   "", true, false, "", "GGUF models run on an external engine only.", "a"}));

// The first engine is skipped because it is not compatible, and "b" wins over "c" by its place in
// the list. Switching off gives an empty id, which stands for no engine.
TEST(EnginePages, SwitchingOnPicksTheFirstUsableEngine)
{
    const QList<ExternalEngineOption> engines{{QStringLiteral("a"), QStringLiteral("A"), false, {}, {}},
                                              {QStringLiteral("b"), QStringLiteral("B"), true, {}, {}},
                                              {QStringLiteral("c"), QStringLiteral("C"), true, {}, {}}};
    EXPECT_EQ(Model::engineForSwitch(true, engines), QStringLiteral("b"));
    EXPECT_EQ(Model::engineForSwitch(false, engines), QString());
}

TEST(GPUPowerGuide, BenchNoticeOnlyForAModelWithALimit)
{
    EXPECT_FALSE(GPUPowerGuideTable::benchNotice(std::nullopt));
    EXPECT_FALSE(GPUPowerGuideTable::benchNotice(modelFromJson(R"({"id": "m"})")));
    // A stored limit of 0 counts as no limit, the same as a record without settings or no record
    // at all.
    EXPECT_FALSE(GPUPowerGuideTable::benchNotice(modelFromJson(R"({"id": "m", "settings": {"gpu_power_limit_w": 0}})")));
    EXPECT_EQ(GPUPowerGuideTable::benchNotice(modelFromJson(R"({"id": "m", "settings": {"gpu_power_limit_w": 45}})")),
              QStringLiteral("This model's 45 W GPU power limit does not apply to benchmarks."));
    EXPECT_EQ(GPUPowerGuideTable::lines().size(), 7);
    EXPECT_TRUE(GPUPowerGuideTable::unsupportedNote(modelFromJson(R"({"id": "m", "gpu_power_limit_supported": false})")));
    EXPECT_FALSE(GPUPowerGuideTable::unsupportedNote(modelFromJson(R"({"id": "m", "gpu_power_limit_supported": true})")));
}

TEST(GPUPowerGuide, TheBenchNoticeFollowsTheModelPickedOnABenchmarkScreen)
{
    const QList<ModelDTO> models{modelFromJson(R"({"id": "plain"})"),
                                 modelFromJson(R"({"id": "capped", "settings": {"gpu_power_limit_w": 40}})")};
    // The notice is built with no model and handed to the group, then looked up as the group's
    // child, so it is the group that owns it.
    ListGroup group({new GPUPowerBenchNotice(std::nullopt)});
    auto* notice = group.findChild<GPUPowerBenchNotice*>();
    group.resize(520, 60);
    group.show();
    // The order of the cases matters, since one notice goes through them all. "capped" comes
    // first, so "plain" has to clear a text that is already there. An empty id and one that is not
    // in the list must clear it as well.
    const struct {
        const char* picked;
        QString shown;
    } cases[] = {
        {"capped", QStringLiteral("This model's 40 W GPU power limit does not apply to benchmarks.")},
        {"plain", QString()},
        {"", QString()},
        {"gone", QString()},
    };
    for (const auto& c : cases) {
        notice->setModel(models, QString::fromLatin1(c.picked));
        EXPECT_EQ(notice->text(), c.shown) << c.picked;
        // Asked relative to the group, so the answer depends on the notice's own hidden state and
        // not on whether the window is on screen.
        EXPECT_EQ(notice->isVisibleTo(&group), !c.shown.isEmpty()) << "no room is kept without a note";
    }
    // The last case left the notice empty, so the model with a limit is picked again to have
    // something to draw.
    notice->setModel(models, QStringLiteral("capped"));
    // The height comes from the group's size hint after the text is back, so the picture has room
    // for the notice.
    renderScreen(group, QSize(520, group.sizeHint().height()), QStringLiteral("gpu-power-bench-notice"));
}

// The same button opens and closes the popover. Its note comes from a callback, here a fixed text
// in place of one taken from a model.
TEST(GPUPowerGuide, ASecondPressClosesThePopover)
{
    GPUPowerGuideButton button([] { return std::optional<QString>(QStringLiteral("Not on this computer.")); });
    button.show();
    button.click();
    EXPECT_TRUE(button.isShown());
    // The popover is dereferenced on the next line, so the test must stop here if the press made
    // none.
    ASSERT_TRUE(button.popover());
    EXPECT_TRUE(button.popover()->isVisible());
    button.click();
    EXPECT_FALSE(button.isShown());
}

}
