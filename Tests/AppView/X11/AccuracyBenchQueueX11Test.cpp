// The accuracy queue under the real pointer (XTest on the test's own X desktop
// with openbox): Qt's own Enter/Leave dispatch reaches its rows, and the rows
// under a resting pointer neither move nor start acting on another entry.
#include "AppView/Screens/Benchmarks/AccuracyBenchQueue.h"

#include "Support/RunTask.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

AccuracyQueueItem entry(const char* model) { return {QString::fromLatin1(model), {QStringLiteral("gsm8k")}}; }

AccuracyQueueStatus runningWith(const char* model, QList<AccuracyQueueItem> queue, qint64 current = 1)
{
    AccuracyQueueStatus status;
    status.running = true;
    status.currentModel = QString::fromLatin1(model);
    status.phase = QStringLiteral("evaluating");
    status.lastProgress = AccuracyProgressDTO{};
    status.lastProgress->benchmark = QStringLiteral("gsm8k");
    status.lastProgress->current = current;
    status.lastProgress->total = 1319;
    status.queue = std::move(queue);
    return status;
}

// A run of three benchmarks: A under way, B and C waiting.
const AccuracyQueueStatus threeRuns = runningWith("model-a", {entry("model-b"), entry("model-c")});

class AccuracyBenchQueueX11 : public testing::Test {
protected:
    QWidget window;
    QList<qint64> removed;
    int cancels = 0;
    AccuracyBenchQueue* queue = nullptr;

    void SetUp() override
    {
        auto* column = new QVBoxLayout(&window);
        queue = new AccuracyBenchQueue([this] { ++cancels; }, [this](qint64 index) { removed << index; });
        column->addWidget(queue);
        column->addWidget(new QLabel(QStringLiteral("Below the queue")));
        column->addStretch(1);
        window.resize(560, 420);
        queue->setStatus(threeRuns);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(300);  // openbox settles the frame
    }

