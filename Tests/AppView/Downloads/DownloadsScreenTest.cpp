// The Downloads screen over the development server: both hubs with the search
// open, tasks running and the suggestions, the form's Download button, task
// rows updated in place, the mirror editor; rendered light and dark at 1x and
// 2x for review.
#include "AppView/AppViewFixture.h"

#include "AppView/Screens/Downloads/DownloadsHubForm.h"
#include "AppView/Screens/Downloads/DownloadsScreen.h"
#include "AppView/Screens/Downloads/DownloadsSearchList.h"
#include "AppView/Screens/Downloads/DownloadsSuggestedSection.h"
#include "AppView/Screens/Downloads/DownloadsTaskSection.h"
#include "AppView/Screens/Common/ModelCardSheet.h"
#include "AppView/Screens/Common/ScreenRegistry.h"
#include "AppView/ViewModels/Downloads/DownloadsScreenVM.h"
#include "Net/DTO/StartHFDownloadResponse.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/SyncReply.h"
#include "Theme/Appearance.h"
#include "AppView/ViewModels/Common/DownloadsText.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTest>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Drives the whole Downloads screen against a development server owned by the fixture. A test
// creates tasks over HTTP through the fixture's own client, then shows a screen that polls and
// loads through the app's client, and waits for the view model or the rows to reach a state before
// it reads the widgets. Text is read only from labels not hidden within the widget asked about, so
// hidden forms and rows don't count. After a direct change to the view model the pending events
// are processed first, which lets the widgets catch up.
QStringList texts(const QWidget& widget)
{
    QStringList found;
    for (const ThemeText* text : widget.findChildren<ThemeText*>())
        if (text->isVisibleTo(&widget))
            found << text->text();
    return found;
}

// The name ends up in the render's name, so two looks must not share one.
const Look screenLooks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

class DownloadsScreenTest : public ::testing::Test {
protected:
    DownloadsScreenTest()
    {
        // The app's services bring a client of their own, so it is pointed at this test's server
        // here, before a test can build a screen on it.
        app.services->client().setHost(QStringLiteral("127.0.0.1"));
        app.services->client().setPort(server.port());
    }

    // Blocks until the server has answered, so the returned id can be used at once. The reply must
    // carry a task: the repository has to be one the server accepts and is not already
    // downloading.
    QString startTask(const QString& repo, std::optional<QList<QString>> files = std::nullopt)
    {
        return runTask(client.startHFDownload(repo, QString(), std::move(files))).task->taskId;
    }

