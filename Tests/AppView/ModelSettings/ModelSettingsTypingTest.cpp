// A user typing in a model's settings, as they do: type, pause past the
// autosave delay, type again, leave; each case reads what the development
// server stored in the end.
#include "ModelSettingsScreenFixture.h"

#include "AppView/Screens/ModelSettings/AdvancedPage.h"
#include "AppView/Screens/ModelSettings/BasicSection.h"
#include "AppView/Screens/ModelSettings/ChatTemplateKwargsEditor.h"
#include "AppView/Screens/ModelSettings/EntryEditor.h"
#include "AppView/Screens/ModelSettings/GenerationSection.h"
#include "AppView/Screens/ModelSettings/GrammarEditor.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "AppView/ViewModels/ModelSettings/AdvancedPageRows.h"
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"
#include "Shared/PendingWrites.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/FocusKeeper.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using Fixture = ModelSettingsServer;
using Page = ModelSettingsPage;
using namespace std::chrono_literals;

// Acts on the screen through focus changes and key events instead of setting texts, so the fields'
// own edit and focus-out handling runs. It keeps a reference to the rig, which has to outlive it.
class Typing {
public:
    explicit Typing(ModelSettingsScreenFixture& rig) : rig(rig) {}

    // Qt gives the keyboard focus to widgets of the active window, so the screen is made active at
    // once; otherwise the focus check in enter() could fail.
    std::unique_ptr<ModelSettingsScreen> open(const QString& modelID)
    {
        auto screen = rig.open(modelID);
        screen->activateWindow();
        QApplication::setActiveWindow(screen.get());
        return screen;
    }

    // The plain model's advanced page, over the settings stored first.
    std::unique_ptr<ModelSettingsScreen> openAdvanced(const QByteArray& stored)
    {
        // Settings and page are set before the screen opens, so its first load already shows them.
        // storeSettings also clears the request log, so the first PUT a test sees is the screen's.
        rig.fixture.storeSettings(ModelSettingsServer::plain, stored);
        rig.services->setModelDetailPage(ModelSettingsPage::advanced);
        return open(ModelSettingsServer::plain);
    }

    // Entering one field also takes the focus from the field before it, and the tests use this as
    // their way of leaving a field. A failed assertion here ends this helper but not the calling
    // test.
    static void enter(TextInput* input)
    {
        input->field()->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(input->field()->hasFocus());
        // The caret goes to the end with nothing selected, so the next keys append to the text
        // instead of replacing it.
        input->field()->end(false);
    }

    static void type(TextInput* input, const QString& text) { QTest::keyClicks(input->field(), text); }

    // Selecting all and pressing Backspace empties the field in a single user edit, with no
    // half-deleted values in between.
    static void clear(TextInput* input)
    {
        input->field()->selectAll();
        QTest::keyClick(input->field(), Qt::Key_Backspace);
    }

    // A key that isn't stored gives an undefined value, which is not equal to a stored null.
    QJsonValue stored(const QString& modelID, const char* key)
    {
        return rig.fixture.storedSettings(modelID).value(QLatin1String(key));
    }

    // Polls, because a save reaches the server some time after the edit. False means the value did
    // not turn up while waiting.
    bool storedBecomes(const QString& modelID, const char* key, const QJsonValue& value)
    {
        return waitUntil([&] { return stored(modelID, key) == value; });
    }

    ModelSettingsScreenFixture& rig;
};

class ModelSettingsTypingTest : public testing::Test {
protected:
    // Declared before `typing`, which refers to it: it is built first and destroyed last.
    ModelSettingsScreenFixture rig;
    Typing typing{rig};
};

// The id names a row of the section, which is separate from the key the server stores the value
// under; PauseCase carries both.
TextInput* generationInput(ModelSettingsScreen& screen, const char* id)
{
    return screen.topPage()->generationSection()->input(QLatin1String(id));
}

// A real number reloads in its own form (1 comes back as 1.0) while the user is still in the field.
struct PauseCase {
    const char* name;
    const char* row;
    const char* key;
    ModelSettingsProperty property;
    // The texts typed before and after the pause read as one number: "1" then "5" has to end as
    // 15.
    QString first;
    // What the view model holds after the reload, while the field itself still shows `first`.
    QString reloaded;
    QString second;
    double stored;
};

// GoogleTest finds this by its name and argument type, and then prints the case name instead of
// the struct's bytes.
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

