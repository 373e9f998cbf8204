/*
 * Exercises the model settings screen as a user would, through clicks, menu actions and key
 * presses, against a development server that can be told to stall, delay or fail a path. Tests
 * check three places: the widgets, the view model behind them and the requests the server counted.
 * The open model and page live in the application services, so moving between pages changes the
 * services and the screen follows. Since replies and redraws arrive through the event loop, checks
 * usually come after a wait on a condition or a settle.
 */
#include "ModelSettingsScreenFixture.h"

#include "AppView/Screens/ModelSettings/EnginePage.h"
#include "AppView/Screens/ModelSettings/ModelSettingsHeader.h"
#include "AppView/Screens/ModelSettings/SettingsApplySheet.h"
#include "AppView/Screens/ModelSettings/SnapshotMenu.h"
#include "AppView/Screens/ModelSettings/SnapshotPresentation.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/NavRow.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Page = ModelSettingsPage;
using Fixture = ModelSettingsServer;

class ModelSettingsScreenTest : public testing::Test {
protected:
    ModelSettingsScreenFixture rig;
};

// Keeps the order of the rows, so comparing the result checks their sequence as well as which ones
// exist.
QList<Page> rowPages(const TopPage& top)
{
    QList<Page> pages;
    for (const auto& [page, row] : top.rows())
        pages << page;
    return pages;
}

// One kind of model and the rows its top page must list, in order.
struct KindCase {
    const char* name;
    QString modelID;
    QList<Page> rows;
};

void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << c.name;
}

class TopPageRows : public testing::TestWithParam<KindCase> {
protected:
    ModelSettingsScreenFixture rig;
};

// The expected header texts come from the same static helpers the header offers, so this test pins
// which model is shown and not the wording.
TEST_P(TopPageRows, OpeningAModelShowsItsHeaderAndTheRowsOfItsKind)
{
    const KindCase& c = GetParam();
    auto screen = rig.open(c.modelID);
    ASSERT_NE(screen->header(), nullptr);
    const ModelDTO& model = *screen->viewModel().model();
    EXPECT_EQ(screen->header()->titleText(), ModelSettingsHeader::title(model));
    // Only the end is compared, which leaves room for other text in front of the model's own line.
    EXPECT_TRUE(screen->header()->secondaryText().endsWith(ModelSettingsHeader::secondaryLine(model)));
    EXPECT_NE(screen->header()->copyButton(), nullptr);
    ASSERT_NE(screen->topPage(), nullptr);
    EXPECT_EQ(rowPages(*screen->topPage()), c.rows);
    // Each row carries its page's summary.
    for (const auto& [page, row] : screen->topPage()->rows())
        EXPECT_EQ(row->valueText()->text(), screen->viewModel().summary(page));
}

const QList<Page> allRows{Page::profiles, Page::acceleration, Page::memory, Page::advanced, Page::experimental};
const QList<Page> plainRows{Page::profiles, Page::advanced};

