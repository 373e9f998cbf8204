// The Accuracy benchmark screen over the development server: its sections with
// a queue and with results, the benchmark grid, the actions of its buttons and
// the text export; rendered light and dark at 1x and 2x for review.
#include "BenchScreenFixture.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchCard.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchConfiguration.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchGrid.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchQueue.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchResults.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchScreen.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchTextExport.h"
#include "AppView/Screens/Common/BenchDisclosure.h"
#include "AppView/ViewModels/Benchmarks/AccuracyBenchScreenVM.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"
#include "Theme/Appearance.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QEnterEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLayout>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// Buttons that carry only a symbol are found by their tool tip, the others by their text. The
// result is null when nothing matches and the first match when several do.
VORNButton* button(const QWidget& widget, const QString& text)
{
    for (VORNButton* candidate : widget.findChildren<VORNButton*>())
        if (candidate->text() == text || candidate->toolTip() == text)
            return candidate;
    return nullptr;
}

// The labels of the status pills a widget shows.
QStringList pillLabels(const QWidget& widget)
{
    QStringList labels;
    for (const StatusPill* pill : widget.findChildren<StatusPill*>())
        labels << pill->status().label;
    return labels;
}

// Both looks are drawn in the same test, so a test that loops over them has to leave the shared
// view model as it found it.
const Look benchLooks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

// What picking an entry from a pop-up's menu does.
void choose(Popup& popup, int index)
{
    // Setting the index alone does not emit activated, because Qt emits that signal only for a
    // choice made by the user. Without the second line the selection would change on screen but
    // the view model would not hear of it.
    popup.setCurrentIndex(index);
    emit popup.activated(index);
}

// Wraps a body in the form the development server expects for a canned answer, always with status
// 200.
QJsonObject reply(const QJsonObject& body) { return QJsonObject{{"status", 200}, {"body", body}}; }

QJsonObject result(const char* benchmark, double accuracy, qint64 correct, qint64 total, double seconds,
                   bool thinking, const QJsonObject& extra = {})
{
    QJsonObject r{{"benchmark", benchmark}, {"model_id", "Qwen3-8B-4bit"}, {"accuracy", accuracy},
                  {"correct", correct},     {"total", total},              {"time_s", seconds},
                  {"thinking_used", thinking}};
    // The extra fields go in last, so an entry with the same key replaces the default one.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// A run under way with two waiting behind it.
const QJsonObject busyQueue{
    {"running", true},
    {"current_model", "Qwen3-8B-4bit"},
    {"phase", "evaluating"},
    {"last_progress", QJsonObject{{"benchmark", "gsm8k"}, {"message", "Evaluating gsm8k"}, {"current", 412},
                                  {"total", 1319}, {"bench_current", 2}, {"bench_total", 3}}},
    {"queue", QJsonArray{QJsonObject{{"model_id", "gemma-3-12b-it"},
                                     {"benchmarks", QJsonArray{"mmlu_pro", "hellaswag", "custom_eval"}}},
                         QJsonObject{{"model_id", "bge-small-en"}, {"benchmarks", QJsonArray{"humaneval"}}}}},
};

// Results with every kind of upload state, categories and thinking.
const QJsonArray someResults{
    result("mmlu", 0.7251, 10182, 14042, 312.44, false,
           QJsonObject{{"category_scores", QJsonObject{{"STEM", 0.6512}, {"humanities", 0.7833}, {"other", 0.7402}}},
                       {"upload", QJsonObject{{"id", "a1"}, {"url", "https://leaderboard.vorn.invalid/a1"}}}}),
    result("gsm8k", 0.5466, 721, 1319, 95.06, true,
           QJsonObject{{"upload", QJsonObject{{"url", "https://leaderboard.vorn.invalid/b2"}, {"duplicate", true}}}}),
    result("humaneval", 0.3171, 52, 164, 44.9, false,
           QJsonObject{{"upload", QJsonObject{{"error", "The site answered 503"}}}}),
    result("truthfulqa", 0.64, 32, 50, 12.3, false, QJsonObject{{"upload", QJsonObject{{"skipped", "below_minimum"}}}}),
};

// The three models named here are the ones the pop-up offers later, next to its placeholder entry.
class AccuracyBenchScreenTest : public ::testing::Test, protected BenchScreenFixture {
protected:
    AccuracyBenchScreenTest()
        : BenchScreenFixture({}, {"Qwen3-8B-4bit", "gemma-3-12b-it", "bge-small-en"})
    {
    }

    // The view model belongs to the services and outlives each screen, so selections made through
    // one screen are still there when the next one is built in the same test.
    AccuracyBenchScreenVM& vm() { return *services->accuracyBench(); }

    // Shown as the main window shows it; returns once the first poll is in.
    std::unique_ptr<AccuracyBenchScreen> shownScreen()
    {
        auto screen = std::make_unique<AccuracyBenchScreen>(*services, vm());
        screen->resize(720, 900);
        screen->show();
        // This waits for the status and the models only. A test that needs results has to wait for
        // them separately.
        EXPECT_TRUE(waitUntil([&] { return vm().status().has_value() && !vm().models().isEmpty(); }));
        return screen;
    }

    void serve(const QJsonObject& status, const QJsonArray& results)
    {
        // Replaces the answers of the two routes that the screen polls. Call it before the screen
        // is shown if the first poll should already see the data, or later to bring in news.
        server.setFaults({{"GET /admin/api/bench/accuracy/queue/status", reply(status)},
                          {"GET /admin/api/bench/accuracy/results",
                           reply(QJsonObject{{"running", true}, {"results", results}})}});
    }

};

}