// The shared fixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class TypingAcrossAPause : public ModelSettingsTypingTest, public testing::WithParamInterface<PauseCase> {};

TEST_P(TypingAcrossAPause, StoresWhatWasTyped)
{
    const PauseCase& c = GetParam();
    auto screen = typing.open(Fixture::plain);
    ModelSettingsScreenVM& vm = screen->viewModel();
    TextInput* field = generationInput(*screen, c.row);
    typing.enter(field);
    typing.type(field, c.first);
    // The autosave runs and its reload brings the value back in the server's form.
    ASSERT_TRUE(waitUntil([&] { return std::get<QString>(vm.value(c.property)) == c.reloaded; }));
    EXPECT_EQ(field->text(), c.first);  // not rewritten under the cursor
    typing.type(field, c.second);
    // Moving to another field takes the focus away, after which the value may be saved and
    // reformatted freely.
    typing.enter(generationInput(*screen, GenerationSectionRows::maxTokens));
    EXPECT_TRUE(typing.storedBecomes(Fixture::plain, c.key, c.stored)) << typing.stored(Fixture::plain, c.key).toDouble();
    ASSERT_TRUE(waitUntil([&] { return !vm.profileDirty() && !vm.isAutoSavePending(); }));
    // Time for a late save or reload to arrive; the stored value has to be the same afterwards.
    spin(300);
    EXPECT_EQ(typing.stored(Fixture::plain, c.key).toDouble(), c.stored);
}

