/*
 * Drives the settings widgets against a fixture server and checks both ends: the rows, locks and
 * menus a model gets, and the requests or stored settings that follow from clicks and keys. A
 * screen is opened for a model, the advanced page is reached through the shared services, and
 * events are left to settle before widgets are read. Saves take two paths, which the tests keep
 * apart: per-field settings send their own key alone, while working-profile edits are stored by a
 * delayed autosave. Recorded requests are cleared before the action under test, so the counts
 * cover that action only. The layout and entry editor tests at the end need no server.
 */
#include "ModelSettingsScreenFixture.h"

#include "AppView/Screens/ModelSettings/AdvancedPage.h"
#include "AppView/Screens/ModelSettings/BasicSection.h"
#include "AppView/Screens/ModelSettings/ChatTemplateKwargsEditor.h"
#include "AppView/Screens/ModelSettings/EntryEditor.h"
#include "AppView/Screens/ModelSettings/FirstFitLayout.h"
#include "AppView/Screens/ModelSettings/GenerationSection.h"
#include "AppView/Screens/ModelSettings/GrammarEditor.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "AppView/ViewModels/ModelSettings/AdvancedPageRows.h"
#include "AppView/ViewModels/ModelSettings/BasicSectionRows.h"
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Fixture = ModelSettingsServer;

// Compact text allows a whole request body to be compared at once, so a match also proves that no
// other field was sent.
QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The rows a section shows, in order: "*" marks the last of its group, "!" a
// control that takes no input.
QString shownRows(const SettingsRowSet& rows, const QList<SettingsRowState>& order)
{
    QStringList shown;
    for (const SettingsRowState& state : order) {
        // isHidden() reads the row's own flag, not whether its parents are on screen, so a row is
        // skipped only when it was hidden itself or does not exist.
        const RowBase* row = rows.row(state.id);
        if (!row || row->isHidden())
            continue;
        const QWidget* control = rows.control(state.id);
        // The marks are added in a fixed order, so a last row that is also locked reads
        // "thinking*!". A row without a control never gets the "!".
        shown << state.id + (row->isLast() ? QStringLiteral("*") : QString())
                + (control && !control->isEnabled() ? QStringLiteral("!") : QString());
    }
    return shown.join(u' ');
}

// The expected rows of each section are written in the notation of shownRows, which keeps order,
// last row and locks in one string.
struct PageCase {
    const char* name;
    QString modelID;
    const char* basic;
    const char* generation;  // empty: no section
    const char* advanced;
    const char* sections;    // of the advanced page: c(hat template), l(oRA), a(udio)
};

// Failures name the case instead of dumping the struct's bytes.
void PrintTo(const PageCase& c, std::ostream* out)
{
    *out << c.name;
}

class PageRows : public testing::TestWithParam<PageCase> {
protected:
    ModelSettingsScreenFixture rig;
};

TEST_P(PageRows, EachModelGetsItsRowsWithTheirLocksAndLastRow)
{
    const PageCase& c = GetParam();
    auto screen = rig.open(c.modelID);
    ModelSettingsScreenVM& vm = screen->viewModel();
    BasicSection* basic = screen->topPage()->basicSection();
    GenerationSection* generation = screen->topPage()->generationSection();
    // The second argument gives the order to walk through; which rows are visible is read from the
    // widgets themselves.
    EXPECT_EQ(shownRows(basic->rows(), BasicSectionRows::rows(vm)), QLatin1String(c.basic));
    // A section that is not shown counts as an empty string, which is what the embedding case
    // expects.
    EXPECT_EQ(generation->isShown() ? shownRows(generation->rows(), GenerationSectionRows::rows(vm)) : QString(),
              QLatin1String(c.generation));

    // The screen swaps its page in answer to the services, so the page pointer is fetched again
    // after events have settled.
    rig.services->setModelDetailPage(ModelSettingsPage::advanced);
    ModelSettingsScreenFixture::settle();
    auto* advanced = qobject_cast<AdvancedPage*>(screen->page());
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(shownRows(advanced->rows(), AdvancedPageRows::mainRows(vm)), QLatin1String(c.advanced));
    // The sum starts with a QString because two plain string literals cannot be added. The letters
    // always come in the order c, l, a.
    const QString sections = QString(advanced->showsChatTemplateSection() ? "c" : "")
        + (advanced->showsLoRASection() ? "l" : "") + (advanced->showsAudioSection() ? "a" : "");
    EXPECT_EQ(sections, QLatin1String(c.sections));
}