// The GGUF model lists every row although an external engine serves it. Its engine pages are
// dimmed and locked rather than left out, as a later test shows.
INSTANTIATE_TEST_SUITE_P(Kinds, TopPageRows,
                         testing::Values(KindCase{"language", Fixture::plain, allRows},
                                         KindCase{"diffusion", Fixture::diffusion, plainRows},
                                         KindCase{"embedding", Fixture::embedder, plainRows},
                                         KindCase{"gguf", Fixture::gguf, allRows}),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Without a model the top page lists the rows of a language model, the widest set, and the header
// has no id to copy.
TEST_F(ModelSettingsScreenTest, BeforeTheFirstLoadTheHeaderShowsADashAndEveryRow)
{
    // Holds the model list back, which keeps the screen in its state before the first load.
    rig.fixture.server.setFaults({{"/admin/api/models", QJsonObject{{"stall", true}}}});
    // Built directly, because the rig's open() would wait for a model that cannot arrive here.
    ModelSettingsScreen screen(*rig.services, Fixture::plain);
    ModelSettingsScreenFixture::settle();
    EXPECT_EQ(screen.header()->titleText(), QStringLiteral("—"));
    EXPECT_EQ(screen.header()->copyButton(), nullptr);
    EXPECT_EQ(screen.header()->secondaryText(), QString());
    EXPECT_EQ(rowPages(*screen.topPage()), allRows);
}

// Walks from the top page to a page, across to another page, then back twice. The first step back
// clears the page and keeps the model; the second clears the model.
TEST_F(ModelSettingsScreenTest, RowsOpenPagesOnAFreshScrollViewAndBackGoesUpOneLevel)
{
    auto screen = rig.open(Fixture::plain);
    QTest::mouseClick(screen->topPage()->row(Page::advanced), Qt::LeftButton);
    // The click changes the services' page, and the screen replaces its top page in response,
    // which is why topPage() is null next.
    EXPECT_EQ(rig.services->modelDetailPage(), Page::advanced);
    EXPECT_EQ(screen->topPage(), nullptr);
    EXPECT_EQ(screen->backButton()->accessibleName(), QStringLiteral("Back to Model Settings"));
    // Kept only to compare addresses. It must not be dereferenced once the page has changed, since
    // the old scroll area may be gone.
    const QScrollArea* first = screen->scrollArea();
    // Goes from one page straight to another, so the new scroll view is not merely the result of
    // passing through the top page.
    rig.services->setModelDetailPage(Page::profiles);
    ModelSettingsScreenFixture::settle();
    EXPECT_NE(screen->scrollArea(), first);
    EXPECT_EQ(screen->scrollArea()->verticalScrollBar()->value(), 0);
    EXPECT_NE(screen->profilesTab(), nullptr);

    screen->backButton()->click();
    EXPECT_EQ(rig.services->modelDetailPage(), std::nullopt);
    EXPECT_EQ(rig.services->modelDetailID(), Fixture::plain);
    EXPECT_EQ(screen->backButton()->accessibleName(), QStringLiteral("Back to Models"));
    screen->backButton()->click();
    EXPECT_EQ(rig.services->modelDetailID(), std::nullopt);
}

// Runs the question twice, first cancelled and then confirmed, and counts the requests after each.
TEST_F(ModelSettingsScreenTest, ResetAsksFirstThenResetsOnTheServerAndReloads)
{
    rig.fixture.storeSettings(Fixture::plain, R"({"temperature": 1.3})");
    auto screen = rig.open(Fixture::plain);
    // The test later waits for an empty temperature, which would prove nothing if the field had
    // not held 1.3 first.
    ASSERT_EQ(screen->viewModel().temperature(), QStringLiteral("1.3"));
    const QString resetPath = QStringLiteral("/admin/api/models/") + Fixture::plain + QStringLiteral("/settings/reset");

    screen->snapshotMenu()->resetAction()->trigger();
    QMessageBox* confirmation = screen->presentation()->resetConfirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->text(), QStringLiteral("Reset every setting of this model?"));
    // Cancel sends nothing.
    confirmation->findChild<QPushButton*>(QStringLiteral("reset-cancel"))->click();
    // The message box goes away through queued events, so its absence can be checked only after
    // they ran.
    ModelSettingsScreenFixture::settle();
    EXPECT_FALSE(screen->viewModel().pendingReset());
    EXPECT_EQ(screen->presentation()->resetConfirmation(), nullptr);
    EXPECT_EQ(rig.fixture.countRequests(QStringLiteral("POST"), resetPath), 0);

    screen->snapshotMenu()->resetAction()->trigger();
    screen->presentation()->resetConfirmation()->findChild<QPushButton*>(QStringLiteral("reset-confirm"))->click();
    // The question counts as answered on the click itself, before the server has replied.
    EXPECT_FALSE(screen->viewModel().pendingReset());
    // The end of the request alone is not enough: the empty temperature shows that the reset
    // values have also reached the view model.
    ASSERT_TRUE(waitUntil([&] { return !screen->viewModel().isApplyingSettings()
                                    && screen->viewModel().temperature().isEmpty(); }));
    // One request after two questions, so the cancelled one sent nothing late either.
    EXPECT_EQ(rig.fixture.countRequests(QStringLiteral("POST"), resetPath), 1);
    EXPECT_EQ(screen->footerError(), QString());
}

// Three pages depend on the built-in engine and are wrapped in an EnginePage, which shows a note
// and disables its content when another engine serves the model. Profiles and advanced stay open
// in both cases.
TEST_F(ModelSettingsScreenTest, AnExternalEngineDimsItsRowsAndLocksTheWrappedPages)
{
    auto screen = rig.open(Fixture::gguf);
    // Precondition: if the fixture's model had no external engine, the checks below would fail for
    // the wrong reason.
    ASSERT_FALSE(screen->viewModel().effectiveExternalEngine().isEmpty());
    for (Page page : {Page::acceleration, Page::memory, Page::experimental})
        EXPECT_TRUE(screen->topPage()->row(page)->isDimmed());
    for (Page page : {Page::profiles, Page::advanced})
        EXPECT_FALSE(screen->topPage()->row(page)->isDimmed());

    rig.services->setModelDetailPage(Page::memory);
    ModelSettingsScreenFixture::settle();
    // The cast yields null if the memory page is not wrapped.
    auto* engine = qobject_cast<EnginePage*>(screen->page());
    ASSERT_NE(engine, nullptr);
    // isVisibleTo looks at visibility within the given parent, so the result does not depend on
    // whether the window itself is on screen.
    EXPECT_TRUE(engine->note()->isVisibleTo(engine));
    EXPECT_FALSE(engine->content()->isEnabled());

    // The same page of a model the built-in engine serves is editable.
    rig.services->setModelDetailID(Fixture::plain);
    // No main window is there to pass the new id on, so the screen is told directly. The page is
    // not rebuilt for the new model, and the checks below rely on that by still using the same
    // engine pointer.
    screen->setModelID(Fixture::plain);
    ModelSettingsScreenFixture::waitLoaded(*screen, Fixture::plain);
    EXPECT_FALSE(engine->note()->isVisibleTo(engine));
    EXPECT_TRUE(engine->content()->isEnabled());
}