TEST_F(AccuracyBenchScreenTest, ShowsTheQueueAndTheResults)
{
    serve(busyQueue, someResults);
    for (const Look& look : benchLooks) {
        Appearance appearance(look.scheme, false);
        auto screen = shownScreen();
        // The results may come in after the status, so the texts are read only once all four are
        // there.
        ASSERT_TRUE(waitUntil([&] { return vm().results().size() == 4; }));
        const QStringList shown = shownTexts(*screen);
        // The running model is counted apart from the queue, so two waiting entries and one run
        // read as "2 queued · 1 running".
        EXPECT_TRUE(shown.contains(QStringLiteral("2 queued · 1 running")));
        EXPECT_TRUE(shown.contains(QStringLiteral("gsm8k · Evaluating gsm8k · 412/1319 · bench 2/3")));
        // Known benchmarks are shown by their display names, while a key the screen does not know,
        // such as custom_eval, appears as it is.
        EXPECT_TRUE(shown.contains(QStringLiteral("MMLU-Pro, HellaSwag, custom_eval")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Results: 4")));
        // The accuracy is a fraction with four decimals: 0.7251 becomes 72.5%. The time is cut to
        // one decimal in the same way, from 312.44 to 312.4 s.
        EXPECT_TRUE(shown.contains(QStringLiteral("72.5%")));
        EXPECT_TRUE(shown.contains(QStringLiteral("10182 / 14042 · 312.4 s")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Uploaded to Vorn Community")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Already on Vorn Community")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Community upload failed")));
        // The result for truthfulqa has 50 questions and was skipped as below_minimum, which the
        // card puts into words with the limit of 100.
        EXPECT_TRUE(shown.contains(QStringLiteral("Not uploaded (needs at least 100 questions)")));
        EXPECT_FALSE(shown.contains(QStringLiteral("STEM")));  // categories start closed
        ASSERT_NE(screen->textExport(), nullptr);

        // Open the categories of the first card and the text dump for the second picture.
        auto disclosures = screen->results()->findChildren<BenchDisclosure*>();
        // Of the four results only mmlu has category scores, so exactly one card offers a
        // disclosure.
        ASSERT_EQ(disclosures.size(), 1);
        disclosures.first()->click();
        screen->textExport()->disclosure()->click();
        vm().toggleBenchmark(QStringLiteral("mmlu"));
        vm().toggleBenchmark(QStringLiteral("gsm8k"));
        vm().setSelectedModelId(QStringLiteral("Qwen3-8B-4bit"));
        EXPECT_TRUE(shownTexts(*screen).contains(QStringLiteral("STEM")));
        renderTall(*screen, QStringLiteral("accuracy-bench-") + QString::fromLatin1(look.name));

        // A new poll with the same results keeps the categories open.
        runTask(vm().start(&services->client()));
        // The poll must not rebuild the card in its closed state, or categories would fold up
        // under the reader each time the screen refreshes.
        EXPECT_TRUE(shownTexts(*screen).contains(QStringLiteral("STEM")));
        // The view model is shared by both passes, and toggling an already selected benchmark
        // would switch it off, so the selection is emptied before the next look.
        vm().setSelectedBenchmarks({});
    }
}

TEST_F(AccuracyBenchScreenTest, StartsEmptyWithTheAddButtonDisabled)
{
    for (const Look& look : benchLooks) {
        Appearance appearance(look.scheme, false);
        // No canned answers are set here, so the screen shows what a fresh development server
        // reports: no queue and no results.
        auto screen = shownScreen();
        EXPECT_TRUE(screen->queue()->isHidden());
        EXPECT_TRUE(screen->results()->isHidden());
        // The export is absent and not merely hidden when there is nothing to export, so callers
        // have to check for null.
        EXPECT_EQ(screen->textExport(), nullptr);
        EXPECT_TRUE(screen->banner()->boxes().isEmpty());
        EXPECT_FALSE(screen->configuration()->addButton()->isEnabled());
        const QStringList shown = shownTexts(*screen);
        EXPECT_TRUE(shown.contains(QStringLiteral("Benchmarks selected: 0")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Tap to select. 0 = full dataset.")));
        renderTall(*screen, QStringLiteral("accuracy-bench-empty-") + QString::fromLatin1(look.name));
    }
}

TEST_F(AccuracyBenchScreenTest, CardsChooseBenchmarksAndTheButtonQueuesThem)
{
    auto screen = shownScreen();
    AccuracyBenchConfiguration& config = *screen->configuration();
    // Three models and the placeholder make four entries.
    EXPECT_EQ(config.modelPopup()->count(), 4);
    EXPECT_EQ(config.modelPopup()->itemText(0), QStringLiteral("Select a model…"));
    choose(*config.modelPopup(), config.modelPopup()->findText(QStringLiteral("Qwen3-8B-4bit")));
    EXPECT_EQ(vm().selectedModelId(), QStringLiteral("Qwen3-8B-4bit"));

    AccuracyBenchCard* mmlu = config.grid()->cards().at(0);
    AccuracyBenchCard* gsm8k = config.grid()->cards().at(9);
    // Cards are taken by position, so the key is checked to make a changed order fail here and not
    // in a puzzling way further down.
    ASSERT_EQ(gsm8k->key(), QStringLiteral("gsm8k"));
    QTest::mouseClick(mmlu, Qt::LeftButton);
    QTest::mouseClick(gsm8k, Qt::LeftButton);
    EXPECT_TRUE(mmlu->isSelected());
    // isVisibleTo asks whether the pop-up would show if the card did, so the check does not depend
    // on whether the card itself is on screen.
    EXPECT_TRUE(gsm8k->samplePopup()->isVisibleTo(gsm8k));
    EXPECT_EQ(gsm8k->samplePopup()->currentText(), QStringLiteral("100"));
    // The first entry is "Full", which is stored as a sample size of 0 and means the whole
    // dataset.
    choose(*gsm8k->samplePopup(), 0);
    EXPECT_EQ(vm().sampleSize(QStringLiteral("gsm8k")), 0);
    EXPECT_EQ(gsm8k->samplePopup()->currentText(), QStringLiteral("Full"));
    EXPECT_TRUE(shownTexts(*screen).contains(QStringLiteral("2 selected")));

    ASSERT_TRUE(config.addButton()->isEnabled());
    config.addButton()->click();
    // The request is still under way at this point because no events have been processed since the
    // click. The button has to be disabled at once, or a second click could queue the same work
    // again.
    EXPECT_FALSE(config.addButton()->isEnabled());
    EXPECT_EQ(config.addButton()->text(), QStringLiteral("Adding…"));
    ASSERT_TRUE(waitUntil([&] { return !vm().isAdding(); }));
    EXPECT_FALSE(mmlu->isSelected());
    // The button stays disabled after the request because a successful add empties the selection,
    // and there is nothing left to add.
    EXPECT_FALSE(config.addButton()->isEnabled());
    const auto adds = server.requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/bench/accuracy/queue/add"));
    // Both benchmarks travel in a single request, not in one request for each card.
    ASSERT_EQ(adds.size(), 1);
    // The run shows as under way.
    EXPECT_FALSE(screen->queue()->isHidden());
    // Only one text may report the run, so the filter has to leave exactly one.
    EXPECT_TRUE(shownTexts(*screen).filter(QStringLiteral("· 1 running")).size() == 1);
}

TEST_F(AccuracyBenchScreenTest, TheGridHasThreeColumnsOnlyAboveSixHundredPoints)
{
    AccuracyBenchGrid grid([](const QString&) {}, [](const QString&, qint64) {});
    grid.show();
    // 600 and 601 test the two sides of the limit. The widths also go up, down and up again, so
    // the grid has to be able to lose its third column as well as gain it.
    for (const auto& [width, columns] : {std::pair{600, 2}, std::pair{601, 3}, std::pair{420, 2}, std::pair{700, 3}}) {
        grid.resize(width, 400);
        // The grid gets a chance to handle its pending events before the columns are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.columns(), columns) << width;
    }
}

TEST_F(AccuracyBenchScreenTest, QueueButtonsCancelAndRemoveThroughTheServer)
{
    serve(busyQueue, {});
    auto screen = shownScreen();
    // The status route keeps answering with two waiting entries, while the answer to DELETE holds
    // only the first one. The two answers differ so that the test can tell where the new queue
    // came from.
    server.setFaults({{"GET /admin/api/bench/accuracy/queue/status", reply(busyQueue)},
                      {"DELETE /admin/api/bench/accuracy/queue/1",
                       reply(QJsonObject{{"running", true}, {"queue", QJsonArray{busyQueue["queue"].toArray()[0]}}})},
                      {"POST /admin/api/bench/accuracy/cancel", reply(QJsonObject{{"success", true}})}});
    auto removes = screen->queue()->findChildren<VORNButton*>();
    // The queue also contains a Cancel button, so the list is narrowed to the remove buttons by
    // their tool tip.
    removes.erase(std::remove_if(removes.begin(), removes.end(),
                                 [](VORNButton* b) { return b->toolTip() != QStringLiteral("Remove from queue"); }),
                  removes.end());
    ASSERT_EQ(removes.size(), 2);
    // The second row has index 1 counted from zero, which is the number at the end of the DELETE
    // path.
    removes[1]->click();
    // The status route still reports two entries, so a queue of one can only come from the answer
    // to the removal.
    ASSERT_TRUE(waitUntil([&] { return vm().status()->queue.size() == 1; }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/admin/api/bench/accuracy/queue/1")).size(), 1);

    button(*screen->queue(), QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(waitUntil([&] {
        return server.requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/bench/accuracy/cancel")).size() == 1;
    }));
}

// "Clear all" erases every result on the server: it asks first, and Cancel is
// both the default answer and the one Escape gives.
void answerClear(AccuracyBenchScreen& screen, bool erase)
{
    // The function returns void because the ASSERT macros need that. A failed one leaves only this
    // helper, and the calling test goes on.
    QMessageBox* asked = screen.clearConfirmation();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->text(), QStringLiteral("Clear all results?"));
    QAbstractButton* clear = nullptr;
    // The button is found by its role first, so the check of its text below can fail with a clear
    // message.
    for (QAbstractButton* b : asked->buttons())
        if (asked->buttonRole(b) == QMessageBox::DestructiveRole)
            clear = b;
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("Clear all"));
    ASSERT_NE(asked->defaultButton(), nullptr);
    EXPECT_EQ(asked->defaultButton()->text(), QStringLiteral("Cancel"));
    // The two accessors return different pointer types, so the default button is cast before the
    // comparison.
    EXPECT_EQ(asked->escapeButton(), static_cast<QAbstractButton*>(asked->defaultButton()));
    (erase ? clear : asked->escapeButton())->click();
    // The dialog does not have to vanish within the click, so the helper waits until the screen no
    // longer holds it. Otherwise the next "Clear all" could meet the old question.
    EXPECT_TRUE(waitUntil([&] { return screen.clearConfirmation() == nullptr; }));
}

TEST_F(AccuracyBenchScreenTest, ClearAllAsksFirstThenEmptiesTheListAndAFailureShowsInTheBanner)
{
    serve(QJsonObject{{"running", false}, {"queue", QJsonArray{}}}, someResults);
    auto screen = shownScreen();
    ASSERT_TRUE(waitUntil([&] { return vm().results().size() == 4; }));
    // Counts the requests made so far, so each call gives a fresh number.
    const auto resets = [&] {
        return server.requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/bench/accuracy/results/reset")).size();
    };
    button(*screen->results(), QStringLiteral("Clear all"))->click();
    ASSERT_NE(screen->clearConfirmation(), nullptr);
    screen->clearConfirmation()->adjustSize();
    renderScreen(*screen->clearConfirmation(), screen->clearConfirmation()->size(),
                 QStringLiteral("accuracy-bench-clear-confirm"));
    answerClear(*screen, false);
    // A request that must not be sent cannot be waited for, so the test gives a stray one 300 ms
    // to arrive before it counts.
    QTest::qWait(300);
    EXPECT_EQ(resets(), 0);
    EXPECT_EQ(vm().results().size(), 4);

    server.setFaults({{"POST /admin/api/bench/accuracy/results/reset", QJsonObject{{"status", 500}}}});
    button(*screen->results(), QStringLiteral("Clear all"))->click();
    answerClear(*screen, true);
    ASSERT_TRUE(waitUntil([&] { return !screen->banner()->boxes().isEmpty(); }));
    EXPECT_TRUE(vm().lastError()->startsWith(QStringLiteral("Failed to clear results: ")));
    // The list is emptied only when the server agrees, so a failed reset leaves all four results
    // in place.
    EXPECT_EQ(vm().results().size(), 4);

    // Dropping the canned answers lets the real reset route of the development server reply, so
    // the next attempt succeeds.
    server.setFaults({});
    button(*screen->results(), QStringLiteral("Clear all"))->click();
    answerClear(*screen, true);
    ASSERT_TRUE(waitUntil([&] { return vm().results().isEmpty(); }));
    EXPECT_TRUE(screen->results()->isHidden());
    // The export goes away together with the last result.
    EXPECT_EQ(screen->textExport(), nullptr);
}

// While the pointer is over the queue, its rows neither vanish nor move, so
// "Clear all" below them never slides under a click aimed at a row's button;
// the news shows once the pointer leaves.
TEST_F(AccuracyBenchScreenTest, TheQueueHoldsStillWhileThePointerIsOverIt)
{
    serve(busyQueue, someResults);
    auto screen = shownScreen();
    ASSERT_TRUE(waitUntil([&] { return vm().status()->queue.size() == 2 && vm().results().size() == 4; }));
    // Where the button stands once the screen with its results is laid out.
    for (int pass = 0; pass < 3; ++pass) {
        // Posted layout requests can lead to further ones in nested widgets, so the passes are
        // repeated until the position below can be relied on.
        QCoreApplication::processEvents();
        screen->layout()->activate();
    }
    VORNButton* clear = button(*screen->results(), QStringLiteral("Clear all"));
    // The position is taken relative to the screen, because a position within the results section
    // would not change if the whole section moved.
    const QPoint clearAt = clear->mapTo(screen.get(), QPoint());
    // No real pointer is involved: the event is made by hand and sent straight to the queue, so
    // the test does not depend on where the cursor is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(screen->queue(), &enter);

    serve(QJsonObject{{"running", false}, {"queue", QJsonArray{}}}, someResults);
    // The view model already knows that the queue is empty. The rows are held back by the widget
    // alone, which is what the next checks tell apart.
    ASSERT_TRUE(waitUntil([&] { return vm().status()->queue.isEmpty(); }));
    QCoreApplication::processEvents();
    screen->layout()->activate();
    EXPECT_TRUE(screen->queue()->holdsRows());
    EXPECT_FALSE(screen->queue()->isHidden());
    // The button is looked up again and not reused, so the check holds even if the results section
    // was rebuilt by the poll.
    EXPECT_EQ(button(*screen->results(), QStringLiteral("Clear all"))->mapTo(screen.get(), QPoint()), clearAt);
    renderScreen(*screen, QSize(720, 900), QStringLiteral("accuracy-bench-queue-held"));

    // Leaving is what applies the news that was held back, so the empty queue section disappears
    // without another poll being awaited.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(screen->queue(), &leave);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->queue()->holdsRows());
    EXPECT_TRUE(screen->queue()->isHidden());
}

// A run that was under way when the server stopped does not read "Running"
// for ever: the row says that the server is not running.
TEST_F(AccuracyBenchScreenTest, ARunShowsThatTheServerIsNotRunningOnceItStops)
{
    serve(busyQueue, {});
    auto screen = shownScreen();
    // The test waits for the pill itself, so the run is certainly on screen before the server is
    // killed.
    ASSERT_TRUE(waitUntil([&] { return pillLabels(*screen->queue()) == QStringList {QStringLiteral("Running")}; }));
    ::kill(qint32(server.pid()), SIGKILL);
    // The view model learns of the loss only when a request fails, so this wait is given 15
    // seconds.
    ASSERT_TRUE(waitUntil([&] { return vm().serverUnreachable(); }, 15s));
    // The last known run stays listed and only its pill changes, since no newer status can arrive.
    EXPECT_EQ(pillLabels(*screen->queue()), QStringList {QStringLiteral("Server not running")});
    renderScreen(*screen, QSize(720, 700), QStringLiteral("accuracy-bench-server-stopped"));
}

TEST_F(AccuracyBenchScreenTest, CopyPutsTheWholeDumpOnTheClipboard)
{
    serve(QJsonObject{{"running", false}, {"queue", QJsonArray{}}}, someResults);
    auto screen = shownScreen();
    // The export is created only once results exist, so its presence also shows that they have
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return screen->textExport() != nullptr; }));
    AccuracyBenchTextExport& dump = *screen->textExport();
    EXPECT_TRUE(dump.dumpArea()->isHidden());
    // A known text is put on the clipboard first, so a copy that does nothing cannot pass by
    // finding the dump of an earlier run.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    dump.copyButton()->click();  // while the dump is closed
    // One line for each result in the order the server gave them, with no line break at the end.
    // Values are rounded to one decimal: 0.5466 becomes 54.7% and 95.06 becomes 95.1 s.
    const QString expected = QStringLiteral("mmlu · Qwen3-8B-4bit · 72.5% (10182/14042) · 312.4 s\n"
                                            "gsm8k · Qwen3-8B-4bit · 54.7% (721/1319) · 95.1 s\n"
                                            "humaneval · Qwen3-8B-4bit · 31.7% (52/164) · 44.9 s\n"
                                            "truthfulqa · Qwen3-8B-4bit · 64.0% (32/50) · 12.3 s");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_EQ(dump.copyButton()->text(), QStringLiteral("Copied"));
    EXPECT_EQ(dump.copyButton()->symbol(), QStringLiteral("checkmark"));
    // The button goes back to its usual label by itself, and the test allows up to five seconds
    // for that.
    ASSERT_TRUE(waitUntil([&] { return dump.copyButton()->text() == QStringLiteral("Copy"); }, 5s));
    dump.disclosure()->click();
    EXPECT_FALSE(dump.dumpArea()->isHidden());
    EXPECT_EQ(dump.dumpArea()->toPlainText(), expected);
    // The height is capped at 180, so a long dump does not push the rest of the screen away.
    EXPECT_LE(dump.dumpArea()->height(), 180);
}