// The case names become part of the test names, where GoogleTest accepts letters, digits and
// underscores, hence min_p. The min_p case joins "0" and ".5" to 0.5, where a rewritten field
// would give the unreadable "0.0.5".
INSTANTIATE_TEST_SUITE_P(
    ModelSettings, TypingAcrossAPause,
    testing::Values(PauseCase{"temperature", GenerationSectionRows::temperature, "temperature",
                              ModelSettingsProperty::temperature, "1", "1.0", "5", 15.0},
                    PauseCase{"min_p", GenerationSectionRows::minP, "min_p", ModelSettingsProperty::minP, "0", "0.0",
                              ".5", 0.5},
                    PauseCase{"presence_penalty", GenerationSectionRows::presencePenalty, "presence_penalty",
                              ModelSettingsProperty::presencePenalty, "1", "1.0", ".5", 1.5}),
    [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// Leaving before the autosave delay has passed.
struct LeaveCase {
    const char* name;
    // Takes the owning pointer by reference, so a case can destroy the screen and the test can see
    // afterwards whether it still exists.
    std::function<void(Typing&, std::unique_ptr<ModelSettingsScreen>&)> leave;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingAtOnce : public ModelSettingsTypingTest, public testing::WithParamInterface<LeaveCase> {};

// Each case leaves in its own way while the edit still waits for the autosave timer, and the value
// has to reach the server all the same.
TEST_P(LeavingAtOnce, SendsThePendingEdit)
{
    auto screen = typing.open(Fixture::plain);
    TextInput* field = generationInput(*screen, GenerationSectionRows::maxTokens);
    typing.enter(field);
    typing.type(field, QStringLiteral("4096"));
    // Shows that the timer has not saved yet; without this the test could pass on an ordinary
    // autosave.
    ASSERT_TRUE(screen->viewModel().isAutoSavePending());
    GetParam().leave(typing, screen);
    if (screen) {  // still shown somewhere: the edit went out at once, not when the timer ran out
        EXPECT_FALSE(screen->viewModel().isAutoSavePending());
    }
    // Polled also when the screen is already destroyed, so the request has to outlive the screen
    // that started it.
    EXPECT_TRUE(typing.storedBecomes(Fixture::plain, "max_tokens", 4096));
}

INSTANTIATE_TEST_SUITE_P(
    ModelSettings, LeavingAtOnce,
    testing::Values(
        LeaveCase{"screen_closes", [](Typing&, std::unique_ptr<ModelSettingsScreen>& screen) { screen.reset(); }},
        LeaveCase{"page_changes",
                  [](Typing& typing, auto&) { typing.rig.services->setModelDetailPage(ModelSettingsPage::advanced); }},
        LeaveCase{"window_hides", [](Typing&, std::unique_ptr<ModelSettingsScreen>& screen) { screen->hide(); }},
        LeaveCase{"application_quits",
                  [](Typing&, auto&) {
                      // The save is asked for first, so that settle() has the pending write to
                      // wait for.
                      PendingWrites::instance().requestSave();
                      EXPECT_TRUE(runTask(PendingWrites::instance().settle(3s)));
                  }}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// Alias and TTL are saved when the focus leaves the field, unlike the sampling fields, which save
// after a pause in typing.
TEST_F(ModelSettingsTypingTest, TextOptionsSaveWhenTheFieldIsLeft)
{
    rig.fixture.storeSettings(Fixture::plain, R"({"ttl_seconds": 300})");
    auto screen = typing.open(Fixture::plain);
    BasicSection* basic = screen->topPage()->basicSection();
    typing.enter(basic->aliasInput());
    typing.type(basic->aliasInput(), QStringLiteral("my-alias"));
    // A second with the focus still in the field, so that a save run by a timer would show up in
    // the next check.
    spin(1000);
    EXPECT_EQ(typing.stored(Fixture::plain, "model_alias"), QJsonValue(QJsonValue::Undefined));  // typing alone saves nothing
    typing.enter(basic->ttlInput());
    EXPECT_TRUE(typing.storedBecomes(Fixture::plain, "model_alias", QStringLiteral("my-alias")));

    // An emptied TTL is sent as no time-out (0), which shows as the empty field again.
    typing.clear(basic->ttlInput());
    // Leaving the TTL field is what sends its emptied value.
    typing.enter(basic->aliasInput());
    EXPECT_TRUE(typing.storedBecomes(Fixture::plain, "ttl_seconds", 0));
    // The exact body shows that the changed key travels alone, without the alias saved just
    // before.
    EXPECT_EQ(rig.fixture.settingsPutTexts(Fixture::plain).last(), QByteArray(R"({"ttl_seconds":0})"));
    // A new screen loads from the server, so the texts checked below come from the stored settings
    // and not from what was typed.
    screen.reset();
    auto again = typing.open(Fixture::plain);
    EXPECT_EQ(again->topPage()->basicSection()->ttlInput()->text(), QString());
    EXPECT_EQ(again->topPage()->basicSection()->aliasInput()->text(), QStringLiteral("my-alias"));

    // Leaving a field whose text is as last saved sends nothing.
    rig.fixture.server.clearRequests();
    // Fetched from the new screen, since `basic` pointed into the one destroyed above.
    BasicSection* shown = again->topPage()->basicSection();
    typing.enter(shown->aliasInput());
    typing.enter(shown->ttlInput());
    // An unwanted PUT would need a moment to arrive, so the empty log is checked after a wait.
    spin(300);
    EXPECT_TRUE(rig.fixture.settingsPuts(Fixture::plain).isEmpty());
}

// Emptying a field must remove the stored value. The null has to be sent, because a key left out
// of a PUT keeps its stored value, as the alias does when the TTL is sent alone.
TEST_F(ModelSettingsTypingTest, AnEmptiedSamplingFieldIsSentAsNull)
{
    rig.fixture.storeSettings(Fixture::plain, R"({"temperature": 0.7, "top_k": 40})");
    auto screen = typing.open(Fixture::plain);
    TextInput* field = generationInput(*screen, GenerationSectionRows::temperature);
    typing.enter(field);
    typing.clear(field);
    typing.enter(generationInput(*screen, GenerationSectionRows::topK));
    ASSERT_TRUE(waitUntil([&] { return !rig.fixture.settingsPutTexts(Fixture::plain).isEmpty(); }));
    EXPECT_TRUE(rig.fixture.settingsPutTexts(Fixture::plain).first().contains(R"("temperature":null)"));
    EXPECT_TRUE(waitUntil([&] { return !rig.fixture.storedSettings(Fixture::plain).contains("temperature"); }));
    // The neighbouring value, which was focused but not edited, has to survive the save.
    EXPECT_EQ(typing.stored(Fixture::plain, "top_k"), 40);
}

// Goes through both ways a message disappears: the text returns to its saved value, or the page
// changes while the text is still wrong.
TEST_F(ModelSettingsTypingTest, AFieldMessageGoesWhenTheValueIsValidOrThePageChanges)
{
    auto screen = typing.open(Fixture::plain);
    ModelSettingsScreenVM& vm = screen->viewModel();
    TextInput* topP = generationInput(*screen, GenerationSectionRows::topP);
    const QString message = QStringLiteral("Top P must be a number.");
    typing.enter(topP);
    typing.type(topP, QStringLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return vm.lastError() == message; }));
    typing.clear(topP);  // back to the saved (empty) value: nothing to save, nothing wrong
    // Checked without waiting: the message has to go with the edit itself, not with a later timer.
    EXPECT_EQ(vm.lastError(), std::nullopt);
    EXPECT_EQ(screen->footerError(), QString());

    typing.type(topP, QStringLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return vm.lastError() == message; }));
    rig.services->setModelDetailPage(Page::advanced);
    EXPECT_EQ(vm.lastError(), std::nullopt);
    // Covers the whole test: neither the refused text, nor clearing it, nor the page change may
    // send anything.
    EXPECT_TRUE(rig.fixture.settingsPuts(Fixture::plain).isEmpty());
}

// Entries get new ids on a reload, so an editor that matched its rows by id alone would rebuild
// them and drop the focus in the middle of typing.
TEST_F(ModelSettingsTypingTest, TheKeywordEditorKeepsItsRowsAndFocusAcrossAReload)
{
    rig.fixture.storeSettings(Fixture::plain, R"({"chat_template_kwargs": {"k": 1}})");
    rig.services->setModelDetailPage(Page::advanced);
    auto screen = typing.open(Fixture::plain);
    ModelSettingsScreenVM& vm = screen->viewModel();
    auto* page = qobject_cast<AdvancedPage*>(screen->page());
    ASSERT_NE(page, nullptr);
    ChatTemplateKwargsEditor* editor = page->chatTemplateEditor();
    ASSERT_EQ(editor->editors().size(), 1);
    EntryEditor* row = editor->editors().first();
    TextInput* value = row->valueInput();
    typing.enter(value);
    typing.clear(value);
    typing.type(value, QStringLiteral("12"));
    // Taken after typing, so that a different id later marks the reload that follows the save.
    const QUuid before = vm.chatTemplateEntries().first().id;
    // The save's reload decodes the rows again, with new ids.
    ASSERT_TRUE(waitUntil([&] { return vm.chatTemplateEntries().first().id != before && !vm.profileDirty(); }));
    // Lets updates still queued for the rows run before the widgets are compared.
    QCoreApplication::processEvents();
    // The same widget, not just an equal one: the row was kept and given the new entry.
    EXPECT_EQ(editor->editors().first(), row);
    EXPECT_TRUE(value->field()->hasFocus());
    typing.type(value, QStringLiteral("34"));
    typing.enter(row->keyInput());
    EXPECT_TRUE(waitUntil([&] {
        // "12" and "34" typed around the reload make one whole number, so neither half was lost or
        // overwritten.
        return typing.stored(Fixture::plain, "chat_template_kwargs").toObject() == QJsonObject{{"k", 1234}};
    }));
}

// A save whose reload puts the keyword rows in another order (the server sorts
// the keys, the thinking row goes first): the field being typed in keeps the
// focus and its caret, and the next keystrokes land in it.
struct ReorderCase {
    const char* name;
    // The value of chat_template_kwargs alone; the test wraps it in the full settings object.
    const char* stored;
    // The kind of row added after the screen opens, or empty when the case works on a stored row.
    std::optional<ChatTemplateKwargEntryKind> added;
    QString rowKey;  // the key of the row typed in ("" for the added custom row)
    bool inKey;      // typing in the key field, else in the value field
    QString first;
    QString second;
    // The whole map at the end, so a key left over from a halfway save also fails the case.
    QJsonObject expected;
};

void PrintTo(const ReorderCase& c, std::ostream* os) { *os << c.name; }

// Tab goes from each control of `area` to the next one down the rows.
void expectTabFollowsReadingOrder(QWidget* area)
{
    // The order of this list is what the Tab order is compared with; with fewer than two controls
    // there is nothing to check.
    const QList<QWidget*> controls = FocusKeeper::controls(area);
    for (qsizetype i = 1; i < controls.size(); ++i) {
        QWidget* next = controls[i - 1]->nextInFocusChain();
        // Qt's focus chain is a ring that also holds widgets outside the list. Those are skipped,
        // and coming back to the start ends the search, so a missing neighbour fails the check
        // instead of looping for ever.
        while (next != controls[i - 1] && !controls.contains(next))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, controls[i]) << "after control " << i - 1;
    }
}