    // Forces a status through the development server's own endpoint instead of waiting for a
    // download to get there. The fatal assertion ends only this helper; the calling test goes on
    // with the failure recorded.
    void setStatus(const QString& taskId, const QString& status, const QString& error = QString())
    {
        QNetworkRequest request(server.url(QStringLiteral("/__dev/hub-task")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QJsonObject body{{"hub", "hf"}, {"task_id", taskId}, {"status", status}};
        // Without a message the key is left out of the body, not sent empty.
        if (!error.isEmpty())
            body.insert(QStringLiteral("error"), error);
        ASSERT_EQ(awaitReply(nam.post(request, QJsonDocument(body).toJson())).status, 200);
    }

    // A running download, a queued one and three that ended, one of them failed with a message.
    void someTasks()
    {
        // Left in the state it starts in, which makes it the running one. Two files are named so
        // that the row's title has to join them.
        startTask(QStringLiteral("unsloth/gemma-3-4b-it-GGUF"),
                  QList<QString>{"gemma-3-4b-it-Q4_K_M.gguf", "mmproj-F16.gguf"});
        setStatus(startTask(QStringLiteral("mlx-community/Llama-3.2-1B-Instruct-4bit")), QStringLiteral("pending"));
        setStatus(startTask(QStringLiteral("Qwen/Qwen3-0.6B")), QStringLiteral("completed"));
        setStatus(startTask(QStringLiteral("mlx-community/gemma-3-4b-it-4bit")), QStringLiteral("failed"));
        setStatus(startTask(QStringLiteral("openai/whisper-tiny")), QStringLiteral("paused"));
    }

    // Typed into the field, as the user does.
    static void type(TextInput* input, const QString& text)
    {
        // Key clicks insert at the cursor, so the old text has to go first. Real key events are
        // used because QLineEdit doesn't emit textEdited for a text set by code.
        input->field()->selectAll();
        input->field()->del();
        QTest::keyClicks(input->field(), text);
    }

    // Waits for the first suggestions. The loading flag alone would not do, since it could also be
    // down before the load begins; the list has to be filled as well.
    static void settle(DownloadsScreen& screen)
    {
        DownloadsScreenVM& vm = screen.viewModel();
        ASSERT_TRUE(waitUntil([&] { return !vm.current().recommended.isEmpty() && !vm.recommendedLoading(); }));
    }

    // Declared first because client asks for its port while being built, and because members are
    // destroyed in reverse order, so the server outlives the client and the app. The low work
    // speed keeps a download advancing but unfinished while a test looks at it.
    DevServer server{{.env = {{QStringLiteral("VORN_DEV_WORK_SPEED"), QStringLiteral("0.01")}}}};
    QNetworkAccessManager nam;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
    AppViewFixture app;
};

}

TEST_F(DownloadsScreenTest, ShowsBothHubsWithSearchTasksAndSuggestions)
{
    // The tasks live on the server, so one set serves both looks; each pass builds a new screen
    // that polls them afresh.
    someTasks();
    for (const Look& look : screenLooks) {
        // Made before the screen and destroyed after it, so the screen spends its whole life under
        // this scheme.
        Appearance appearance(look.scheme, false);
        DownloadsScreen screen(*app.services);
        screen.resize(760, 1100);
        screen.show();
        settle(screen);
        DownloadsScreenVM& vm = screen.viewModel();
        // The task list and the hub's availability come from separate requests, so both are
        // awaited, and the message shows which of them was missing.
        ASSERT_TRUE(waitUntil([&] { return vm.activeTasks().size() == 2 && vm.msAvailable(); }))
            << vm.activeTasks().size() << vm.msAvailable();
        type(screen.form(0)->repoField(), QStringLiteral("gemma"));
        // Visible, no longer loading and filled: together these make the render show the finished
        // list instead of a search in progress.
        ASSERT_TRUE(waitUntil([&] { return screen.form(0)->searchList()->isVisible()
                                           && !vm.hub(DownloadSource::hf).searchLoading
                                           && !vm.hub(DownloadSource::hf).searchResults.isEmpty(); }));
        QCoreApplication::processEvents();
        const QStringList shown = texts(screen);
        // Downloading and pending both count as running, which gives 2; completed, failed and
        // paused make up the 3 recent ones.
        EXPECT_TRUE(shown.contains(QStringLiteral("2 running")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Recent: 3")));
        EXPECT_TRUE(shown.contains(QStringLiteral("unsloth/gemma-3-4b-it-GGUF · gemma-3-4b-it-Q4_K_M.gguf, mmproj-F16.gguf")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Filtered by free RAM")));
        EXPECT_TRUE(shown.contains(QStringLiteral("huggingface.co")));
        renderScreen(screen, QSize(760, 1100), QStringLiteral("downloads-hf-") + look.name);

        vm.setSource(DownloadSource::ms);
        ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::ms).recommended.isEmpty() && !vm.recommendedLoading(); }));
        QCoreApplication::processEvents();
        // There is one form per hub, 0 for Hugging Face and 1 for ModelScope. Both stay in
        // existence and the switch only changes which one is visible.
        EXPECT_FALSE(screen.form(0)->isVisible());
        EXPECT_TRUE(screen.form(1)->isVisible());
        // The tasks were started on Hugging Face, so an empty list here shows that the hubs' tasks
        // are kept apart.
        EXPECT_TRUE(texts(screen).contains(QStringLiteral("No active tasks")));
        EXPECT_TRUE(texts(screen).contains(QStringLiteral("modelscope.cn")));
        renderScreen(screen, QSize(760, 700), QStringLiteral("downloads-ms-") + look.name);
    }
}

TEST_F(DownloadsScreenTest, TaskRowsAreUpdatedInPlaceByEachPoll)
{
    const QString id = startTask(QStringLiteral("unsloth/gemma-3-4b-it-GGUF"));
    DownloadsScreen screen(*app.services);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.activeSection()->rowFor(id) != nullptr; }))
        << screen.viewModel().lastError().value_or("no error").toStdString() << " " << screen.viewModel().isPolling();
    DownloadsTaskRow* row = screen.activeSection()->rowFor(id);
    // Copied as a number, because the same row object gets a newer task with the next poll and a
    // reference would move along with it.
    const double progress = row->task().progress;
    // The row is looked up again on each try instead of through the pointer above, so a rebuilt
    // row could not leave this reading freed memory. The comparison below then checks that it was
    // not rebuilt.
    ASSERT_TRUE(waitUntil([&] { return screen.activeSection()->rowFor(id)->task().progress > progress; }));
    EXPECT_EQ(screen.activeSection()->rowFor(id), row);  // the same row, refreshed

    // The status is changed on the server alone; the next poll has to move the row from one
    // section to the other.
    setStatus(id, QStringLiteral("stalled"));
    ASSERT_TRUE(waitUntil([&] { return screen.recentSection()->rowFor(id) != nullptr; }));
    EXPECT_EQ(screen.activeSection()->rowFor(id), nullptr);
    EXPECT_EQ(screen.recentSection()->rowFor(id)->findChild<StatusPill*>()->status().label, QStringLiteral("Stalled"));
    EXPECT_FALSE(screen.recentSection()->rowFor(id)->findChild<VORNButton*>()->isVisibleTo(&screen));  // no Retry
}

