// The prefill accelerator group's status line, pill and buttons per helper
// state, and its pickers, on view models with no server behind them.
#include "AppView/ViewModels/ModelSettings/PrefillAcceleratorModel.h"
#include "Net/RecordCoder.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

namespace Model = PrefillAcceleratorModel;
using Pill = Model::Pill;

// Feeds helper states to a ModelSettingsScreenVM and checks what the PrefillAcceleratorModel
// functions make of it. The table cases decode a JSON status into a fresh view model, then compare
// the text, pill, buttons and row flags derived from it. The later tests set candidates, the
// chosen id or availability through setters and read the picker options, device descriptions and
// row warnings. Each test builds what it needs, and only the default locale outlives a test.
struct StateCase {
    const char* name;
    const char* status;  // JSON of the status record
    const char* text;    // null: no status row
    Pill pill;
    const char* buttons;  // titles, joined by "|"
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside StateCase. A
// failing case then prints its name instead of the raw bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class HelperState : public ::testing::TestWithParam<StateCase> {
protected:
    // The expected texts use a decimal point, as in "1.5 GB". A fixed default locale keeps text
    // formatted through it from following the machine's settings, where a comma might appear. The
    // default is process-wide and stays set after the test.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// Joining the titles checks their number, order and wording in one comparison. An empty list gives
// an empty string, which is what the cases without buttons expect.
std::string buttonTitles(const QList<Model::Button>& buttons)
{
    QStringList titles;
    for (const Model::Button& button : buttons)
        titles << button.title;
    return titles.join(QLatin1Char('|')).toStdString();
}

TEST_P(HelperState, ShowsItsTextPillAndButtons)
{
    const StateCase& c = GetParam();
    ModelSettingsScreenVM vm;
    // No candidates are set, so the name in the texts can only come from the status record. The
    // case copying_121 has no name there and expects "Copying model files to :" with nothing
    // before the colon.
    vm.setPrefillHelperNodeID(QStringLiteral("node-1"));
    vm.setPrefillHelperStatus(RecordCoder::decode<PrefillHelperStatusDTO>(QByteArray(c.status)));
    const std::optional<QString> text = Model::statusText(vm);
    // Null and empty differ here. For error_without_reason the text is "", so statusText must
    // return a value holding an empty string and the row is still shown. Only a null text expects
    // no value at all.
    if (c.text) {
        // Stops the test before the next line dereferences an optional without a value.
        ASSERT_TRUE(text);
        EXPECT_EQ(text->toStdString(), c.text);
    } else {
        EXPECT_FALSE(text);
    }
    EXPECT_EQ(Model::pill(vm), c.pill);
    EXPECT_EQ(buttonTitles(Model::buttons(vm)), c.buttons);
    // The status row closes the group exactly when it is there.
    const QList<SettingsRowState> rows = Model::rows(vm);
    // The row is looked up even in cases without a text, so rows() must list it with shown set to
    // false and not leave it out.
    EXPECT_EQ(SettingsRowState::find(rows, QString::fromLatin1(Model::statusRow))->shown, c.text != nullptr);
    // With the status row hidden, the layers row becomes the last visible one and has to carry the
    // closing flag.
    EXPECT_EQ(SettingsRowState::find(rows, QString::fromLatin1(Model::layersRow))->isLast, c.text == nullptr);
}

// Sizes use decimal units: 1500000000 bytes read 1.5 GB and 500000 read 500.0 kB. Time left stays
// in seconds at 89, turns to minutes at 90 and rounds up, so 90 s gives 2 min and 121 s gives 3
// min. The prompt time 1.24 is cut to one decimal, 1.2s. For needs_files, the make_room prompt
// changes the first button from "Copy Anyway" to "Delete and Copy". A state the model doesn't
// know, "idle", hides the row and leaves the pill stopped.
INSTANTIATE_TEST_SUITE_P(
    PrefillAccelerator, HelperState,
    ::testing::Values(
        StateCase{"connecting", R"({"state": "connecting", "name": "studio"})", "Connecting to studio...",
                  Pill::starting, "Stop"},
        StateCase{"starting", R"({"state": "starting", "name": "studio", "layers": 12})",
                  "Loading 12 layers on studio...", Pill::starting, "Stop"},
        StateCase{"low_space", R"({"state": "needs_files", "name": "studio", "bytes": 1500000000, "left": 20000000000})",
                  "studio is low on disk space. Copying 1.5 GB of model files leaves only 20.0 GB free.",
                  Pill::starting, "Copy Anyway|Stop"},
        StateCase{"make_room", R"({"state": "needs_files", "name": "studio", "prompt": "make_room", "bytes": 1500000000,
                  "left": 51000000000, "delete": [{"name": "old-a", "bytes": 2000000000}, {"name": "old-b", "bytes": 500000}]})",
                  "studio needs 1.5 GB of model files. To keep 50 GB free, copying first deletes these older model "
                  "copies: old-a (2.0 GB), old-b (500.0 kB). 51.0 GB stays free.",
                  Pill::starting, "Delete and Copy|Stop"},
        StateCase{"copying_seconds", R"({"state": "copying", "name": "studio", "done": 500000000, "bytes": 1500000000,
                  "seconds_left": 89})",
                  "Copying model files to studio: 500.0 MB of 1.5 GB \u00B7 about 89 s left", Pill::starting, "Stop"},
        StateCase{"copying_minutes", R"({"state": "copying", "name": "studio", "done": 0, "bytes": 0, "seconds_left": 90})",
                  "Copying model files to studio: 0 bytes of 0 bytes \u00B7 about 2 min left", Pill::starting, "Stop"},
        StateCase{"copying_121", R"({"state": "copying", "seconds_left": 121})",
                  "Copying model files to : 0 bytes of 0 bytes \u00B7 about 3 min left", Pill::starting, "Stop"},
        StateCase{"files_missing", R"({"state": "files_missing", "name": "studio", "bytes": 3000000000, "held": 20})",
                  "studio needs 3.0 GB of model files for 20 layers. They are copied when this model loads, or copy "
                  "them now.",
                  Pill::stopped, "Copy Files Now"},
        StateCase{"files_ready", R"({"state": "files_ready", "name": "studio", "held": 20})",
                  "Model files for 20 layers are ready on studio. The Prefill Accelerator starts when this model is "
                  "loaded.",
                  Pill::stopped, ""},
        StateCase{"working", R"({"state": "working", "name": "studio", "held": 20,
                  "last_prompt": {"tokens": 4096, "seconds": 1.24}, "out_of_memory": true})",
                  "Ready on studio with 20 layers \u00B7 last prompt 4096 tokens in 1.2s \u00B7 ran out of GPU memory "
                  "for a prompt",
                  Pill::running, "Stop"},
        StateCase{"offline", R"({"state": "offline", "name": "studio", "reason": "timeout"})",
                  "studio is unreachable (timeout). Retrying.", Pill::paused, "Retry|Stop"},
        StateCase{"stopped_reason", R"({"state": "stopped", "reason": "Stopped by the helper"})",
                  "Stopped by the helper.", Pill::paused, "Start Again"},
        StateCase{"stopped", R"({"state": "stopped"})", "Stopped.", Pill::paused, "Start Again"},
        StateCase{"error_without_reason", R"({"state": "error"})", "", Pill::error, "Retry"},
        StateCase{"unloaded", R"({"state": "unloaded"})", "Starts when this model is loaded.", Pill::stopped, ""},
        StateCase{"unknown", R"({"state": "idle"})", nullptr, Pill::stopped, ""}));