// Follows one sheet through its life: an empty recipe, an apply in progress, the result, and
// closing. While the request runs, neither Escape nor reject() may close it, because the outcome
// must still have a place to show.
TEST_F(ModelSettingsScreenTest, TheApplySheetCannotBeDismissedWhileApplying)
{
    auto screen = rig.open(Fixture::plain);
    const QString recipePath = QStringLiteral("/admin/api/models/") + Fixture::plain + QStringLiteral("/settings/recipe");
    screen->snapshotMenu()->recipeAction()->trigger();
    SettingsApplySheet* sheet = screen->presentation()->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->content(), SettingsApplySheet::Content::recipeInput);
    VORNButton* apply = sheet->button(QStringLiteral("Apply"));
    EXPECT_FALSE(apply->isEnabled());
    // Text made only of spaces and line breaks counts as empty.
    sheet->recipeEditor()->setPlainText(QStringLiteral(" \n "));
    EXPECT_FALSE(apply->isEnabled());

    // The delayed reply leaves time for the checks that need a running apply. Without it the
    // request could finish during the settle.
    rig.fixture.server.setFaults({{recipePath, QJsonObject{{"delay", 1.0}}}});
    sheet->recipeEditor()->setPlainText(QStringLiteral("temperature: 0.4"));
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    ASSERT_TRUE(screen->viewModel().isApplyingSettings());
    ModelSettingsScreenFixture::settle();
    EXPECT_FALSE(screen->snapshotMenu()->button()->isEnabled());
    EXPECT_TRUE(screen->snapshotMenu()->spinner()->isVisibleTo(screen->snapshotMenu()));
    EXPECT_FALSE(sheet->button(QStringLiteral("Cancel"))->isEnabled());
    // Tries both ways out, the key and the direct call. The outcome, the sheet pointer and its
    // visibility must all be unchanged afterwards.
    QTest::keyClick(sheet, Qt::Key_Escape);
    sheet->reject();
    EXPECT_TRUE(screen->viewModel().applyOutcome().has_value());
    EXPECT_EQ(screen->presentation()->sheet(), sheet);
    EXPECT_TRUE(sheet->isVisible());

    ASSERT_TRUE(waitUntil([&] { return !screen->viewModel().isApplyingSettings(); }));
    ModelSettingsScreenFixture::settle();
    // On a mismatch the apply error is printed, which tells a refused recipe from a sheet that did
    // not follow.
    EXPECT_EQ(sheet->content(), SettingsApplySheet::Content::result) << screen->viewModel().applyError().value_or("").toStdString();
    EXPECT_TRUE(sheet->button(QStringLiteral("Close"))->isEnabled());
    // With the apply finished the same call works: the outcome is cleared at once, while the sheet
    // itself goes only after queued events ran.
    sheet->reject();
    EXPECT_FALSE(screen->viewModel().applyOutcome().has_value());
    ModelSettingsScreenFixture::settle();
    EXPECT_EQ(screen->presentation()->sheet(), nullptr);

    // Opened again, the recipe starts empty.
    screen->snapshotMenu()->recipeAction()->trigger();
    EXPECT_EQ(screen->presentation()->sheet()->recipeEditor()->toPlainText(), QString());
}