TEST_F(DownloadsScreenTest, AFailedTaskShowsItsReasonInTheRecentList)
{
    const QString failed = startTask(QStringLiteral("mlx-community/gemma-3-4b-it-4bit"));
    setStatus(failed, QStringLiteral("failed"), QStringLiteral("No space left on device"));
    // A task that ended well, for contrast: its row has an error label too, so the test asks
    // whether the label is visible and not whether it exists.
    const QString done = startTask(QStringLiteral("Qwen/Qwen3-0.6B"));
    setStatus(done, QStringLiteral("completed"));
    DownloadsScreen screen(*app.services);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.recentSection()->rowFor(failed) && screen.recentSection()->rowFor(done); }));
    QCoreApplication::processEvents();
    ThemeText* reason = screen.recentSection()->rowFor(failed)->errorText();
    EXPECT_TRUE(reason->isVisibleTo(&screen));
    EXPECT_EQ(reason->text(), QStringLiteral("No space left on device"));
    EXPECT_FALSE(screen.recentSection()->rowFor(done)->errorText()->isVisibleTo(&screen));
    renderScreen(screen, QSize(760, 900), QStringLiteral("downloads-failed-reason"));
}

TEST_F(DownloadsScreenTest, DownloadButtonFollowsTheFieldAndOpensTheCardOnItsFiles)
{
    DownloadsScreen screen(*app.services);
    screen.show();
    settle(screen);
    DownloadsHubForm* form = screen.form(0);
    EXPECT_FALSE(form->downloadButton()->isEnabled());
    EXPECT_EQ(form->downloadButton()->symbol(), QStringLiteral("icloud.and.arrow.down"));
    type(form->repoField(), QStringLiteral("   "));
    // The button follows the raw text, so blanks enable it. Trimming comes with the click, and
    // when nothing is left no card opens.
    EXPECT_TRUE(form->downloadButton()->isEnabled());
    form->downloadButton()->click();  // spaces only: nothing opens
    EXPECT_EQ(screen.cardSheet(), nullptr);

    type(form->repoField(), QStringLiteral(" unsloth/gemma-3-4b-it-GGUF "));
    QTest::keyClick(form->repoField()->field(), Qt::Key_Return);
    // No wait is needed: the card opens while the key event is being handled. Its target carries
    // the id without the spaces typed around it.
    ASSERT_NE(screen.cardSheet(), nullptr);
    EXPECT_EQ(screen.cardSheet()->target(), (ModelCardTarget{QStringLiteral("unsloth/gemma-3-4b-it-GGUF"),
                                                             ModelCardSource::huggingFace, ModelCardTab::files}));
    screen.cardSheet()->reject();
    // The sheet and the view model's target both stand for the one open card, so closing it has to
    // empty both.
    EXPECT_EQ(screen.cardSheet(), nullptr);
    EXPECT_FALSE(screen.viewModel().modelCardTarget());
}

TEST_F(DownloadsScreenTest, MirrorEditorOpensWithItsDraftAndCancelSendsNothing)
{
    DownloadsScreen screen(*app.services);
    screen.show();
    settle(screen);
    DownloadsScreenVM& vm = screen.viewModel();
    // Opened through the view model, as cancelled below; the form shows or hides the field in
    // response, hence the event processing after each call.
    vm.beginMirrorEdit(DownloadSource::hf);
    QCoreApplication::processEvents();
    TextInput* draft = screen.form(0)->mirrorField();
    EXPECT_TRUE(draft->isVisible());
    type(draft, QStringLiteral("https://mirror.example/"));
    // The draft follows the typing, before anything is saved.
    EXPECT_EQ(vm.hub(DownloadSource::hf).mirrorDraft, QStringLiteral("https://mirror.example/"));
    renderScreen(screen, QSize(760, 700), QStringLiteral("downloads-mirror-editor"));
    vm.cancelMirrorEdit(DownloadSource::hf);
    QCoreApplication::processEvents();
    EXPECT_FALSE(draft->isVisible());
    // The hub is still on its default endpoint, so the typed draft never became the setting.
    EXPECT_FALSE(vm.mirrorIsCustom(DownloadSource::hf));
}