class KeywordRowsReordered : public ModelSettingsTypingTest, public testing::WithParamInterface<ReorderCase> {};

// Types in one row, waits until the reload has put the rows in their new order, then goes on
// typing without setting the focus again. The second text can only end up in the right place if
// widget, focus and caret all came through the move.
TEST_P(KeywordRowsReordered, KeepTheFocusedFieldAndStoreWhatWasTyped)
{
    const ReorderCase& c = GetParam();
    rig.fixture.storeSettings(Fixture::plain, QByteArray(R"({"chat_template_kwargs": )") + c.stored + "}");
    rig.services->setModelDetailPage(Page::advanced);
    auto screen = typing.open(Fixture::plain);
    ModelSettingsScreenVM& vm = screen->viewModel();
    auto* page = qobject_cast<AdvancedPage*>(screen->page());
    ASSERT_NE(page, nullptr);
    ChatTemplateKwargsEditor* kwargs = page->chatTemplateEditor();
    if (c.added)
        vm.addKwarg(*c.added);
    // Lets the view make the editor for an added entry before the rows are searched.
    QCoreApplication::processEvents();
    EntryEditor* row = nullptr;
    for (EntryEditor* candidate : kwargs->editors())
        if (candidate->keyInput() && candidate->keyInput()->text() == c.rowKey)
            row = candidate;
    ASSERT_NE(row, nullptr);
    if (c.rowKey.isEmpty()) {  // a new custom row: name it first
        typing.enter(row->keyInput());
        typing.type(row->keyInput(), QStringLiteral("alpha"));
    }
    TextInput* field = c.inKey ? row->keyInput() : row->valueInput();
    typing.enter(field);
    // A stored row already has text to replace, while the value field of a new custom row starts
    // out empty.
    if (!c.rowKey.isEmpty())
        typing.clear(field);
    typing.type(field, c.first);
    // The id is read from the widget itself, so a change means that the reloaded entry has been
    // put into this very row.
    const QUuid before = row->entryID();
    ASSERT_TRUE(waitUntil([&] { return !vm.chatTemplateEntries().isEmpty() && !vm.profileDirty() && !vm.isAutoSavePending()
                                       && row->entryID() != before; }));
    spin(300);
    // The row was moved to its new place, not deleted and made again.
    EXPECT_TRUE(kwargs->editors().contains(row));
    expectTabFollowsReadingOrder(kwargs);
    EXPECT_TRUE(field->field()->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    // Goes in at the kept caret: "x" then "y" has to give "xy", where a caret sent back to the
    // start would give "yx".
    typing.type(field, c.second);
    // Takes the focus out of the editor without pressing the button, so the screen stays open and
    // the rows can still be drawn below.
    screen->backButton()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(waitUntil([&] { return typing.stored(Fixture::plain, "chat_template_kwargs").toObject() == c.expected; }))
        << QJsonDocument(typing.stored(Fixture::plain, "chat_template_kwargs").toObject()).toJson().toStdString();
    // The moved rows, for review: each separator under its row, none under the last.
    ModelSettingsScreenFixture::settle();
    const QString renders = QStringLiteral(VORN_APPVIEW_RENDER_DIR);
    QDir().mkpath(renders);
    // Twice the pixels with a device pixel ratio of 2 keeps the layout size and doubles the
    // detail: a 300 by 80 editor is drawn into 600 by 160 pixels.
    QPixmap hiDpi(kwargs->size() * 2);
    hiDpi.setDevicePixelRatio(2);
    // A new pixmap starts with undefined contents, so it is cleared before drawing.
    hiDpi.fill(Qt::transparent);
    kwargs->render(&hiDpi);
    EXPECT_TRUE(hiDpi.save(renders + QStringLiteral("/keyword-rows-%1@2x.png").arg(QLatin1String(c.name))));
}

// In the first case alpha is added after scale but sorts before it. In the second, alpha becomes
// zeta, moves below scale and ends as zeta2 with its value 1; neither older name may remain. In
// the third, the thinking row goes above scale while "3" and "4" make 34.
INSTANTIATE_TEST_SUITE_P(
    ModelSettings, KeywordRowsReordered,
    testing::Values(
        ReorderCase{"added_before_an_existing_key", R"({"scale": 1})", ChatTemplateKwargEntryKind::custom, "", false,
                    "x", "y", QJsonObject{{"alpha", "xy"}, {"scale", 1}}},
        ReorderCase{"renamed_past_another", R"({"alpha": 1, "scale": 2})", std::nullopt, "alpha", true, "zeta", "2",
                    QJsonObject{{"scale", 2}, {"zeta2", 1}}},
        ReorderCase{"thinking_added_after_custom_rows", R"({"scale": 1})", ChatTemplateKwargEntryKind::enableThinking,
                    "scale", false, "3", "4", QJsonObject{{"enable_thinking", true}, {"scale", 34}}}),
    [](const testing::TestParamInfo<ReorderCase>& info) { return std::string(info.param.name); });

// Adds the row through the menu action, as a user does, because the focus on the new key field
// belongs to that path.
TEST_F(ModelSettingsTypingTest, ANewCustomKeywordTakesTheKeysInItsKeyField)
{
    auto screen = typing.openAdvanced(R"({"chat_template_kwargs": {"scale": 1}})");
    auto* page = qobject_cast<AdvancedPage*>(screen->page());
    ASSERT_NE(page, nullptr);
    ChatTemplateKwargsEditor* kwargs = page->chatTemplateEditor();
    QAction* custom = nullptr;
    // The action is found by its visible text, so a change to that label has to be made here too.
    for (QMenu* menu : kwargs->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("custom…"))
                custom = action;
    ASSERT_NE(custom, nullptr);
    custom->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(kwargs->editors().size(), 2);
    EntryEditor* added = nullptr;
    for (EntryEditor* editor : kwargs->editors())
        if (editor->keyInput() && editor->keyInput()->text().isEmpty())
            added = editor;
    ASSERT_NE(added, nullptr);
    // Asks the screen for its own focus widget, which Qt remembers even while another window is
    // active.
    EXPECT_EQ(screen->focusWidget(), added->keyInput()->field());
}

// Follows 5.0 through two saves: the first sends what was typed, the second what the reload
// brought back.
TEST_F(ModelSettingsTypingTest, AWholeRealKeywordValueIsSentAsAReal)
{
    auto screen = typing.openAdvanced(R"({"chat_template_kwargs": {"k": 1}})");
    auto* page = qobject_cast<AdvancedPage*>(screen->page());
    ASSERT_NE(page, nullptr);
    TextInput* value = page->chatTemplateEditor()->editors().first()->valueInput();
    typing.enter(value);
    typing.clear(value);
    typing.type(value, QStringLiteral("5.0"));
    ModelSettingsScreenVM& vm = screen->viewModel();
    // Read after typing but before the save's reload, which replaces it.
    const QUuid typedID = vm.chatTemplateEntries().first().id;
    ASSERT_TRUE(waitUntil([&] { return !rig.fixture.settingsPutTexts(Fixture::plain).isEmpty(); }));
    // Looks at the raw text, because once parsed as JSON numbers 5.0 and 5 are the same.
    EXPECT_TRUE(rig.fixture.settingsPutTexts(Fixture::plain).first().contains(R"("chat_template_kwargs":{"k":5.0})"))
        << rig.fixture.settingsPutTexts(Fixture::plain).first().toStdString();
    // After the reload the value shows as the codec renders a whole real, and stays a real.
    ASSERT_TRUE(waitUntil([&] { return vm.chatTemplateEntries().first().id != typedID; }));
    // The focus leaves first, since a field being typed in is not rewritten; after that it can
    // show the reloaded form.
    typing.enter(page->chatTemplateEditor()->editors().first()->keyInput());
    EXPECT_EQ(value->text(), QStringLiteral("5"));
    // Editing another setting sends the keywords along again. The field now shows "5", so building
    // the value from that text would send a whole number.
    vm.editProfile(ModelSettingsProperty::maxTokens, QStringLiteral("64"));
    ASSERT_TRUE(waitUntil([&] { return rig.fixture.settingsPutTexts(Fixture::plain).size() == 2; }));
    EXPECT_TRUE(rig.fixture.settingsPutTexts(Fixture::plain).last().contains(R"("chat_template_kwargs":{"k":5.0})"))
        << rig.fixture.settingsPutTexts(Fixture::plain).last().toStdString();
}

// The stored grammar is trimmed, so the text in the editor and the saved text differ whenever the
// user stops after a space or a line break. The editor has to keep its own version until the
// typing is done.
TEST_F(ModelSettingsTypingTest, TheGrammarKeepsWhatIsTypedAcrossTheSavesReload)
{
    rig.fixture.storeSettings(Fixture::plain, R"({"guided_grammar_enabled": true})");
    rig.services->setModelDetailPage(Page::advanced);
    auto screen = typing.open(Fixture::plain);
    ModelSettingsScreenVM& vm = screen->viewModel();
    auto* page = qobject_cast<AdvancedPage*>(screen->page());
    ASSERT_NE(page, nullptr);
    QPlainTextEdit* editor = page->grammarEditor()->editor();
    editor->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(editor->hasFocus());
    QTest::keyClicks(editor, QStringLiteral("root ::= "));
    // The save's reload brings the text back trimmed while the caret is still after the space.
    ASSERT_TRUE(typing.storedBecomes(Fixture::plain, "guided_grammar", QStringLiteral("root ::=")));
    ASSERT_TRUE(waitUntil([&] { return !vm.profileDirty() && !vm.isAutoSavePending(); }));
    spin(300);
    // Had the trimmed text been written back, the next keys would give ::="YES" without the space.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("root ::= "));
    QTest::keyClicks(editor, QStringLiteral("\"YES\""));
    // The same again with a line break at the end: a pause here must not pull the next line up to
    // this one.
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !vm.profileDirty() && !vm.isAutoSavePending(); }));
    spin(300);
    QTest::keyClicks(editor, QStringLiteral("| \"NO\""));
    screen->backButton()->setFocus(Qt::TabFocusReason);
    // Holds both the space and the line break on which the pauses fell.
    const QString typed = QStringLiteral("root ::= \"YES\"\n| \"NO\"");
    EXPECT_TRUE(typing.storedBecomes(Fixture::plain, "guided_grammar", typed))
        << typing.stored(Fixture::plain, "guided_grammar").toString().toStdString();
    EXPECT_EQ(editor->toPlainText(), typed);
}