// Decodes from JSON so that a test can leave fields out and see how their absence is treated.
PrefillHelperDevice device(const char* json)
{
    return RecordCoder::decode<PrefillHelperDevice>(QByteArray(json));
}

TEST(PrefillAccelerator, DescribesEachCandidate)
{
    // Being offline is reported first, although this record has no version_ok or layers_fit
    // either.
    EXPECT_EQ(Model::describe(device(R"({"node_id": "a", "name": "air", "online": false})")),
              QStringLiteral("air \u00B7 offline"));
    // A missing version_ok counts as not ok, so an online device without it needs an update.
    EXPECT_EQ(Model::describe(device(R"({"node_id": "a", "name": "air", "online": true})")),
              QStringLiteral("air \u00B7 needs an update"));
    // Memory is judged only once the version is fine; zero fitting layers gets its own wording
    // instead of "0 layers fit".
    EXPECT_EQ(Model::describe(device(R"({"node_id": "a", "name": "air", "online": true, "version_ok": true,
                                       "layers_fit": 0})")),
              QStringLiteral("air \u00B7 not enough memory"));
    EXPECT_EQ(Model::describe(device(R"({"node_id": "a", "name": "air", "online": true, "version_ok": true,
                                       "layers_fit": 14})")),
              QStringLiteral("air \u00B7 14 layers fit"));
}