TEST_F(DownloadsScreenTest, SearchRowsTradeTheirCountForTheCardButtonOnHoverAndEscapeDismisses)
{
    DownloadsScreen screen(*app.services);
    screen.resize(760, 900);
    screen.show();
    settle(screen);
    DownloadsScreenVM& vm = screen.viewModel();
    // Set before typing, because a change of format throws the search results away.
    vm.setHfModelFormat(HFModelFormat::all);
    type(screen.form(0)->repoField(), QStringLiteral("mlx"));
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::hf).searchResults.isEmpty()
                                       && !vm.hub(DownloadSource::hf).searchLoading; }));
    QCoreApplication::processEvents();
    DownloadsSearchList* list = screen.form(0)->searchList();
    ASSERT_TRUE(list->isVisible());
    const HFModelInfo first = vm.hub(DownloadSource::hf).searchResults.first();
    // A point near the top left corner, where the first row lies. The widget found is not used
    // further; it only shows that the list has been laid out.
    auto* firstRow = list->childAt(20, 10);
    ASSERT_NE(firstRow, nullptr);
    // The first result must have a download count. Its text must also differ from the other rows'
    // counts, because the checks below search the labels of the whole list.
    const QString count = DownloadsText::countText(*first.downloads);
    EXPECT_TRUE(texts(*list).contains(count));
    // Hover is set by repository id, so the test does not depend on where the pointer is; an empty
    // id ends it.
    list->setHovered(first.repoId);
    QCoreApplication::processEvents();
    EXPECT_FALSE(texts(*list).contains(count));  // the card button took its place
    renderScreen(screen, QSize(760, 900), QStringLiteral("downloads-search-hover"));
    list->setHovered(QString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(texts(*list).contains(count));

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Escape goes through the view model, which marks the search dismissed, and the list's
    // visibility follows from that.
    EXPECT_TRUE(vm.hub(DownloadSource::hf).searchDismissed);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(DownloadsScreenTest, ChangingTheFormatSearchesAgainAndReloadsTheSuggestions)
{
    DownloadsScreen screen(*app.services);
    screen.show();
    settle(screen);
    DownloadsScreenVM& vm = screen.viewModel();
    type(screen.form(0)->repoField(), QStringLiteral("gemma"));
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::hf).searchResults.isEmpty(); }));
    server.clearRequests();
    auto* popup = screen.suggestedSection()->findChildren<Popup*>().value(0);
    ASSERT_NE(popup, nullptr);
    // The index is what the popup shows, while activated stands for the user's pick, so the test
    // emits the signal itself.
    popup->setCurrentIndex(1);  // "GGUF only", as the menu picks it
    emit popup->activated(1);
    // The old results go when the format changes, so a filled list can only come from the new
    // search.
    ASSERT_TRUE(waitUntil([&] { return !vm.recommendedLoading() && !vm.hub(DownloadSource::hf).searchLoading
                                       && !vm.hub(DownloadSource::hf).searchResults.isEmpty(); }));
    EXPECT_EQ(vm.hfModelFormat(), HFModelFormat::gguf);
    EXPECT_EQ(vm.hub(DownloadSource::hf).searchResults.first().repoId, QStringLiteral("unsloth/gemma-3-4b-it-GGUF"));
    EXPECT_FALSE(texts(screen).contains(QStringLiteral("Filtered by free RAM")));  // no hint for GGUF
}

TEST_F(DownloadsScreenTest, TheDownloadsSectionShowsItAndPollsOnlyWhileShown)
{
    // Built through the registry, so this also checks that the downloads section leads to this
    // screen.
    std::unique_ptr<QWidget> built(
        ScreenRegistry::makeScreen({AppSection::downloads, false}, ScreenContext{*app.services, QString()}));
    auto* screen = qobject_cast<DownloadsScreen*>(built.get());
    ASSERT_NE(screen, nullptr);
    // Building the screen does not start the poll. Showing and hiding switch it on and off at
    // once, which is why no wait stands between those calls and the checks.
    EXPECT_FALSE(screen->viewModel().isPolling());
    screen->show();
    EXPECT_TRUE(screen->viewModel().isPolling());
    screen->hide();
    EXPECT_FALSE(screen->viewModel().isPolling());
}