// A server's reply can contain markup, and a QLabel left at its default format would detect and
// render it.
TEST_F(ModelSettingsScreenTest, AnErrorBodyInTheApplySheetIsShownAsPlainText)
{
    auto screen = rig.open(Fixture::plain);
    const QString recipePath = QStringLiteral("/admin/api/models/") + Fixture::plain + QStringLiteral("/settings/recipe");
    // Holds a styled heading and an image that points at a local file, so rendering it would
    // change the look and could read from disk.
    const QString body = QStringLiteral("<h1 style=\"color:red\">Engine failure</h1><img src=\"file:///etc/hosts\">");
    rig.fixture.server.setFaults({{recipePath, QJsonObject{{"status", 500}, {"text", body}}}});
    screen->snapshotMenu()->recipeAction()->trigger();
    SettingsApplySheet* sheet = screen->presentation()->sheet();
    ASSERT_NE(sheet, nullptr);
    sheet->recipeEditor()->setPlainText(QStringLiteral("temperature: 0.4"));
    sheet->button(QStringLiteral("Apply"))->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->viewModel().isApplyingSettings(); }));
    ModelSettingsScreenFixture::settle();
    auto* error = sheet->findChild<QLabel*>(QStringLiteral("apply-error"));
    ASSERT_NE(error, nullptr);
    // The body follows the status unchanged, tags included.
    EXPECT_EQ(error->text(), QStringLiteral("HTTP 500: ") + body);
    // Every label of the sheet draws its text as it stands: no heading, colour or image from the reply.
    for (const QLabel* label : sheet->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    sheet->reject();
}

// Showing the error must leave the editor alone. Setting its text again would send the caret back
// to the start.
TEST_F(ModelSettingsScreenTest, AFailedRecipeApplyKeepsTheCaretWhereTheUserLeftIt)
{
    auto screen = rig.open(Fixture::plain);
    const QString recipePath = QStringLiteral("/admin/api/models/") + Fixture::plain + QStringLiteral("/settings/recipe");
    rig.fixture.server.setFaults({{recipePath, QJsonObject{{"status", 500}, {"text", "no"}}}});
    screen->snapshotMenu()->recipeAction()->trigger();
    SettingsApplySheet* sheet = screen->presentation()->sheet();
    ASSERT_NE(sheet, nullptr);
    // Typed key by key instead of set as a whole, so the caret ends up behind the text as it does
    // for a user.
    QTest::keyClicks(sheet->recipeEditor(), QStringLiteral("temperature: 0.4"));
    sheet->button(QStringLiteral("Apply"))->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->viewModel().isApplyingSettings(); }));
    ModelSettingsScreenFixture::settle();
    ASSERT_TRUE(screen->viewModel().applyError().has_value());
    QPlainTextEdit* editor = sheet->recipeEditor();
    // "temperature: 0.4" has 16 characters, so position 16 is its end.
    EXPECT_EQ(editor->textCursor().position(), 16);
    // Typing on proves the caret in use: at the end the text becomes "temperature: 0.45", at the
    // start it would be "5temperature: 0.4".
    QTest::keyClicks(editor, QStringLiteral("5"));
    EXPECT_EQ(sheet->recipeText(), QStringLiteral("temperature: 0.45"));
    sheet->reject();
}

// One sheet content covers both fetching and listing, and the Close button tells them apart: it is
// disabled until the candidates have arrived.
TEST_F(ModelSettingsScreenTest, TheOptimalSheetFetchesThenListsCandidatesAndAppliesOne)
{
    auto screen = rig.open(Fixture::plain);
    ModelSettingsScreenVM& vm = screen->viewModel();
    const QString base = QStringLiteral("/admin/api/models/") + Fixture::plain + QStringLiteral("/settings/optimal");
    // Keeps the fetch running long enough to check the sheet in that state.
    rig.fixture.server.setFaults({{base, QJsonObject{{"delay", 0.6}}}});
    screen->snapshotMenu()->optimalAction()->trigger();
    SettingsApplySheet* sheet = screen->presentation()->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->content(), SettingsApplySheet::Content::candidates);
    EXPECT_FALSE(sheet->button(QStringLiteral("Close"))->isEnabled());
    EXPECT_TRUE(sheet->texts().contains(
        QStringLiteral("Fetching the best benchmark results from %1...").arg(SettingsApplySheet::siteHost())));

    ASSERT_TRUE(waitUntil([&] { return !vm.isApplyingSettings(); }));
    ModelSettingsScreenFixture::settle();
    // Looked up again, since the sheet may have been replaced when the candidates arrived.
    sheet = screen->presentation()->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->button(QStringLiteral("Close"))->isEnabled());
    VORNButton* apply = sheet->button(QStringLiteral("Apply"));
    ASSERT_NE(apply, nullptr);
    apply->click();
    // Relies on the click raising the applying flag before it returns. Otherwise the wait would
    // end at once and the sheet would still show the candidates.
    ASSERT_TRUE(waitUntil([&] { return !vm.isApplyingSettings(); }));
    ModelSettingsScreenFixture::settle();
    EXPECT_EQ(sheet->content(), SettingsApplySheet::Content::result) << vm.applyError().value_or("").toStdString();

    // A recipe chosen after a failure starts without the old error.
    vm.setApplyError(QStringLiteral("Earlier failure"));
    sheet->button(QStringLiteral("Close"))->click();
    screen->snapshotMenu()->recipeAction()->trigger();
    EXPECT_EQ(vm.applyError(), std::nullopt);
    EXPECT_EQ(screen->presentation()->sheet()->content(), SettingsApplySheet::Content::recipeInput);
}