// Back while a value is refused and other edits wait: nothing is sent, the
// refused field and its message stay in view, and the user chooses.
TEST_F(ModelSettingsTypingTest, BackWithARefusedValueAsksAndKeepsTheOtherEdits)
{
    auto screen = typing.open(Fixture::plain);
    // Sets the window size that the in-view check further down depends on.
    screen->resize(920, 600);
    ModelSettingsScreenVM& vm = screen->viewModel();
    TextInput* topP = generationInput(*screen, GenerationSectionRows::topP);
    const QString message = QStringLiteral("Top P must be in (0, 1].");
    typing.enter(topP);
    // Above the upper limit of 1, so it reads as a number but is refused for its range.
    typing.type(topP, QStringLiteral("1.5"));
    ASSERT_TRUE(waitUntil([&] { return vm.lastError() == message; }));
    // A second, valid edit, there to show that it is held back together with the refused one and
    // not lost.
    TextInput* context = generationInput(*screen, GenerationSectionRows::contextWindow);
    typing.enter(context);
    typing.clear(context);
    typing.type(context, QStringLiteral("16384"));
    screen->backButton()->click();
    // Clicking Back returns while the question is still open, so the test can look at the screen
    // behind it.
    QMessageBox* question = screen->leaveQuestionBox();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->informativeText().contains(message));
    EXPECT_EQ(rig.services->modelDetailID(), Fixture::plain);
    EXPECT_EQ(screen->footerError(), message);
    // The valid context window is not sent either while Top P is refused.
    EXPECT_TRUE(rig.fixture.settingsPuts(Fixture::plain).isEmpty());
    // The refused field is named: in view, marked, and the keys go back to it.
    ModelSettingsScreenFixture::settle();
    EXPECT_EQ(vm.refusedField(), QStringLiteral("top_p"));
    EXPECT_TRUE(topP->isInvalid());
    // The field's rectangle in viewport coordinates. The check after it needs the whole field to
    // be visible, not just a part.
    const QRect shown(topP->mapTo(screen->scrollArea()->viewport(), QPoint()), topP->size());
    EXPECT_TRUE(screen->scrollArea()->viewport()->rect().contains(shown));

    DestructiveConfirmation::cancelButton(question)->click();  // keep editing: fix the value
    ModelSettingsScreenFixture::settle();
    // The question was a window of its own, so the screen is made active again before more keys
    // are sent.
    QApplication::setActiveWindow(screen.get());
    EXPECT_EQ(screen->focusWidget(), topP->field());
    EXPECT_EQ(rig.services->modelDetailID(), Fixture::plain);
    typing.enter(topP);
    typing.clear(topP);
    typing.type(topP, QStringLiteral("0.9"));
    screen->backButton()->click();
    // With a valid value the same button leaves without asking, and both edits are stored.
    EXPECT_EQ(screen->leaveQuestionBox(), nullptr);
    EXPECT_TRUE(typing.storedBecomes(Fixture::plain, "max_context_window", 16384));
    EXPECT_EQ(typing.stored(Fixture::plain, "top_p"), 0.9);
}

