// The Models screen over the development server's library: both sections with
// data and empty, the footer error, polling while shown, and the confirmation
// before a deletion; rendered light and dark at 1x and 2x for review.
#include "AppView/AppViewFixture.h"

#include "AppView/Screens/Common/ModelCardSheet.h"
#include "AppView/Screens/Common/ModelsLibraryRow.h"
#include "AppView/Screens/Models/ModelsScreen.h"
#include "AppView/ViewModels/Models/ModelsScreenVM.h"
#include "Net/DTO/ModelSettingsPatch.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "Theme/Appearance.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/FormatBytes.h"
#include "Theme/ThemeText.h"

#include <QDir>
#include <QJsonObject>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

void render(QWidget& screen, const QString& name) { renderScreen(screen, QSize(720, 560), name); }

// Collects the text of the ThemeText children at any depth, hidden ones included, so finding a
// text here does not prove that it is visible.
QStringList texts(const QWidget& screen)
{
    QStringList found;
    for (const ThemeText* text : screen.findChildren<ThemeText*>())
        found << text->text();
    return found;
}

// The tests that loop over these build a new appearance, view model and screen for each look, and
// the name ends the render's name.
const Look screenLooks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

// Starts with three models on disk, of which gemma-3-12b-it is a favourite and Qwen3-8B-4bit has
// been asked to load. The folders are written first because the two requests name models that the
// server must find.
class ModelsScreenTest : public ::testing::Test {
protected:
    ModelsScreenTest()
    {
        for (const char* id : {"Qwen3-8B-4bit", "gemma-3-12b-it", "bge-small-en"})
            TestFiles::writeText(server.basePath() + QStringLiteral("/models/") + QString::fromLatin1(id)
                                     + QStringLiteral("/config.json"),
                                 R"({"model_type": "llama"})");
        ModelSettingsPatch favorite;
        favorite.isFavorite = true;
        runTask(client.updateModelSettings(QStringLiteral("gemma-3-12b-it"), favorite));
        runTask(client.loadModel(QStringLiteral("Qwen3-8B-4bit")));
    }

    // refresh() takes no client, so start() has to hand one over first; stop() then ends the
    // polling, and the list comes from the single refresh that is waited for. A failed assertion
    // here leaves just this helper, not the calling test.
    void listed(ModelsScreenVM& vm)
    {
        vm.start(&client);
        vm.stop();
        runTask(vm.refresh());
        ASSERT_FALSE(vm.lastError());
    }

    // Declared before the client, which needs the port, and therefore destroyed after it.
    DevServer server;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
};

}

// The screen is built before the list arrives, so this also checks that it follows changes in the
// view model.
TEST_F(ModelsScreenTest, ShowsBothSectionsWithData)
{
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        AppViewFixture app;
        ModelsScreenVM vm;
        ModelsScreen screen(*app.services, vm);
        listed(vm);
        // The loaded model counts here too: the library section has a row for each of the three.
        EXPECT_EQ(screen.findChildren<ModelsLibraryRow*>().size(), 3);
        EXPECT_FALSE(texts(screen).contains(QStringLiteral("No models loaded")));
        // filter() matches part of a text, so exactly one text may hold " loaded · ", and it must
        // start with the number 1.
        EXPECT_EQ(texts(screen).filter(QStringLiteral(" loaded · ")).size(), 1);
        EXPECT_TRUE(texts(screen).filter(QStringLiteral(" loaded · ")).value(0).startsWith(u'1'));
        render(screen, QStringLiteral("models-library-") + look.name);
    }
}

// A list that has not come yet is no empty library: until the server's first
// answer both sections say the list is loading; an empty answer then shows
// the empty state.
TEST(ModelsScreenList, ShowsLoadingUntilTheFirstListThenTheEmptyState)
{
    // Built with the same formatBytes() so that the expectation does not depend on how zero bytes
    // are written.
    const QString emptyLibrary = QStringLiteral("Models: 0 · ") + formatBytes(0) + QStringLiteral(" on disk");
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        DevServer server;  // no model folders
        // Set before the screen is shown, so that its first poll already gets no answer.
        server.setFaults({{QStringLiteral("GET /admin/api/models"), QJsonObject{{"stall", true}}}});
        AppViewFixture app(server.port());
        ModelsScreenVM vm;
        ModelsScreen screen(*app.services, vm);
        screen.show();  // polls the server through the services' client
        // Once the request is in the log the screen is truly waiting, and the texts read next
        // belong to that state and not to the time before the poll.
        ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("GET", "/admin/api/models").isEmpty(); }));
        const QStringList waiting = texts(screen);
        // One for each section.
        EXPECT_EQ(waiting.count(QStringLiteral("Loading models…")), 2) << waiting.join(u'|').toStdString();
        for (const QString& claim : {QStringLiteral("No models discovered"), QStringLiteral("No models loaded"), emptyLibrary})
            EXPECT_FALSE(waiting.contains(claim)) << claim.toStdString();
        render(screen, QStringLiteral("models-loading-") + look.name);

        // The stalled reply never comes; a later one answers the screen.
        server.setFaults({});
        // Clearing the faults does not revive the stalled request, so a new one is sent and waited
        // for.
        runTask(vm.refresh());
        const QStringList answered = texts(screen);
        EXPECT_FALSE(answered.contains(QStringLiteral("Loading models…")));
        for (const QString& claim : {QStringLiteral("No models discovered"), QStringLiteral("No models loaded"), emptyLibrary})
            EXPECT_TRUE(answered.contains(claim)) << claim.toStdString();
        render(screen, QStringLiteral("models-empty-") + look.name);
    }
}