// Becoming active reloads the model list only while nothing is unsaved, because a reload would
// overwrite the edit with the server's values.
TEST_F(ModelSettingsScreenTest, ReturningToTheApplicationReloadsButKeepsUnsavedEdits)
{
    auto screen = rig.open(Fixture::plain);
    ModelSettingsScreenVM& vm = screen->viewModel();
    const QString modelsPath = QStringLiteral("/admin/api/models");
    // Drops the requests made by opening the screen, so the count below starts from zero.
    rig.fixture.server.clearRequests();
    // Called directly, so the test does not depend on the desktop giving the application focus.
    screen->applicationStateDidChange(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return rig.fixture.countRequests(QStringLiteral("GET"), modelsPath) == 1; }));

    // An autosave that cannot land keeps the working profile dirty.
    rig.fixture.server.setFaults({{QStringLiteral("/admin/api/models/") + Fixture::plain + QStringLiteral("/settings"),
                                   QJsonObject{{"stall", true}}}});
    vm.editProfile(ModelSettingsProperty::temperature, QStringLiteral("0.9"));
    // The second half means something only if the edit is still unsaved here.
    ASSERT_TRUE(vm.profileDirty());
    rig.fixture.server.clearRequests();
    screen->applicationStateDidChange(Qt::ApplicationInactive);
    screen->applicationStateDidChange(Qt::ApplicationActive);
    // A request that must not happen offers no condition to wait for, so a reload is given 200 ms
    // to show up.
    spin(200);
    EXPECT_EQ(rig.fixture.countRequests(QStringLiteral("GET"), modelsPath), 0);
    EXPECT_EQ(vm.temperature(), QStringLiteral("0.9"));
}

// The address handed to the browser must carry no key, neither as a value nor as a query
// parameter, since addresses end up in histories and logs.
TEST_F(ModelSettingsScreenTest, OpenClusterNeverPutsTheKeyInTheAddress)
{
    AppConfig config = rig.services->config();
    config.apiKey = QStringLiteral("secret-key-123");
    config.bindAddress = QStringLiteral("0.0.0.0");
    rig.services->setConfig(config);
    auto screen = rig.open(Fixture::plain);
    QList<QUrl> opened;
    // Replaces the opener with a recorder, so no browser starts and the number of opened links can
    // be checked.
    screen->openURL = [&](const QUrl& url) { opened << url; };
    screen->openCluster();
    ASSERT_EQ(opened.size(), 1);
    const QString address = opened.first().toString();
    EXPECT_FALSE(address.contains(QStringLiteral("secret-key-123")));
    // Decoded first, so that a percent-encoded parameter would be found too.
    EXPECT_FALSE(opened.first().query(QUrl::FullyDecoded).contains(QStringLiteral("key=")));
    EXPECT_EQ(opened.first().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(opened.first().port(), int(config.port));
    // The target holds its own question mark and equals sign, which may be encoded inside the
    // outer query; decoding makes the comparison independent of that.
    EXPECT_EQ(opened.first().query(QUrl::FullyDecoded), QStringLiteral("redirect=/admin/dashboard?tab=cluster"));
}

// The footer does not exist until there is an error to show.
TEST_F(ModelSettingsScreenTest, TheFooterShowsTheLastErrorUnderThePage)
{
    auto screen = rig.open(Fixture::plain);
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("model-settings-footer")), nullptr);
    screen->viewModel().setLastError(QStringLiteral("The server said no."));
    ModelSettingsScreenFixture::settle();
    // Searched by object name after each change, because an earlier pointer could refer to a
    // footer that has been rebuilt or removed.
    auto* footer = screen->findChild<QWidget*>(QStringLiteral("model-settings-footer"));
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisibleTo(screen.get()));
    screen->viewModel().setLastError(std::nullopt);
    ModelSettingsScreenFixture::settle();
    footer = screen->findChild<QWidget*>(QStringLiteral("model-settings-footer"));
    // Accepts both a removed footer and a hidden one, as either leaves nothing on the page.
    EXPECT_TRUE(footer == nullptr || !footer->isVisibleTo(screen.get()));
}

}