// Discarding drops what has not been saved and nothing else: the temperature stored on the way to
// this page stays, and the refused budget is never sent.
TEST_F(ModelSettingsTypingTest, BackFromAPageWithARefusedValueCanDiscardTheEdits)
{
    rig.fixture.storeSettings(Fixture::thinker, R"({"thinking_budget_enabled": true, "temperature": 0.5})");
    auto screen = typing.open(Fixture::thinker);
    ModelSettingsScreenVM& vm = screen->viewModel();
    TextInput* temperature = generationInput(*screen, GenerationSectionRows::temperature);
    typing.enter(temperature);
    typing.clear(temperature);
    typing.type(temperature, QStringLiteral("0.44"));
    rig.services->setModelDetailPage(Page::advanced);
    // Waits until the earlier edit is on the server, so its PUT can't land in the log that is
    // cleared below.
    ASSERT_TRUE(typing.storedBecomes(Fixture::thinker, "temperature", 0.44));
    auto* page = qobject_cast<AdvancedPage*>(screen->page());
    ASSERT_NE(page, nullptr);
    TextInput* budget = page->rowInput(QLatin1String(AdvancedPageRows::thinkingBudget));
    ASSERT_NE(budget, nullptr);
    typing.enter(budget);
    typing.clear(budget);
    typing.type(budget, QStringLiteral("-100"));
    // From here on the log shows just what Back and the discard send, which has to be nothing.
    rig.fixture.server.clearRequests();
    screen->backButton()->click();
    QMessageBox* question = screen->leaveQuestionBox();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(rig.services->modelDetailPage(), Page::advanced);  // still on the page of the refused field
    // Asks the screen's window, as the question in front may hold the application's focus.
    EXPECT_EQ(screen->window()->focusWidget(), budget->field());  // under the question, the refused field
    EXPECT_FALSE(screen->footerError().isEmpty());

    DestructiveConfirmation::actionButton(question)->click();  // discard
    // Discarding also carries out the Back that was held up: from the advanced page to no detail
    // page set.
    EXPECT_TRUE(waitUntil([&] { return rig.services->modelDetailPage() == std::nullopt; }));
    // The keys go on in the page shown now, on one of its controls.
    ModelSettingsScreenFixture::settle();
    QWidget* focused = screen->window()->focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(screen->page()->isAncestorOf(focused)) << focused->metaObject()->className();
    // A hidden widget, or one that Tab can't reach, would leave a keyboard user stuck.
    EXPECT_TRUE(focused->isVisible() && (focused->focusPolicy() & Qt::TabFocus));
    // The refused text has to leave the view model as well, or a later save could still pick it
    // up.
    ASSERT_TRUE(waitUntil([&] { return !vm.profileDirty() && vm.thinkingBudgetTokens() != QStringLiteral("-100"); }));
    spin(300);
    EXPECT_TRUE(rig.fixture.settingsPuts(Fixture::thinker).isEmpty());
    EXPECT_EQ(typing.stored(Fixture::thinker, "temperature"), 0.44);
    EXPECT_NE(typing.stored(Fixture::thinker, "thinking_budget_tokens"), -100);
}

// The control that had the focus may go away with the old page, so the new page has to take the
// focus itself for the keyboard to go on working.
TEST_F(ModelSettingsTypingTest, APageChangeMovesTheFocusToThePage)
{
    auto screen = typing.open(Fixture::plain);
    rig.services->setModelDetailPage(Page::advanced);
    // Lets a focus change that was queued by the page switch take place before it is checked.
    QCoreApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(screen->page()->isAncestorOf(focused)) << focused->metaObject()->className();
}

}