// Building the screen must not start the polling; showing it does and hiding it stops it, which is
// checked at each step.
TEST_F(ModelsScreenTest, PollsOnlyWhileShownAndShowsErrorsInTheFooter)
{
    AppViewFixture app;
    ModelsScreenVM vm;
    ModelsScreen screen(*app.services, vm);
    EXPECT_FALSE(vm.isPolling());
    screen.show();
    EXPECT_TRUE(vm.isPolling());
    // The fixture's client has no server behind it: the failed poll reaches the footer.
    ASSERT_TRUE(waitUntil([&] { return screen.findChild<FooterBar*>() != nullptr; }));
    EXPECT_FALSE(screen.findChild<FooterBar*>()->errorText()->text().isEmpty());
    screen.hide();
    EXPECT_FALSE(vm.isPolling());
}

// Setting the pending id is what opens the question. The box can be found right afterwards and the
// test runs on, so the screen must not block while it is open. Cancelling has to clear the id as
// well, since that state belongs to the view model and not to the box.
TEST_F(ModelsScreenTest, AsksBeforeDeletingAndCancelKeepsTheModel)
{
    AppViewFixture app;
    ModelsScreenVM vm;
    ModelsScreen screen(*app.services, vm);
    listed(vm);
    vm.setPendingRemoveID(QStringLiteral("bge-small-en"));
    auto* box = screen.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Delete this model from disk?"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("The model files will be permanently removed from disk and "
                                                     "unloaded if currently running."));
    box->reject();
    EXPECT_FALSE(vm.pendingRemoveID());
    // The folder on disk is the proof that no deletion was carried out.
    EXPECT_TRUE(QDir(server.basePath() + QStringLiteral("/models/bge-small-en")).exists());
}

// Return presses the default button of a message box. The test therefore pins cancel as both the
// default and the escape button, then sends a real key press to see that the model survives.
TEST_F(ModelsScreenTest, EnterOnTheDeleteQuestionKeepsTheModel)
{
    AppViewFixture app;
    ModelsScreenVM vm;
    ModelsScreen screen(*app.services, vm);
    screen.show();
    listed(vm);
    vm.setPendingRemoveID(QStringLiteral("bge-small-en"));
    auto* box = screen.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    QPushButton* remove = DestructiveConfirmation::actionButton(box);
    QPushButton* cancel = DestructiveConfirmation::cancelButton(box);
    ASSERT_TRUE(remove && cancel);
    EXPECT_EQ(remove->text(), QStringLiteral("Delete bge-small-en"));
    EXPECT_EQ(box->buttonRole(remove), QMessageBox::DestructiveRole);
    EXPECT_EQ(box->buttonRole(cancel), QMessageBox::RejectRole);
    EXPECT_EQ(box->defaultButton(), cancel);
    EXPECT_EQ(box->escapeButton(), cancel);
    // Lets pending events run so that the box is ready for the key; the second call lets the
    // effects of closing it arrive before the checks.
    QCoreApplication::processEvents();
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(vm.pendingRemoveID());
    EXPECT_TRUE(QDir(server.basePath() + QStringLiteral("/models/bge-small-en")).exists());
}

// The source file ties the folder to a repository, and the weights differ from what the server's
// hub offers, so the check finds an update. The files are written once: the review is closed
// without starting a download, so the update is still there for the second look.
TEST_F(ModelsScreenTest, TheUpdatePillOpensTheModelCardAndClosingItEndsTheReview)
{
    const QString folder = server.basePath() + QStringLiteral("/models/Qwen3-0.6B-4bit");
    TestFiles::writeText(folder + QStringLiteral("/config.json"), R"({"model_type": "qwen3"})");
    TestFiles::writeText(folder + QStringLiteral("/.vorn-source.json"),
                         R"({"repo_id": "mlx-community/Qwen3-0.6B-4bit", "hub": "hf"})");
    TestFiles::writeText(folder + QStringLiteral("/model.safetensors"), "older weights");
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        AppViewFixture app;
        ModelsScreenVM vm(10ms);
        listed(vm);
        runTask(vm.checkForUpdates(client));
        // Built after the check, so the screen has to take up a status that was set before it
        // could receive any signal.
        ModelsScreen screen(*app.services, vm);
        ASSERT_TRUE(vm.updateStatus());
        EXPECT_TRUE(texts(screen).contains(*vm.updateStatus()));
        render(screen, QStringLiteral("models-updates-") + look.name);

        // The pill is looked up by its accessible name, which also checks that the name tells
        // which model it belongs to.
        QWidget* pill = nullptr;
        for (QWidget* widget : screen.findChildren<QWidget*>()) {
            if (widget->accessibleName() == QStringLiteral("Review update for Qwen3-0.6B-4bit"))
                pill = widget;
        }
        ASSERT_TRUE(pill);
        // Shown before the click, since a mouse event is meant for a visible widget.
        screen.show();
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        ASSERT_TRUE(vm.updateTarget());
        auto* sheet = screen.window()->findChild<ModelCardSheet*>();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->target().repoId, QStringLiteral("mlx-community/Qwen3-0.6B-4bit"));
        // The card opens on the files, because those are what an update is reviewed by.
        EXPECT_EQ(sheet->target().startTab, ModelCardTab::files);
        // Closing the sheet must clear the target in the view model, or the review would still
        // count as open.
        sheet->reject();
        EXPECT_FALSE(vm.updateTarget());
    }
}