    // The remove buttons, top to bottom.
    QList<VORNButton*> removeButtons() const
    {
        QList<VORNButton*> buttons;
        for (VORNButton* button : queue->findChildren<VORNButton*>())
            if (button->isVisible() && button->toolTip() == QStringLiteral("Remove from queue"))
                buttons << button;
        std::sort(buttons.begin(), buttons.end(), [](const QWidget* a, const QWidget* b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        return buttons;
    }

    QString progressShown() const
    {
        for (const ThemeText* text : queue->findChildren<ThemeText*>())
            if (text->isVisible() && text->text().startsWith(QStringLiteral("gsm8k ·")))
                return text->text();
        return {};
    }

    static void movePointerTo(QPoint global)
    {
        xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    }

    static QPoint centreOf(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    void restOn(const QWidget* widget)
    {
        movePointerTo(centreOf(widget));
        ASSERT_TRUE(waitUntil([&] { return queue->holdsRows(); }));
    }
};

}

// A status that lands while the pointer rests on the running row, then the
// pointer leaving: the rows are drawn afresh without tearing down the widgets
// Qt is still telling that the pointer left.
TEST_F(AccuracyBenchQueueX11, ThePointerLeavingAfterAHeldStatusRedrawsTheRows)
{
    ASSERT_EQ(progressShown(), QStringLiteral("gsm8k · 1/1319"));
    const QList<VORNButton*> cancel = queue->findChildren<VORNButton*>();
    const auto cancelButton = std::find_if(cancel.begin(), cancel.end(),
                                           [](VORNButton* b) { return b->text() == QStringLiteral("Cancel"); });
    ASSERT_NE(cancelButton, cancel.end());
    restOn(*cancelButton);
    QTest::qWait(200);
    queue->setStatus(runningWith("model-a", {entry("model-b"), entry("model-c")}, 2));
    QTest::qWait(200);
    EXPECT_EQ(progressShown(), QStringLiteral("gsm8k · 2/1319"));

    movePointerTo(window.mapToGlobal(QPoint(window.width() / 2, window.height() - 10)));
    ASSERT_TRUE(waitUntil([&] { return !queue->holdsRows(); }));
    QTest::qWait(300);
    movePointerTo(window.mapToGlobal(QPoint(10, window.height() - 40)));
    QTest::qWait(300);
    EXPECT_EQ(progressShown(), QStringLiteral("gsm8k · 2/1319"));
    EXPECT_EQ(removeButtons().size(), 2);
    EXPECT_EQ(cancels, 0);
}

// The pointer rests on a remove button, a status changes the queue, and the
// button is clicked where it stands: it removes the entry it shows, by that
// entry's present position; once that entry has left, its place is empty (and
// the click does nothing) or shows the entry that now belongs there.
struct HeldClick {
    const char* name;
    int restOnRow;  // among the remove buttons, top to bottom
    AccuracyQueueStatus next;
    bool entryStays;
    QList<qint64> removes;
};

void PrintTo(const HeldClick& c, std::ostream* os) { *os << c.name; }

class AccuracyBenchQueueHeldClick : public AccuracyBenchQueueX11, public testing::WithParamInterface<HeldClick> {};

TEST_P(AccuracyBenchQueueHeldClick, ClickActsOnTheEntryTheRowShows)
{
    const HeldClick& held = GetParam();
    const QPointer<VORNButton> aimed = removeButtons().at(held.restOnRow);
    const QPoint at = centreOf(aimed);
    restOn(aimed);
    queue->setStatus(held.next);
    QTest::qWait(300);
    if (held.entryStays) {
        ASSERT_TRUE(aimed);
        EXPECT_EQ(QApplication::widgetAt(at), aimed.data()) << "the row under the pointer moved or was replaced";
        EXPECT_EQ(centreOf(aimed), at);
    } else {
        EXPECT_FALSE(aimed) << "the row of an entry that left still shows its button";
    }
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(300);
    EXPECT_EQ(removed, held.removes);
}

INSTANTIATE_TEST_SUITE_P(
    Queue, AccuracyBenchQueueHeldClick,
    testing::Values(
        // A ends and B starts: B's place is left empty, C never comes under the pointer.
        HeldClick {"RunAheadEnded", 0, runningWith("model-b", {entry("model-c")}), false, {}},
        // B is removed elsewhere: C's row stays put and removes C, now first.
        HeldClick {"EntryAheadRemoved", 1, runningWith("model-a", {entry("model-c")}), true, {0}},
        // D joins at the back: B's row removes B.
        HeldClick {"EntryJoinedBehind", 0,
                   runningWith("model-a", {entry("model-b"), entry("model-c"), entry("model-d")}), true, {0}},
        // C is removed and D joins: D takes C's place, and its button removes D.
        HeldClick {"EntryTakesTheEmptyPlace", 1, runningWith("model-a", {entry("model-b"), entry("model-d")}), false,
                   {1}},
        // Everything is done: B's place is empty.
        HeldClick {"QueueEmptied", 0, AccuracyQueueStatus {}, false, {}}),
    [](const testing::TestParamInfo<HeldClick>& info) { return std::string(info.param.name); });

// The pointer rests on the queue while one run ends and the next starts, twice:
// the rows never outnumber the places they held, and the places of entries that
// left are kept empty instead of showing what is no longer there.
struct RestingThroughRuns {
    const char* name;
    bool onRunningRow;  // else on the last waiting row
};

void PrintTo(const RestingThroughRuns& c, std::ostream* os) { *os << c.name; }

class AccuracyBenchQueueRestingThroughRuns : public AccuracyBenchQueueX11,
                                             public testing::WithParamInterface<RestingThroughRuns> {
protected:
    // The model names the rows show, top to bottom.
    QStringList modelsShown() const
    {
        QList<const ThemeText*> texts;
        for (const ThemeText* text : queue->findChildren<ThemeText*>())
            if (text->isVisible() && text->text().startsWith(QStringLiteral("model-")))
                texts << text;
        std::sort(texts.begin(), texts.end(), [](const QWidget* a, const QWidget* b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        QStringList names;
        for (const ThemeText* text : texts)
            names << text->text();
        return names;
    }

    qsizetype rowsShown() const
    {
        const QList<FreeRow*> frames = queue->findChildren<FreeRow*>();
        return std::count_if(frames.begin(), frames.end(), [](const QWidget* row) { return row->isVisible(); });
    }

    qsizetype progressLinesShown() const
    {
        qsizetype lines = 0;
        for (const ThemeText* text : queue->findChildren<ThemeText*>())
            if (text->isVisible() && text->text().startsWith(QStringLiteral("gsm8k ·")))
                ++lines;
        return lines;
    }
};

TEST_P(AccuracyBenchQueueRestingThroughRuns, StaleRowsAreKeptEmptyAndNeverPileUp)
{
    ASSERT_EQ(rowsShown(), 3);
    if (GetParam().onRunningRow)
        restOn(queue->findChildren<Spinner*>().value(0));
    else
        restOn(removeButtons().value(1));
    struct Step {
        AccuracyQueueStatus status;
        QString models;
    };
    const QList<Step> steps {{runningWith("model-b", {entry("model-c")}, 5), "model-b, model-c"},
                             {runningWith("model-c", {}, 9), "model-c"}};
    for (const Step& step : steps) {
        queue->setStatus(step.status);
        QTest::qWait(200);
        ASSERT_TRUE(queue->holdsRows());
        EXPECT_LE(rowsShown(), 3) << "rows piled up below the ones held";
        EXPECT_EQ(modelsShown().join(QStringLiteral(", ")), step.models) << "a row shows an entry that left, or the live rows are out of order";
        EXPECT_EQ(progressLinesShown(), 1) << "a stale running row still shows its progress";
    }
    EXPECT_EQ(progressShown(), QStringLiteral("gsm8k · 9/1319"));
}

INSTANTIATE_TEST_SUITE_P(Queue, AccuracyBenchQueueRestingThroughRuns,
                         testing::Values(RestingThroughRuns {"OnTheRunningRow", true},
                                         RestingThroughRuns {"OnTheLastWaitingRow", false}),
                         [](const testing::TestParamInfo<RestingThroughRuns>& info) {
                             return std::string(info.param.name);
                         });