// The cases differ where the model kinds do. The gguf model has no model type row, diffusion keeps
// only three generation rows, and the embedding model has no generation section, so its context
// window moves to the basic one.
INSTANTIATE_TEST_SUITE_P(
    Models, PageRows,
    testing::Values(
        PageCase{"language", Fixture::plain, "alias modelType ttl pin favorite thinking*",
                 "contextWindow maxTokens temperature topP topK minP repetitionPenalty presencePenalty forceSampling*",
                 "trustRemoteCode thinkingBudget gpuPowerLimit toolResultLimit guidedGrammar reasoningParser*", "cl"},
        // Always thinks; no power limit on its GPU, so that switch is locked while off.
        PageCase{"forced_thinking", Fixture::thinker, "alias modelType ttl pin favorite thinking*!",
                 "contextWindow maxTokens temperature topP topK minP repetitionPenalty presencePenalty forceSampling*",
                 "trustRemoteCode thinkingBudget gpuPowerLimit! toolResultLimit guidedGrammar reasoningParser*", "cl"},
        PageCase{"diffusion", Fixture::diffusion, "alias modelType ttl pin favorite*",
                 "contextWindow maxTokens temperature*", "trustRemoteCode gpuPowerLimit*!", "c"},
        PageCase{"gguf", Fixture::gguf, "alias ttl pin favorite thinking*",
                 "contextWindow maxTokens temperature topP topK minP repetitionPenalty presencePenalty forceSampling*",
                 "trustRemoteCode thinkingBudget gpuPowerLimit! toolResultLimit guidedGrammar reasoningParser*", "cl"},
        PageCase{"embedding", Fixture::embedder, "alias modelType contextWindow ttl pin favorite*", "",
                 "trustRemoteCode*", "a"}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

class ModelSettingsPages : public testing::Test {
protected:
    // Gives null when the screen shows some other page, so callers assert on the result before
    // using it.
    AdvancedPage* openAdvanced(ModelSettingsScreen& screen)
    {
        rig.services->setModelDetailPage(ModelSettingsPage::advanced);
        ModelSettingsScreenFixture::settle();
        return qobject_cast<AdvancedPage*>(screen.page());
    }
    // Waits until the view model has sent and heard back every per-field save.
    void fieldSavesDone(ModelSettingsScreen& screen)
    {
        ModelSettingsScreenVM& vm = screen.viewModel();
        QEventLoop loop;
        // The connection sees only signals sent from here on, so this must be called right after
        // the action that saves. If no signal comes, the timer ends the wait after five seconds
        // without an error, and the caller's own checks have to notice the missing request.
        QObject::connect(&vm, &ModelSettingsScreenVM::fieldSavesIdle, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ModelSettingsScreenFixture rig;
};

TEST_F(ModelSettingsPages, TrustRemoteCodeSendsOnlyItsOwnField)
{
    auto screen = rig.open(Fixture::plain);
    AdvancedPage* page = openAdvanced(*screen);
    ASSERT_NE(page, nullptr);
    rig.fixture.server.clearRequests();
    RowSwitch* trust = page->rowSwitch(QLatin1String(AdvancedPageRows::trustRemoteCode));
    ASSERT_NE(trust, nullptr);
    QTest::mouseClick(trust, Qt::LeftButton);
    fieldSavesDone(*screen);
    const QList<QJsonObject> puts = rig.fixture.settingsPuts(Fixture::plain);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(json(puts[0]), R"({"trust_remote_code":true})");
    // Showing the stored value again writes nothing back.
    rig.fixture.server.clearRequests();
    screen->viewModel().setTrustRemoteCode(true);
    // That nothing is sent can only be shown by waiting, so a full second passes before the list
    // is checked.
    spin(1000);
    EXPECT_TRUE(rig.fixture.settingsPuts(Fixture::plain).isEmpty());
}

TEST_F(ModelSettingsPages, TypingAGrammarSendsOnePutAfterTheLastKey)
{
    auto screen = rig.open(Fixture::plain);
    AdvancedPage* page = openAdvanced(*screen);
    ASSERT_NE(page, nullptr);
    // The switch brings up the editor row, which has to be there before any text can be typed.
    QTest::mouseClick(page->rowSwitch(QLatin1String(AdvancedPageRows::guidedGrammar)), Qt::LeftButton);
    ModelSettingsScreenFixture::settle();
    ASSERT_FALSE(page->rows().row(QLatin1String(AdvancedPageRows::grammarEditor))->isHidden());
    EXPECT_EQ(page->grammarEditor()->editor()->placeholderText(), QStringLiteral("root ::= \"YES\""));
    // The switch's own change saves first; the keys come after it.
    ASSERT_TRUE(waitUntil([&] { return rig.fixture.settingsPuts(Fixture::plain).size() == 1; }));
    rig.fixture.server.clearRequests();

    QPlainTextEdit* editor = page->grammarEditor()->editor();
    editor->setFocus();
    // The 13 keys with a 40 ms pause after each take at least 520 ms. If a wait of 700 ms ran from
    // the first key, the request would come about 180 ms after the last one, and the check below
    // would fail. It passes only when each key starts the wait again.
    for (const char key : QByteArray("root ::= \"NO\"")) {
        QTest::keyClicks(editor, QString(QLatin1Char(key)));
        spin(40);
    }
    // The clock starts after the last key's own pause, so the real gap is slightly longer than the
    // one measured.
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    ASSERT_TRUE(waitUntil([&] { return !rig.fixture.settingsPuts(Fixture::plain).isEmpty(); }));
    EXPECT_GE(sinceLastKey.elapsed(), 700);
    // The extra wait gives a second request time to appear before the count is taken.
    spin(1200);
    const QList<QJsonObject> puts = rig.fixture.settingsPuts(Fixture::plain);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].value("guided_grammar").toString(), QStringLiteral("root ::= \"NO\""));
    EXPECT_TRUE(puts[0].value("guided_grammar_enabled").toBool());
}

TEST_F(ModelSettingsPages, SwitchingGrammarOffEmptiesItAndOnAgainStartsEmpty)
{
    auto screen = rig.open(Fixture::plain);
    ModelSettingsScreenVM& vm = screen->viewModel();
    AdvancedPage* page = openAdvanced(*screen);
    ASSERT_NE(page, nullptr);
    // The same switch is clicked three times: on, off and on again. Switching off must empty both
    // the view model's text and the editor, or the old grammar would be back after the third
    // click.
    RowSwitch* toggle = page->rowSwitch(QLatin1String(AdvancedPageRows::guidedGrammar));
    QTest::mouseClick(toggle, Qt::LeftButton);
    // QTest sends the keys straight to the editor, so it needs no focus first.
    QTest::keyClicks(page->grammarEditor()->editor(), QStringLiteral("root ::= x"));
    EXPECT_EQ(vm.guidedGrammar(), QStringLiteral("root ::= x"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(vm.guidedGrammar().isEmpty());
    EXPECT_TRUE(page->rows().row(QLatin1String(AdvancedPageRows::grammarEditor))->isHidden());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(page->grammarEditor()->text().isEmpty());
}

TEST_F(ModelSettingsPages, VlmMtpLocksBothPenaltiesWithItsReason)
{
    auto screen = rig.open(Fixture::plain);
    ModelSettingsScreenVM& vm = screen->viewModel();
    GenerationSection* generation = screen->topPage()->generationSection();
    const QString lock = QStringLiteral("Disable VLM MTP to edit this setting.");
    const QStringList penalties{GenerationSectionRows::repetitionPenalty, GenerationSectionRows::presencePenalty};
    // The lock is looked for in three places for each penalty: the disabled input, its tooltip and
    // the row's sublabel, which gives way to the reason.
    vm.setVlmMtpEnabled(true);
    for (const QString& id : penalties) {
        auto* row = qobject_cast<Row*>(generation->rows().row(id));
        EXPECT_FALSE(generation->input(id)->isEnabled()) << id.toStdString();
        EXPECT_EQ(generation->input(id)->toolTip(), lock);
        EXPECT_EQ(row->sublabelText()->text(), lock);
    }
    // The lock is limited to the two penalties; their neighbours and the button that loads
    // defaults stay usable.
    EXPECT_TRUE(generation->input(GenerationSectionRows::temperature)->isEnabled());
    EXPECT_TRUE(generation->loadDefaultsButton()->isEnabled());
    vm.setVlmMtpEnabled(false);
    for (const QString& id : penalties) {
        auto* row = qobject_cast<Row*>(generation->rows().row(id));
        EXPECT_TRUE(generation->input(id)->isEnabled());
        EXPECT_TRUE(generation->input(id)->toolTip().isEmpty());
        // Only the absence of the reason is checked, since each penalty has a sublabel of its own.
        EXPECT_NE(row->sublabelText()->text(), lock);
    }
}

TEST_F(ModelSettingsPages, PerFieldTextsSaveOnReturnOnly)
{
    auto screen = rig.open(Fixture::plain);
    BasicSection* basic = screen->topPage()->basicSection();
    // With no alias set, the field shows the model's id as a hint.
    EXPECT_EQ(basic->aliasInput()->field()->placeholderText(), Fixture::plain);
    rig.fixture.server.clearRequests();
    QTest::keyClicks(basic->aliasInput()->field(), QStringLiteral("fast"));
    QTest::keyClicks(basic->ttlInput()->field(), QStringLiteral("600"));
    // Typing already reaches the view model, as the alias check shows, but even after this wait
    // nothing has been sent. Only Return saves these fields.
    spin(1200);
    EXPECT_TRUE(rig.fixture.settingsPuts(Fixture::plain).isEmpty());
    EXPECT_EQ(screen->viewModel().alias(), QStringLiteral("fast"));
    QTest::keyClick(basic->aliasInput()->field(), Qt::Key_Return);
    // Waiting after each Return keeps the two saves apart and in order, which the comparison by
    // index relies on. The typed "600" is sent as a number.
    fieldSavesDone(*screen);
    QTest::keyClick(basic->ttlInput()->field(), Qt::Key_Return);
    fieldSavesDone(*screen);
    const QList<QJsonObject> puts = rig.fixture.settingsPuts(Fixture::plain);
    ASSERT_EQ(puts.size(), 2);
    EXPECT_EQ(json(puts[0]), R"({"model_alias":"fast"})");
    EXPECT_EQ(json(puts[1]), R"({"ttl_seconds":600})");
}

TEST_F(ModelSettingsPages, ChoosingTheShownModelTypeSendsNothing)
{
    auto screen = rig.open(Fixture::plain);
    Popup* type = screen->topPage()->basicSection()->modelTypePopup();
    rig.fixture.server.clearRequests();
    // Sending the signal directly stands in for a choice in the list, including the choice of the
    // entry that is already shown.
    emit type->activated(0);  // Auto-detect, already shown
    spin(300);
    EXPECT_TRUE(rig.fixture.settingsPuts(Fixture::plain).isEmpty());
    emit type->activated(2);  // VLM
    fieldSavesDone(*screen);
    const QList<QJsonObject> puts = rig.fixture.settingsPuts(Fixture::plain);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(json(puts[0]), R"({"model_type_override":"vlm"})");
}

TEST_F(ModelSettingsPages, MaxAudioLengthRefusesANonPositiveLength)
{
    auto screen = rig.open(Fixture::embedder);
    AdvancedPage* page = openAdvanced(*screen);
    ASSERT_NE(page, nullptr);
    // The length row is shown only while audio is on. It then also takes over as the last row of
    // its group.
    screen->viewModel().setEmbeddingAudioEnabled(true);
    ModelSettingsScreenFixture::settle();
    TextInput* seconds = page->rowInput(QLatin1String(AdvancedPageRows::maxAudioLength));
    ASSERT_FALSE(seconds->isHidden());
    EXPECT_TRUE(page->rows().row(QLatin1String(AdvancedPageRows::maxAudioLength))->isLast());
    // Cleared after audio is switched on, so that a save of that switch cannot be mistaken for one
    // of the length.
    rig.fixture.server.clearRequests();
    // The field accepts the minus sign while typing; the value is refused on Return, with a
    // message and without a request.
    QTest::keyClicks(seconds->field(), QStringLiteral("-5"));
    QTest::keyClick(seconds->field(), Qt::Key_Return);
    spin(300);
    EXPECT_EQ(screen->viewModel().lastError(), QStringLiteral("Max audio length must be a positive number of seconds."));
    EXPECT_TRUE(rig.fixture.settingsPuts(Fixture::embedder).isEmpty());
}

TEST_F(ModelSettingsPages, LoadDefaultsRunsOnceAndFillsTheFields)
{
    const QString folder = rig.fixture.server.basePath() + QStringLiteral("/models/") + Fixture::plain;
    // The file has to be in place before the defaults are asked for. It holds no min_p, which
    // matters for the last field check.
    TestFiles::writeText(folder + QStringLiteral("/generation_config.json"), R"({"temperature": 0.3, "top_k": 20})");
    auto screen = rig.open(Fixture::plain);
    GenerationSection* generation = screen->topPage()->generationSection();
    // The load replaces this value rather than merging with it: the field must be empty afterwards
    // because the file has no min_p.
    QTest::keyClicks(generation->input(GenerationSectionRows::minP)->field(), QStringLiteral("0.1"));
    const QString path = QStringLiteral("/admin/api/models/") + Fixture::plain + QStringLiteral("/generation_config");
    // The delay on the first GET keeps the load open long enough to see the disabled button and
    // the indicator, and to click a second time.
    rig.fixture.server.setFaults({{QStringLiteral("GET ") + path, QJsonObject{{"delay", 0.4}, {"times", 1}}}});
    rig.fixture.server.clearRequests();
    QTest::mouseClick(generation->loadDefaultsButton(), Qt::LeftButton);
    ModelSettingsScreenFixture::settle();
    EXPECT_FALSE(generation->loadDefaultsButton()->isEnabled());
    EXPECT_FALSE(generation->loadingIndicator()->isHidden());
    QTest::mouseClick(generation->loadDefaultsButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return generation->loadDefaultsButton()->isEnabled(); }));
    EXPECT_TRUE(generation->loadingIndicator()->isHidden());
    // The second click fell on a disabled button, so the server saw a single request.
    EXPECT_EQ(rig.fixture.countRequests(QStringLiteral("GET"), path), 1);
    EXPECT_EQ(generation->input(GenerationSectionRows::temperature)->text(), QStringLiteral("0.3"));
    EXPECT_EQ(generation->input(GenerationSectionRows::topK)->text(), QStringLiteral("20"));
    EXPECT_TRUE(generation->input(GenerationSectionRows::minP)->text().isEmpty());
    // The new values are working-profile edits: the autosave stores them.
    ASSERT_TRUE(waitUntil([&] { return rig.fixture.storedSettings(Fixture::plain).value("top_k").toInt() == 20; }));
}

// The expected titles are listed in menu order, because the loop in the test keeps choosing the
// first one.
struct MenuCase {
    const char* name;
    QString modelID;
    QStringList items;
};

void PrintTo(const MenuCase& c, std::ostream* out)
{
    *out << c.name;
}

class KwargMenu : public testing::TestWithParam<MenuCase> {
protected:
    ModelSettingsScreenFixture rig;
};

QStringList menuTitles(ChatTemplateKwargsEditor& editor)
{
    // The signal stands in for a click. The titles are read afterwards, and the menu is hidden
    // again so that the next call starts from a closed one.
    emit editor.addButton()->clicked();
    QStringList titles;
    for (const QAction* action : editor.addMenu()->actions())
        titles << action->text();
    editor.addMenu()->hide();
    return titles;
}

TEST_P(KwargMenu, OffersTheKeywordsTheModelTakesOnceEach)
{
    const MenuCase& c = GetParam();
    auto screen = rig.open(c.modelID);
    rig.services->setModelDetailPage(ModelSettingsPage::advanced);
    ModelSettingsScreenFixture::settle();
    auto* page = qobject_cast<AdvancedPage*>(screen->page());
    ASSERT_NE(page, nullptr);
    ChatTemplateKwargsEditor& editor = *page->chatTemplateEditor();
    EXPECT_EQ(editor.countText()->text(), QStringLiteral("No chat-template kwargs."));
    EXPECT_EQ(menuTitles(editor), c.items);
    // Each kind taken leaves the menu; a custom entry may be added again and again.
    for (int index = 0; index < c.items.size(); ++index) {
        // Taking the first action each time walks down the list. For the plain model this adds
        // enable_thinking, then reasoning_effort, then custom, which gives three rows and the text
        // "kwargs: 3".
        emit editor.addButton()->clicked();
        editor.addMenu()->actions().first()->trigger();
        ModelSettingsScreenFixture::settle();
    }
    EXPECT_EQ(menuTitles(editor), QStringList{QStringLiteral("custom…")});
    EXPECT_EQ(editor.countText()->text(), QStringLiteral("kwargs: %1").arg(c.items.size()));
    ASSERT_EQ(editor.editors().size(), c.items.size());
    // Removing the first brings its kind back.
    emit editor.editors().first()->removeButton()->clicked();
    ModelSettingsScreenFixture::settle();
    // Rows were added in menu order, so the removed one was of the first kind. For diffusion that
    // is the custom entry, which had never left the menu.
    EXPECT_EQ(menuTitles(editor).first(), c.items.first());
}

INSTANTIATE_TEST_SUITE_P(
    Models, KwargMenu,
    testing::Values(MenuCase{"language", Fixture::plain, {"enable_thinking", "reasoning_effort", "custom…"}},
                    MenuCase{"forced_thinking", Fixture::thinker, {"reasoning_effort", "custom…"}},
                    MenuCase{"diffusion", Fixture::diffusion, {"custom…"}}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(ModelSettingsPages, KeywordEditsReachTheWorkingProfile)
{
    auto screen = rig.open(Fixture::plain);
    ModelSettingsScreenVM& vm = screen->viewModel();
    AdvancedPage* page = openAdvanced(*screen);
    ASSERT_NE(page, nullptr);
    // The order of the two calls fixes the editors' indexes below: the custom row is 0 and the
    // effort row is 1.
    vm.addKwarg(ChatTemplateKwargEntryKind::custom);
    vm.addKwarg(ChatTemplateKwargEntryKind::reasoningEffort);
    ModelSettingsScreenFixture::settle();
    ChatTemplateKwargsEditor& editor = *page->chatTemplateEditor();
    ASSERT_EQ(editor.editors().size(), 2);
    EntryEditor* custom = editor.editors()[0];
    QTest::keyClicks(custom->keyInput()->field(), QStringLiteral("style"));
    QTest::keyClicks(custom->valueInput()->field(), QStringLiteral("42"));
    custom->forceCheckbox()->click();
    // The model takes no effort of its own: Custom can't be switched on.
    EXPECT_FALSE(editor.editors()[1]->customEffortCheckbox()->isEnabled());
    const ChatTemplateKwargEntry entry = vm.chatTemplateEntries().first();
    EXPECT_EQ(entry.customKey, QStringLiteral("style"));
    EXPECT_EQ(entry.value, QStringLiteral("42"));
    EXPECT_TRUE(entry.force);
    EXPECT_TRUE(vm.profileDirty());
    // The autosave runs later, so the forced list is awaited first; the stored settings are then
    // read once, and both checks look at the same state.
    ASSERT_TRUE(waitUntil([&] { return rig.fixture.storedSettings(Fixture::plain).contains("forced_ct_kwargs"); }));
    const QJsonObject stored = rig.fixture.storedSettings(Fixture::plain);
    // toInt() gives 0 for a JSON string, so 42 also proves that the typed text was stored as a
    // number.
    EXPECT_EQ(stored.value("chat_template_kwargs").toObject().value("style").toInt(), 42);
    EXPECT_EQ(stored.value("forced_ct_kwargs").toArray().first().toString(), QStringLiteral("style"));
}

TEST(FirstFitLayout, PutsEverythingOnOneLineOnlyWhenItFits)
{
    QWidget host;
    // The sizes below show what the numbers do: 8 lies between items on a line and 6 between
    // lines.
    auto* layout = new FirstFitLayout(2, 8, 6, &host);
    QList<QWidget*> items;
    for (int index = 0; index < 3; ++index) {
        auto* item = new QWidget;
        item->setFixedSize(100, 20);
        layout->addWidget(item);
        items << item;
    }
    // 316 is the exact need of one line: three items of 100 and two gaps of 8. The third item then
    // starts at 2 × 108 = 216.
    host.resize(316, 60);
    layout->setGeometry(host.rect());
    EXPECT_TRUE(layout->fitsOneLine(316));
    EXPECT_EQ(layout->heightForWidth(316), 20);
    EXPECT_EQ(items[2]->geometry(), QRect(216, 0, 100, 20));
    // One pixel less and the third item moves down. It starts at y = 20 + 6 = 26, and the height
    // becomes 26 + 20 = 46, while the second item stays at x = 108.
    layout->setGeometry(QRect(0, 0, 315, 60));
    EXPECT_FALSE(layout->fitsOneLine(315));
    EXPECT_EQ(layout->heightForWidth(315), 46);
    EXPECT_EQ(items[1]->geometry(), QRect(108, 0, 100, 20));
    EXPECT_EQ(items[2]->geometry(), QRect(0, 26, 100, 20));
}

}

namespace {

TEST(EntryEditor, AReasoningEffortPutsForceUnderItsControlsWhenNarrow)
{
    ModelSettingsScreenVM vm;
    // The record offers preset efforts and also permits a custom one, so the Custom box is enabled
    // here.
    vm.setModel(modelFromJson(R"({"id": "m", "reasoning_effort_options": ["low", "high"], "reasoning_effort_custom": true})"));
    vm.addKwarg(ChatTemplateKwargEntryKind::reasoningEffort);
    // The editor is bound to the row by its id. It is declared after the view model, so it is
    // destroyed before the model it works on.
    EntryEditor editor(vm, nullptr, vm.chatTemplateEntries().first().id);
    editor.resize(500, editor.heightForWidth(500));
    editor.show();
    ModelSettingsScreenFixture::settle();
    const QCheckBox* custom = editor.customEffortCheckbox();
    const QCheckBox* force = editor.forceCheckbox();
    EXPECT_TRUE(custom->isEnabled());
    // The boxes may differ slightly in height, so centres less than 3 pixels apart count as the
    // same line.
    EXPECT_LT(qAbs(force->geometry().center().y() - custom->geometry().center().y()), 3);
    EXPECT_GT(force->geometry().left(), custom->geometry().right());

    // One pixel below the width that the effort controls ask for is just too narrow for a single
    // line, so Force has to move under Custom and line up with its left edge.
    const int narrow = editor.effortLayout()->sizeHint().width() - 1;
    editor.resize(narrow, editor.heightForWidth(narrow));
    ModelSettingsScreenFixture::settle();
    EXPECT_GT(force->geometry().top(), custom->geometry().bottom());
    EXPECT_EQ(force->geometry().left(), custom->geometry().left());

    // Custom swaps the preset choice for a typed value; both are kept.
    editor.customEffortCheckbox()->click();
    // The popup and the input trade places by being hidden and shown, and the row records which of
    // the two is in use.
    EXPECT_TRUE(editor.valuePopup()->isHidden());
    EXPECT_FALSE(editor.customEffortInput()->isHidden());
    EXPECT_TRUE(vm.chatTemplateEntries().first().usesCustomReasoningEffort);
}

}