TEST(PrefillAccelerator, PickerKeepsAChosenHelperThatIsGone)
{
    ModelSettingsScreenVM vm;
    // Captures the view model by reference, so each call lists the options for its state at that
    // moment. Every option becomes value=label.
    const auto labels = [&vm] {
        QStringList list;
        for (const SettingsOption& option : Model::macOptions(vm))
            list << option.value + QLatin1Char('=') + option.label;
        return list.join(QLatin1Char('|')).toStdString();
    };
    // The Off choice has an empty value, hence the leading "=" with nothing before it.
    EXPECT_EQ(labels(), "=Off");
    vm.setPrefillHelperCandidates({device(R"({"node_id": "a", "name": "air", "online": false})")});
    vm.setPrefillHelperNodeID(QStringLiteral("gone"));
    // The chosen id matches no candidate, so the picker adds an option for it at the end. With no
    // name known, the id itself is the label.
    EXPECT_EQ(labels(), "=Off|a=air \u00B7 offline|gone=gone");
    // The status record carries a name, which now replaces the id as the label while the option's
    // value stays "gone".
    vm.setPrefillHelperStatus(RecordCoder::decode<PrefillHelperStatusDTO>(QByteArray(R"({"state": "offline", "name": "studio"})")));
    EXPECT_EQ(labels(), "=Off|a=air \u00B7 offline|gone=studio");
}

TEST(PrefillAccelerator, TakeoverWarningWinsOverBattery)
{
    ModelSettingsScreenVM vm;
    // The chosen id equals the candidate's node_id below, which ties the warning to that device.
    vm.setPrefillHelperNodeID(QStringLiteral("a"));
    vm.setPrefillHelperCandidates({device(R"({"node_id": "a", "name": "air", "online": true, "on_battery": true})")});
    EXPECT_EQ(Model::rows(vm).first().warning,
              QStringLiteral("air is on battery power. Prefill drains its battery quickly."));
    // The device is still on battery and now lends itself as well, so both warnings apply. The row
    // holds a single warning text, and the lending one has to win.
    vm.setPrefillHelperCandidates({device(R"({"node_id": "a", "name": "air", "online": true, "on_battery": true,
                                            "lending": {"model": "big"}})")});
    EXPECT_EQ(Model::rows(vm).first().warning,
              QStringLiteral("air is helping another computer with big. Using it here stops that."));
}

TEST(PrefillAccelerator, WithoutHelperServiceShowsTheClusterHint)
{
    ModelSettingsScreenVM vm;
    vm.setPrefillHelperAvailable(false);
    // The rows are read by position below, so this test also depends on their order.
    const QList<SettingsRowState> rows = Model::rows(vm);
    // The first row stays visible in the group with the hint below it, so it must not be marked as
    // the last.
    EXPECT_FALSE(rows[0].isLast);
    EXPECT_TRUE(rows[1].shown && rows[1].isLast);
    // The other two rows remain in the list but hidden, which keeps the indexes valid.
    EXPECT_FALSE(rows[2].shown || rows[3].shown);
}

}
