// The Logs screen: its panes over a parsed log, the empty states and the
// footer error, rendered light and dark at 1x and 2x for review.
#include "AppView/AppViewFixture.h"

#include "AppView/Screens/Logs/LogDetailCard.h"
#include "AppView/Screens/Logs/LogFindBar.h"
#include "AppView/Screens/Logs/LogRowDelegate.h"
#include "AppView/Screens/Logs/LogSplitHandle.h"
#include "AppView/Screens/Logs/ScrollEdgeFade.h"
#include "AppView/Screens/Logs/LogsScreen.h"
#include "AppView/ViewModels/Logs/LogsScreenVM.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "Theme/Appearance.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ReadableColor.h"
#include "Theme/VORNThemeBinder.h"
#include "Theme/ThemeText.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

namespace {

const char* sample = R"(2024-03-01 10:00:00,123 - vorn.engine - INFO - Loaded model mlx-community/Qwen3-8B-4bit in 2.4 s
2024-03-01 10:00:01,000 - vorn.engine - WARNING - [req-7] - Slow prefill: 1,842 tokens took 3.9 s
2024-03-01 10:00:02,500 - vorn.engine - WARNING - [req-8] - Slow prefill: 1,842 tokens took 3.9 s
2024-03-01 10:00:03,000 - vorn.http - DEBUG - "GET /v1/models" 200 3ms
2024-03-01 10:00:04,000 - vorn.memory - ERROR - Request rejected: process memory limit exceeded (usage 41.2 GB, abort threshold (hard watermark) 44.0 GB)
2024-03-01 10:00:05,000 - vorn.engine - CRITICAL - Worker crashed
Traceback (most recent call last):
  File "engine.py", line 88, in step
RuntimeError: out of memory
2024-03-01 10:00:06,000 - vorn.http - INFO - "POST /v1/chat/completions" 200 812ms
)";

void render(QWidget& screen, const QString& name) { renderScreen(screen, QSize(760, 720), name); }

const Look screenLooks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

}

TEST(LogsScreen, ShowsTheParsedLogAndItsEmptyStates)
{
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        AppViewFixture app;
        LogsScreen screen(*app.services);
        LogsScreenVM& vm = screen.viewModel();
        render(screen, QStringLiteral("logs-empty-") + look.name);
        EXPECT_EQ(screen.emptyState()->text(), QStringLiteral("No log entries."));

        vm.apply(QString::fromUtf8(sample), 240);
        EXPECT_EQ(screen.table()->model()->rowCount(), 6);
        EXPECT_FALSE(screen.emptyState()->isVisibleTo(&screen));
        render(screen, QStringLiteral("logs-table-") + look.name);
        // Wide enough for the memory-guard figures beside the message.
        renderScreen(screen, QSize(1180, 720), QStringLiteral("logs-table-wide-") + look.name);

        vm.setViewMode(LogViewMode::raw);
        vm.setMinLevel(LogLevel::warning);
        EXPECT_EQ(screen.rawPane()->toPlainText(), vm.rawText());
        EXPECT_FALSE(screen.rawPane()->toPlainText().contains(QStringLiteral("DEBUG")));
        render(screen, QStringLiteral("logs-raw-") + look.name);

        vm.setMinLevel(LogLevel::critical);
        vm.apply(QStringLiteral("2024-03-01 10:00:00,123 - vorn - INFO - only info\n"), 1);
        EXPECT_EQ(screen.emptyState()->text(),
                  QStringLiteral("No lines at this level. Lower the level filter to see more."));
        EXPECT_TRUE(screen.emptyState()->isVisibleTo(&screen));
    }
}

TEST(LogsScreen, PollsOnlyWhileShownAndShowsAFailedFetchInTheFooter)
{
    AppViewFixture app;
    LogsScreen screen(*app.services);
    EXPECT_FALSE(screen.viewModel().isPolling());
    screen.show();
    EXPECT_TRUE(screen.viewModel().isPolling());
    ASSERT_TRUE(waitUntil([&] { return screen.findChild<FooterBar*>() != nullptr; }));
    EXPECT_FALSE(screen.findChild<FooterBar*>()->errorText()->text().isEmpty());
    render(screen, QStringLiteral("logs-error-light"));
    screen.hide();
    EXPECT_FALSE(screen.viewModel().isPolling());
}

TEST(LogsScreen, CtrlFSearchesTheRawPaneAndWraps)
{
    AppViewFixture app;
    LogsScreen screen(*app.services);
    LogsScreenVM& vm = screen.viewModel();
    vm.setAutoScroll(false);
    vm.apply(QString::fromUtf8(sample), 240);
    screen.resize(760, 720);
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    LogFindBar* bar = screen.findBar();
    QPlainTextEdit* pane = screen.rawPane();

    // The bar belongs to the raw view only.
    QTest::keyClick(&screen, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(bar->isVisible());
    vm.setViewMode(LogViewMode::raw);
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->field()->hasFocus());

    const QString text = pane->toPlainText();
    const qsizetype first = text.indexOf(u"Slow prefill");
    const qsizetype second = text.indexOf(u"Slow prefill", first + 1);
    // Typing searches as it goes: each keystroke refines the same match.
    QTest::keyClicks(bar->field(), QStringLiteral("Slow pre"));
    EXPECT_EQ(pane->textCursor().selectionStart(), first);
    EXPECT_EQ(pane->textCursor().selectedText(), QStringLiteral("Slow pre"));

    const struct {
        Qt::KeyboardModifiers modifiers;
        qsizetype start;
    } steps[] = {{Qt::NoModifier, second}, {Qt::NoModifier, first}, {Qt::ShiftModifier, second}, {Qt::ShiftModifier, first}};
    for (const auto& step : steps) {
        QTest::keyClick(bar->field(), Qt::Key_Return, step.modifiers);
        EXPECT_EQ(pane->textCursor().selectionStart(), step.start);
    }
    EXPECT_TRUE(bar->status()->text().isEmpty());

    QTest::keyClicks(bar->field(), QStringLiteral("zzz"));
    EXPECT_EQ(bar->status()->text(), QStringLiteral("Not found"));
    EXPECT_EQ(pane->toPlainText(), text);

    QTest::keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(pane->hasFocus());

    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    // Reopening selects the old query, so typing replaces it.
    QTest::keyClicks(bar->field(), QStringLiteral("Worker"));
    EXPECT_EQ(pane->textCursor().selectedText(), QStringLiteral("Worker"));
    EXPECT_TRUE(bar->status()->text().isEmpty());
    render(screen, QStringLiteral("logs-find-light"));
    vm.setViewMode(LogViewMode::table);
    EXPECT_FALSE(bar->isVisible());
}

TEST(LogsScreen, DetailHeightKeepsTheCardAndTheListInBounds)
{
    const struct {
        qreal stored, available, shown;
    } cases[] = {{220, 500, 220}, {220, 300, 128}, {220, 250, 120}, {10, 500, 120}, {900, 500, 328}};
    for (const auto& c : cases)
        EXPECT_EQ(LogSplitHandle::clamped(c.stored, c.available), c.shown) << c.stored << " in " << c.available;
}

TEST(LogsScreen, SelectedRowOpensItsCardWhoseHandleResizesIt)
{
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        AppViewFixture app;
        QSettings().remove(QStringLiteral("logs.detailHeight"));
        LogsScreen screen(*app.services);
        LogsScreenVM& vm = screen.viewModel();
        vm.apply(QString::fromUtf8(sample), 240);
        screen.resize(760, 900);
        screen.show();
        LogDetailCard* card = screen.detailCard();
        EXPECT_FALSE(card->isVisible());

        // The folded warnings: two times, no memory figures.
        vm.setSelectedRowID(vm.rows()[1].id());
        ASSERT_TRUE(card->isVisible());
        EXPECT_EQ(card->occurrencesHeading()->text(), QStringLiteral("Occurrences (2)"));
        EXPECT_EQ(card->occurrencesList()->toPlainText(),
                  QStringLiteral("2024-03-01 10:00:01,000\n2024-03-01 10:00:02,500"));
        EXPECT_FALSE(card->occurrencesMore()->isVisibleTo(card));
        EXPECT_FALSE(card->memoryRow()->isVisibleTo(card));
        // The two times take the height of two lines; the message takes the rest of the card.
        QCoreApplication::processEvents();
        EXPECT_LT(card->occurrencesList()->height(), 3 * QFontMetrics(card->occurrencesList()->font()).lineSpacing());
        EXPECT_GT(card->messageView()->height(), card->height() / 3);
        for (QPlainTextEdit* text : {card->messageView(), card->occurrencesList()})
            EXPECT_FALSE(text->verticalScrollBar()->styleSheet().isEmpty()) << "the platform's scroll bar";
        render(screen, QStringLiteral("logs-detail-folded-") + look.name);

        // The memory-guard error: its figures and the two ways out.
        vm.setSelectedRowID(vm.rows()[3].id());
        EXPECT_TRUE(card->memoryRow()->isVisibleTo(card));
        EXPECT_FALSE(card->occurrencesHeading()->isVisibleTo(card));
        QStringList chipTexts;
        for (const QLabel* text : card->memoryRow()->findChildren<QLabel*>())
            chipTexts << text->text();
        EXPECT_EQ(chipTexts, (QStringList{QStringLiteral("Usage"), QStringLiteral("41.2 GB"),
                                          QStringLiteral("Hard watermark"), QStringLiteral("44.0 GB")}));
        EXPECT_EQ(card->height(), 220);
        render(screen, QStringLiteral("logs-detail-") + look.name);

        // Dragging the handle down 50 points grows the card; the release stores it.
        LogSplitHandle* handle = screen.splitHandle();
        const QPointF start = handle->rect().center();
        const auto send = [&](QEvent::Type type, qreal dy, Qt::MouseButtons buttons) {
            const QPointF at = start + QPointF(0, dy);
            QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
        send(QEvent::MouseMove, 50, Qt::LeftButton);
        EXPECT_EQ(card->height(), 270);
        send(QEvent::MouseButtonRelease, 50, Qt::NoButton);
        EXPECT_EQ(LogSplitHandle::savedHeight(), 270);
        EXPECT_EQ(card->height(), 270);

        // Escape closes the card as its Close button does, clearing the selection.
        card->messageView()->setFocus();
        QTest::keyClick(card->messageView(), Qt::Key_Escape);
        EXPECT_FALSE(vm.selectedRowID());
        EXPECT_FALSE(card->isVisible());
    }
}

TEST(LogsScreen, RowTimesShowTheClockPartOfAFullStamp)
{
    const struct {
        const char* stamp;
        const char* shown;
    } cases[] = {{"2024-03-01 10:00:04,250", "10:00:04.250"},
                 {"2024-03-01 10:00:04", "-"},
                 {"", "-"},
                 {"2024-03-01 10:00:04,2501", "-"}};
    for (const auto& c : cases)
        EXPECT_EQ(LogRowDelegate::clockText(QString::fromLatin1(c.stamp)), QString::fromLatin1(c.shown)) << c.stamp;
}

namespace {

QString numberedLog(int first, int count)
{
    QString text;
    for (int line = first; line < first + count; ++line)
        text += QStringLiteral("2024-03-01 10:00:00,000 - vorn - INFO - entry %1\n").arg(line);
    return text;
}

// Layouts and the scrolls queued after them settle over a few passes.
// Where every shown widget is, and where every scroll bar stands.
QList<QVariant> screenShape()
{
    QList<QVariant> shape;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->isVisible())
            continue;
        shape << QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        if (const auto* bar = qobject_cast<QScrollBar*>(widget))
            shape << QPoint(bar->maximum(), bar->value());
    }
    return shape;
}

// Event passes until nothing moves for a few of them: on a busy machine the
// screen's last layouts take more passes than on an idle one, and a reading
// taken before they ran is of a screen still being laid out.
void settle()
{
    QElapsedTimer waited;
    waited.start();
    QList<QVariant> before = screenShape();
    for (int still = 0; still < 3 && waited.elapsed() < 5000;) {
        QTest::qWait(5);
        const QList<QVariant> now = screenShape();
        still = now == before ? still + 1 : 0;
        before = now;
    }
}

qint64 topRowID(LogsScreen& screen)
{
    QListView* table = screen.table();
    const QModelIndex top = table->indexAt(QPoint(1, 1));
    return top.isValid() ? screen.viewModel().rows().at(top.row()).id() : -1;
}

}

namespace {

// The laid-out lines of a text view, in its viewport: where each starts, how
// high it is and how far its text runs.
QList<QRect> laidOutLines(QPlainTextEdit* view)
{
    QList<QRect> lines;
    for (QTextBlock block = view->document()->firstBlock(); block.isValid(); block = block.next()) {
        view->document()->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        const QRect start = view->cursorRect(QTextCursor(block));
        for (int index = 0; index < layout->lineCount(); ++index) {
            const QTextLine line = layout->lineAt(index);
            lines << QRect(start.left(), start.top() + qRound(line.y()), qCeil(line.naturalTextWidth()),
                           qRound(line.height()));
        }
    }
    return lines;
}

// Every line the view shows, it shows whole: none cut at its edges. The view
// keeps one pixel below its last whole line (it counts a line as shown only
// with that pixel to spare), where the next line's blank top edge may show.
void expectWholeLines(QPlainTextEdit* view, const char* name)
{
    const QRect shown = view->viewport()->rect();
    int seen = 0;
    for (const QRect& line : laidOutLines(view)) {
        if (line.intersected(shown).height() <= 1)
            continue;
        ++seen;
        EXPECT_TRUE(shown.contains(line)) << name << ": a line at y " << line.top() << "+" << line.height()
                                          << " cut by the view, " << shown.height() << " high";
    }
    EXPECT_GE(seen, 1) << name << " shows no line";
}

// `part` lies whole inside the card's viewport once the card is scrolled down
// to it: the way the card scrolls where it is too low.
void expectReachable(LogDetailCard* card, QWidget* part, const std::string& name)
{
    QScrollArea* area = card->contentScroller();
    const int top = part->mapTo(area->widget(), QPoint(0, 0)).y();
    QScrollBar* down = area->verticalScrollBar();
    down->setValue(std::clamp(top + part->height() - area->viewport()->height(), down->minimum(), top));
    QCoreApplication::processEvents();
    const QRect place(part->mapTo(area->viewport(), QPoint(0, 0)), part->size());
    EXPECT_TRUE(area->viewport()->rect().contains(place))
        << name << " at " << place.x() << "," << place.y() << " " << place.width() << "x" << place.height()
        << " outside the card's viewport of " << area->viewport()->width() << "x" << area->viewport()->height();
    area->verticalScrollBar()->setValue(0);
}

}

// In the width the 920 px window gives the screen, and a narrow one, at the
// height the window gives the card and at its least height, the card of a
// memory-guard error (two figures, and four with repeats) shows its parts one
// under another, never one over another, its memory chips whole and nothing
// else out of reach sideways: Close, every word of the message and both
// actions lie inside the card, the message in whole lines. Only the chips
// scroll sideways, where the card is narrower than they are.
TEST(LogsScreen, AtItsLeastSizeTheCardsPartsDoNotOverlapAndItsChipsKeepTheirSize)
{
    const char* twoFigures = R"(2024-03-01 10:00:04,000 - vorn.memory - ERROR - Request rejected: process memory limit exceeded (usage 41.2 GB, abort threshold (hard watermark) 44.0 GB)
)";
    const char* fourFiguresRepeated = R"(2024-03-01 10:00:04,000 - vorn.memory - ERROR - Prefill would require ~48.5 GB peak (usage 41.2 GB, abort threshold (hard watermark) 44.0 GB, metal ceiling 46.0 GB); raise memory_guard_tier or reduce context
  while prefilling 31,000 tokens
  of request req-41
2024-03-01 10:00:09,000 - vorn.memory - ERROR - Prefill would require ~48.5 GB peak (usage 41.2 GB, abort threshold (hard watermark) 44.0 GB, metal ceiling 46.0 GB); raise memory_guard_tier or reduce context
  while prefilling 31,000 tokens
  of request req-41
)";
    const struct {
        const char* name;
        const char* log;
        int figures;
        bool repeated;
    } entries[] = {{"two figures", twoFigures, 2, false}, {"four figures, repeated", fourFiguresRepeated, 4, true}};
    for (const auto& entry : entries) {
        for (const int width : {724, 420}) {
            for (const int cardHeight : {int(LogSplitHandle::defaultHeight), 120}) {
                SCOPED_TRACE(testing::Message() << entry.name << ", " << width << " wide, card " << cardHeight);
                AppViewFixture app;
                QSettings().setValue(QStringLiteral("logs.detailHeight"), cardHeight);
                LogsScreen screen(*app.services);
                LogsScreenVM& vm = screen.viewModel();
                vm.apply(QString::fromUtf8(entry.log), 240);
                screen.resize(width, 600);
                screen.show();
                ASSERT_EQ(vm.rows().size(), 1);
                vm.setSelectedRowID(vm.rows()[0].id());
                LogDetailCard* card = screen.detailCard();
                settle();
                if (cardHeight == 120) {
                    ASSERT_EQ(card->height(), 120);
                }
                ASSERT_TRUE(card->memoryRow()->isVisibleTo(card));
                ASSERT_EQ(card->occurrencesHeading()->isVisibleTo(card), entry.repeated);
                const QWidget* content = card->contentScroller()->widget();
                QList<QWidget*> parts {card->messageView(), card->memoryRow()};
                if (entry.repeated)
                    parts << card->occurrencesHeading() << card->occurrencesList();
                int bottom = 0;
                for (QWidget* part : parts) {
                    const QRect place(part->mapTo(content, QPoint(0, 0)), part->size());
                    EXPECT_GE(place.top(), bottom) << part->metaObject()->className() << " over the part above it";
                    EXPECT_GT(place.height(), 0);
                    bottom = place.bottom() + 1;
                }
                // Nothing runs out past the content's lower edge, which the card can scroll to.
                EXPECT_LE(bottom, content->height()) << "a part cut off at the card's lower edge";
                const QScrollBar* down = card->contentScroller()->verticalScrollBar();
                EXPECT_EQ(content->height(), card->contentScroller()->viewport()->height() + down->maximum());
                // The content keeps the card's width: it never scrolls sideways as a whole.
                EXPECT_EQ(content->width(), card->contentScroller()->viewport()->width()) << "the card scrolls sideways";
                const QRect memory(card->memoryRow()->mapTo(content, QPoint(0, 0)), card->memoryRow()->size());
                EXPECT_LE(memory.right() + 1, content->width()) << "the memory row cut off at the card's side";
                EXPECT_GE(card->messageView()->height(), 40);

                auto* close = card->findChild<VORNButton*>(QStringLiteral("logDetailClose"));
                ASSERT_NE(close, nullptr);
                expectReachable(card, close, "Close");
                const QList<VORNButton*> actions = card->memoryActions()->findChildren<VORNButton*>();
                ASSERT_EQ(actions.size(), 2);
                for (VORNButton* action : actions)
                    expectReachable(card, action, action->text().toStdString());
                // Every word of the message within the card's width, its lines whole in the view.
                QPlainTextEdit* message = card->messageView();
                const QRect messageBox(message->mapTo(card->contentScroller()->viewport(), QPoint(0, 0)), message->size());
                EXPECT_GE(messageBox.left(), 0);
                EXPECT_LE(messageBox.right(), card->contentScroller()->viewport()->width() - 1) << "the message runs past the card";
                for (const QRect& line : laidOutLines(message))
                    EXPECT_LE(line.right(), message->viewport()->width() - 1) << "a word of the message past the view's edge";
                expectWholeLines(message, "the message");
                if (entry.repeated)
                    expectWholeLines(card->occurrencesList(), "the occurrences");

                const QList<QWidget*> chips = card->memoryRow()->findChildren<QWidget*>(QStringLiteral("memoryChip"));
                EXPECT_EQ(chips.size(), entry.figures);
                for (QWidget* chip : chips) {
                    EXPECT_GE(chip->width(), chip->sizeHint().width()) << "a compressed chip";
                    for (QLabel* text : chip->findChildren<QLabel*>())
                        EXPECT_GE(text->width(), text->sizeHint().width()) << text->text().toStdString() << " cut";
                }
                // The chips scroll sideways only where they are wider than the card, and then they can.
                QScrollArea* chipsArea = card->chipsScroller();
                const int chipsWidth = chipsArea->widget()->width();
                EXPECT_EQ(chipsArea->horizontalScrollBar()->maximum(), std::max(0, chipsWidth - chipsArea->viewport()->width()));
                EXPECT_GE(chipsArea->viewport()->height(), chipsArea->widget()->height()) << "the chips cut by their scroll bar";
                if (width == 724) {
                    renderScreen(screen, QSize(width, 600),
                                 QStringLiteral("logs-detail-%1-%2-light").arg(entry.figures).arg(cardHeight));
                    Appearance dark(Appearance::Scheme::dark, false);
                    renderScreen(screen, QSize(width, 600),
                                 QStringLiteral("logs-detail-%1-%2-dark").arg(entry.figures).arg(cardHeight));
                }
            }
        }
    }
    QSettings().remove(QStringLiteral("logs.detailHeight"));
}

namespace {

// A memory-guard error and a crash folded twice, whose cards both scroll at the card's least height.
const char* scrollingCards = R"(2024-03-01 10:00:04,000 - vorn.memory - ERROR - Request rejected: process memory limit exceeded (usage 41.2 GB, abort threshold (hard watermark) 44.0 GB)
2024-03-01 10:00:05,000 - vorn.engine - ERROR - Worker crashed
Traceback (most recent call last):
  File "engine.py", line 88, in step
RuntimeError: out of memory
2024-03-01 10:00:06,000 - vorn.engine - ERROR - Worker crashed
Traceback (most recent call last):
  File "engine.py", line 88, in step
RuntimeError: out of memory
)";

void clickRow(LogsScreen& screen, int row)
{
    QListView* table = screen.table();
    const QRect place = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
}

QRect inViewport(const QScrollArea* area, const QWidget* part)
{
    return QRect(part->mapTo(area->viewport(), QPoint(0, 0)), part->size());
}

}

// A card scrolled down to its actions gives way to another row's card at its
// top, Close in view; the same row's card rebuilt by a poll (a new
// occurrence) keeps where the reader was.
TEST(LogsScreen, AnotherRowsCardStartsAtItsTopAndTheSameRowsKeepsItsPlace)
{
    AppViewFixture app;
    QSettings().setValue(QStringLiteral("logs.detailHeight"), 120);
    LogsScreen screen(*app.services);
    LogsScreenVM& vm = screen.viewModel();
    vm.apply(QString::fromUtf8(scrollingCards), 9);
    screen.resize(420, 600);
    screen.show();
    ASSERT_EQ(vm.rows().size(), 2);
    settle();
    LogDetailCard* card = screen.detailCard();
    QScrollArea* area = card->contentScroller();
    QScrollBar* bar = area->verticalScrollBar();
    for (const int from : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "from row " << from);
        if (vm.selectedRowID() != vm.rows()[from].id())
            clickRow(screen, from);
        settle();
        ASSERT_EQ(vm.selectedRowID(), vm.rows()[from].id());
        ASSERT_GT(bar->maximum(), 0) << "the card does not scroll";
        bar->setValue(bar->maximum());
        clickRow(screen, 1 - from);
        settle();
        ASSERT_EQ(vm.selectedRowID(), vm.rows()[1 - from].id());
        auto* close = card->findChild<VORNButton*>(QStringLiteral("logDetailClose"));
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(area->viewport()->rect().contains(inViewport(area, close))) << "Close cut at the card's top";
        EXPECT_EQ(bar->value(), 0);
    }
    // The crash happens a third time: its card, scrolled down, stays there.
    clickRow(screen, 1);
    settle();
    ASSERT_EQ(vm.selectedRowID(), vm.rows()[1].id());
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    QString crash = QString::fromUtf8(scrollingCards).section(u'\n', 5, 8);
    vm.apply(QString::fromUtf8(scrollingCards) + crash.replace(QStringLiteral("10:00:06"), QStringLiteral("10:00:07")) + u'\n',
             13);
    settle();
    ASSERT_EQ(vm.rows().last().times.size(), 3);
    ASSERT_EQ(vm.selectedRowID(), vm.rows()[1].id());
    EXPECT_EQ(bar->value(), scrolled);
    QSettings().remove(QStringLiteral("logs.detailHeight"));
}

// At the card's least height and a little above it, its content runs on past
// the lower edge, where a line would be cut through: the edge fades into the
// card's ground instead, and once scrolled to the end the upper edge does.
TEST(LogsScreen, TheCardsEdgeFadesWhereItsContentRunsOn)
{
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        SCOPED_TRACE(look.name);
        for (int cardHeight = 120; cardHeight < 136; cardHeight += 3) {
            SCOPED_TRACE(testing::Message() << "card " << cardHeight);
            AppViewFixture app;
            QSettings().setValue(QStringLiteral("logs.detailHeight"), cardHeight);
            LogsScreen screen(*app.services);
            LogsScreenVM& vm = screen.viewModel();
            vm.apply(QString::fromUtf8(scrollingCards), 9);
            screen.resize(724, 600);
            screen.show();
            vm.setSelectedRowID(vm.rows()[1].id());
            settle();
            LogDetailCard* card = screen.detailCard();
            ASSERT_EQ(card->height(), cardHeight);
            QScrollArea* area = card->contentScroller();
            QScrollBar* bar = area->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 0);
            // The card as the window shows it, on the window's ground.
            const VORNTheme& theme = vornTheme();
            QImage dot(1, 1, QImage::Format_RGB32);
            dot.fill(theme.windowBg);
            QPainter(&dot).fillRect(dot.rect(), theme.groupBg);
            const QColor ground = dot.pixelColor(0, 0);
            // Every pixel of the edge's outer two rows is the card's ground, between its rounded corners.
            const int corner = qCeil(theme.cornerRadius);
            const auto edgeIsGround = [&](int top) {
                QImage shot(card->size(), QImage::Format_RGB32);
                shot.fill(theme.windowBg);
                card->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
                const QPoint from = area->viewport()->mapTo(card, QPoint(corner, top));
                for (int y = from.y(); y < from.y() + 2; ++y)
                    for (int x = from.x(); x < from.x() + area->viewport()->width() - 2 * corner; ++x)
                        if (contrastRatio(shot.pixelColor(x, y), ground) > 1.1)
                            return false;
                return true;
            };
            EXPECT_TRUE(edgeIsGround(area->viewport()->height() - 2)) << "a line cut at the card's lower edge";
            bar->setValue(bar->maximum());
            settle();
            EXPECT_TRUE(edgeIsGround(0)) << "a line cut at the card's upper edge";
            EXPECT_FALSE(card->contentEdgeFade()->fadesBottom());
            if (cardHeight == 120)
                render(screen, QStringLiteral("logs-detail-faded-") + look.name);
        }
    }
    QSettings().remove(QStringLiteral("logs.detailHeight"));
}

TEST(LogsScreen, AClickTogglesTheSelection)
{
    AppViewFixture app;
    LogsScreen screen(*app.services);
    LogsScreenVM& vm = screen.viewModel();
    vm.apply(QString::fromUtf8(sample), 240);
    screen.resize(760, 900);
    screen.show();
    QListView* table = screen.table();
    const auto clickRow = [&](int row) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
    };
    clickRow(2);
    EXPECT_EQ(vm.selectedRowID(), vm.rows()[2].id());
    clickRow(4);
    EXPECT_EQ(vm.selectedRowID(), vm.rows()[4].id());
    clickRow(4);
    EXPECT_FALSE(vm.selectedRowID());
    EXPECT_FALSE(screen.detailCard()->isVisible());
}

TEST(LogsScreen, TheListKeepsItsTopRowAndMovesOnlyToAnEdge)
{
    AppViewFixture app;
    LogsScreen screen(*app.services);
    LogsScreenVM& vm = screen.viewModel();
    QScrollBar* bar = screen.table()->verticalScrollBar();
    screen.resize(760, 900);
    screen.show();
    const auto settle = [] { QCoreApplication::processEvents(); };

    // Following: the rows come on screen at the bottom, and a new last row keeps it there.
    vm.apply(numberedLog(0, 200), 200);
    settle();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(bar->maximum(), 0);
    vm.apply(numberedLog(10, 200), 210);
    settle();
    EXPECT_EQ(bar->value(), bar->maximum());

    // Not following: a refresh that drops old rows and appends new ones keeps
    // the row the user reads at the top edge.
    vm.setAutoScroll(false);
    screen.table()->scrollTo(screen.table()->model()->index(50, 0), QAbstractItemView::PositionAtTop);
    settle();
    const qint64 reading = topRowID(screen);
    vm.apply(numberedLog(30, 200), 230);
    settle();
    EXPECT_EQ(topRowID(screen), reading);

    // A new level returns to the top; turning following on scrolls nothing by itself.
    vm.setMinLevel(LogLevel::info);
    settle();
    EXPECT_EQ(bar->value(), 0);
    vm.setAutoScroll(true);
    settle();
    EXPECT_EQ(bar->value(), 0);
    vm.apply(numberedLog(31, 200), 231);
    settle();
    EXPECT_EQ(bar->value(), bar->maximum());
}

// Following, at the bottom, with the top row cut at whatever height the pane
// has: a poll that adds no row leaves the list where it is.
TEST(LogsScreen, FollowingAPollWithoutANewRowMovesNothing)
{
    for (int height : {600, 605, 611, 617}) {
        SCOPED_TRACE(height);
        AppViewFixture app;
        LogsScreen screen(*app.services);
        LogsScreenVM& vm = screen.viewModel();
        QScrollBar* bar = screen.table()->verticalScrollBar();
        screen.resize(920, height);
        screen.show();
        vm.apply(numberedLog(0, 200), 200);
        settle();
        ASSERT_EQ(bar->value(), bar->maximum());
        const int bottom = bar->value();
        vm.apply(numberedLog(0, 200), 200);
        settle();
        EXPECT_EQ(bar->value(), bottom);
    }
}

TEST(LogsScreen, TheRawPaneMovesToAnEdgeOnlyForNewTextOrANewLevel)
{
    AppViewFixture app;
    LogsScreen screen(*app.services);
    LogsScreenVM& vm = screen.viewModel();
    QScrollBar* bar = screen.rawPane()->verticalScrollBar();
    vm.setViewMode(LogViewMode::raw);
    screen.resize(760, 900);
    screen.show();
    vm.apply(numberedLog(0, 300), 300);
    settle();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(bar->maximum(), 0);

    vm.setAutoScroll(false);
    bar->setValue(bar->maximum() / 2);
    const int reading = bar->value();
    vm.apply(numberedLog(0, 300), 300);
    settle();
    EXPECT_EQ(bar->value(), reading);
    vm.setMinLevel(LogLevel::debug);
    settle();
    EXPECT_EQ(bar->value(), 0);
}

// With auto-scroll off the tail slides under the reader at every poll (older
// lines drop out at the top, new ones come in at the bottom): the line at the
// top edge and the find match stay on their lines.
TEST(LogsScreen, TheRawPaneKeepsTheReadLineAndTheMatchWhileTheTailSlides)
{
    AppViewFixture app;
    LogsScreen screen(*app.services);
    LogsScreenVM& vm = screen.viewModel();
    QPlainTextEdit* pane = screen.rawPane();
    vm.setViewMode(LogViewMode::raw);
    vm.setAutoScroll(false);
    screen.resize(760, 900);
    screen.show();
    const auto topLine = [pane] { return pane->cursorForPosition(QPoint(0, 0)).block().text(); };
    vm.apply(numberedLog(0, 300), 300);
    settle();
    pane->verticalScrollBar()->setValue(120);
    settle();
    const QString reading = topLine();
    ASSERT_TRUE(reading.endsWith(QStringLiteral("entry 120"))) << reading.toStdString();
    QTextCursor match = pane->document()->find(QStringLiteral("entry 130"));
    ASSERT_FALSE(match.isNull());
    pane->setTextCursor(match);
    const QString matchLine = match.block().text();
    pane->verticalScrollBar()->setValue(120);
    settle();

    struct Slide {
        int first, count;
    } slides[] = {{5, 300}, {12, 300}, {12, 320}, {0, 400}};
    for (const Slide& slide : slides) {
        // The file has grown to the tail's end.
        vm.apply(numberedLog(slide.first, slide.count), slide.first + slide.count);
        settle();
        EXPECT_EQ(topLine(), reading) << "after the tail " << slide.first << "+" << slide.count;
        EXPECT_EQ(pane->textCursor().selectedText(), QStringLiteral("entry 130"));
        EXPECT_EQ(pane->textCursor().block().text(), matchLine);
    }

    // The read line has dropped out of the tail: the pane shows its new top.
    vm.apply(numberedLog(200, 300), 500);
    settle();
    EXPECT_EQ(pane->verticalScrollBar()->value(), 0);

    // Following again, new text lands at the end.
    vm.setAutoScroll(true);
    vm.apply(numberedLog(210, 300), 510);
    settle();
    EXPECT_EQ(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
}

namespace {

// A log that repeats itself as real logs do: each crash has its own header and
// the same traceback, and a heartbeat line below the error level follows it.
// Worker 20's message is long enough to wrap over several lines.
QStringList repeatingLog(int blocks)
{
    QStringList lines;
    for (int worker = 0; worker < blocks; ++worker) {
        const QString tail = worker == 20 ? QStringLiteral(" while serving ") + QString(600, u'x') : QString();
        lines << QStringLiteral("2024-03-01 10:00:%1,000 - vorn.engine - ERROR - Worker %2 crashed%3")
                     .arg(worker % 60, 2, 10, QChar(u'0')).arg(worker).arg(tail)
              << QStringLiteral("Traceback (most recent call last):")
              << QStringLiteral("  File \"engine.py\", line 88, in step")
              << QStringLiteral("    self.run()")
              << QStringLiteral("RuntimeError: out of memory")
              << QStringLiteral("2024-03-01 10:00:00,500 - vorn.http - INFO - heartbeat");
    }
    return lines;
}

// The last `lines` lines of the log, as the server sends a tail, and the file's line count.
void applyTail(LogsScreenVM& vm, const QStringList& log, int lines)
{
    vm.apply(log.mid(std::max<qsizetype>(0, log.size() - lines)).join(u'\n') + u'\n', log.size());
}

// A Logs screen shown at the main window's width, in a view, at a level,
// following the log or not.
struct ShownLogs {
    ShownLogs(LogViewMode mode, LogLevel level, bool follow)
        : screen(*app.services)
        , vm(screen.viewModel())
        , pane(screen.rawPane())
    {
        vm.setViewMode(mode);
        vm.setMinLevel(level);
        vm.setAutoScroll(follow);
        screen.resize(920, 600);
        screen.show();
    }

    AppViewFixture app;
    LogsScreen screen;
    LogsScreenVM& vm;
    QPlainTextEdit* pane;
};

}

// A tail that starts inside repeated lines still keeps the line the reader
// has at the top edge, and the find match, at every level; so does a top
// edge inside a long wrapped line.
TEST(LogsScreen, TheRawPaneHoldsStillInALogThatRepeatsItself)
{
    for (LogLevel level : {LogLevel::trace, LogLevel::error}) {
        SCOPED_TRACE(LogLevels::rawValue(level).toStdString());
        ShownLogs shown(LogViewMode::raw, level, false);
        LogsScreen& screen = shown.screen;
        LogsScreenVM& vm = shown.vm;
        QPlainTextEdit* pane = shown.pane;
        QScrollBar* bar = pane->verticalScrollBar();
        const auto topLine = [pane] { return pane->cursorForPosition(QPoint(0, 0)).block().text(); };
        const auto scrollToLineOf = [&](const QString& text) {
            const QTextBlock block = pane->document()->find(text).block();
            bar->setValue(block.firstLineNumber());
            settle();
        };

        int blocks = 40;
        applyTail(vm, repeatingLog(blocks), 100);
        settle();
        scrollToLineOf(QStringLiteral("Worker 31 crashed"));
        const QString reading = topLine();
        ASSERT_TRUE(reading.endsWith(QStringLiteral("Worker 31 crashed"))) << reading.toStdString();
        const QTextCursor match = pane->document()->find(QStringLiteral("Worker 33"));
        pane->setTextCursor(match);
        scrollToLineOf(QStringLiteral("Worker 31 crashed"));
        for (int poll = 0; poll < 6; ++poll) {
            applyTail(vm, repeatingLog(++blocks), 100);
            settle();
            EXPECT_EQ(topLine().toStdString(), reading.toStdString()) << "after poll " << poll;
            EXPECT_EQ(pane->textCursor().selectedText().toStdString(), "Worker 33");
            EXPECT_TRUE(pane->textCursor().block().text().endsWith(QStringLiteral("Worker 33 crashed")));
        }

        renderScreen(screen, QSize(920, 600), QStringLiteral("logs-raw-repeating-") + LogLevels::rawValue(level).toLower());

        // Three wrapped lines down into a long message, the top edge stays there.
        blocks = 30;
        applyTail(vm, repeatingLog(blocks), 100);
        settle();
        const QTextBlock wrapped = pane->document()->find(QStringLiteral("Worker 20 crashed")).block();
        ASSERT_GT(wrapped.lineCount(), 4);
        bar->setValue(wrapped.firstLineNumber() + 3);
        settle();
        const int column = pane->cursorForPosition(QPoint(0, 0)).positionInBlock();
        ASSERT_GT(column, 0);
        for (int poll = 0; poll < 3; ++poll) {
            applyTail(vm, repeatingLog(++blocks), 100);
            settle();
            const QTextCursor top = pane->cursorForPosition(QPoint(0, 0));
            EXPECT_TRUE(top.block().text().contains(QStringLiteral("Worker 20 crashed"))) << "after poll " << poll;
            EXPECT_EQ(top.positionInBlock(), column) << "after poll " << poll;
        }
    }
}

TEST(LogsScreen, EscapeClosesTheCardFromAnywhereInTheScreen)
{
    AppViewFixture app;
    LogsScreen screen(*app.services);
    LogsScreenVM& vm = screen.viewModel();
    vm.apply(QString::fromUtf8(sample), 240);
    screen.resize(760, 900);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QList<QWidget*> places{screen.table(), screen.detailCard()->messageView()};
    for (QWidget* control : screen.findChildren<QWidget*>()) {
        if (control->focusPolicy() & Qt::TabFocus && control->isVisible() && !screen.detailCard()->isAncestorOf(control))
            places << control;
    }
    ASSERT_GT(places.size(), 3);
    for (QWidget* place : places) {
        vm.setSelectedRowID(vm.rows()[3].id());
        ASSERT_TRUE(screen.detailCard()->isVisible());
        place->setFocus();
        QTest::keyClick(place, Qt::Key_Escape);
        EXPECT_FALSE(vm.selectedRowID()) << "Escape in a " << place->metaObject()->className();
        EXPECT_FALSE(screen.detailCard()->isVisible());
    }

    // A click on a row brings the keyboard into the screen, so Escape reaches it.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    const QRect row = screen.table()->visualRect(screen.table()->model()->index(3, 0));
    QTest::mouseClick(screen.table()->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(screen.detailCard()->isVisible());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(screen.isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(screen.detailCard()->isVisible());
}

TEST(LogsScreen, TheCardsMemoryActionsAreDrawnAsLinks)
{
    AppViewFixture app;
    LogsScreen screen(*app.services);
    LogsScreenVM& vm = screen.viewModel();
    vm.apply(QString::fromUtf8(sample), 240);
    screen.resize(760, 900);
    screen.show();
    vm.setSelectedRowID(vm.rows()[3].id());
    const QList<VORNButton*> actions = screen.detailCard()->memoryRow()->findChildren<VORNButton*>();
    ASSERT_EQ(actions.size(), 2);
    // The accent as text, moved as far as it needs to read on the card.
    const QColor link = readableColor(&VORNTheme::accent, &VORNTheme::groupBg)(vornTheme());
    for (VORNButton* action : actions) {
        const QImage picture = action->grab().toImage();
        int inLinkColour = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                inLinkColour += std::abs(pixel.red() - link.red()) + std::abs(pixel.green() - link.green())
                                    + std::abs(pixel.blue() - link.blue()) < 60;
            }
        }
        EXPECT_GT(inLinkColour, 10) << action->text().toStdString() << " is not drawn in the link colour";
    }
}

namespace {

// The Logs screen over the development server with a second log file beside its own.
struct TwoLogFiles {
    explicit TwoLogFiles(QSize size) : app(server.port()), screen(*app.services), vm(screen.viewModel())
    {
        // Listed from the first fetch, once the screen is shown.
        TestFiles::writeText(server.basePath() + QStringLiteral("/logs/engine-worker.log"),
                             "2024-03-01 10:00:00,000 - vorn.worker - INFO - from the worker log\n");
        screen.resize(size);
        screen.show();
    }
    // The file picker once both files are reported.
    Popup* picker()
    {
        if (!waitUntil([&] { return vm.availableFiles().size() == 2; }))
            return nullptr;
        const QList<Popup*> popups = screen.findChildren<Popup*>();
        const auto found = std::find_if(popups.begin(), popups.end(), [](Popup* p) { return p->count() == 2; });
        return found == popups.end() ? nullptr : *found;
    }

    DevServer server;
    AppViewFixture app;
    LogsScreen screen;
    LogsScreenVM& vm;
};

}

// A second log file in the log folder makes the picker appear; choosing each
// entry through its menu shows that file.
TEST(LogsScreen, ChoosingEachLogFileShowsIt)
{
    TwoLogFiles shown(QSize(760, 900));
    LogsScreen& screen = shown.screen;
    LogsScreenVM& vm = shown.vm;
    Popup* picker = shown.picker();
    ASSERT_NE(picker, nullptr) << "no picker with both files: " << vm.lastError().value_or(QString()).toStdString();
    EXPECT_TRUE(picker->isVisibleTo(&screen));
    EXPECT_GE(picker->height(), 20);
    for (int index = 0; index < picker->count(); ++index) {
        picker->showPopup();
        picker->view()->setCurrentIndex(picker->model()->index(index, 0));
        QTest::keyClick(picker->view(), Qt::Key_Return);
        const QString file = vm.availableFiles()[index];
        EXPECT_EQ(vm.selectedFile(), file);
        EXPECT_EQ(picker->currentText(), vm.fileOptions()[index].label);
        const QString expected = file == QLatin1String("engine-worker.log") ? QStringLiteral("from the worker log")
                                                                            : QStringLiteral("GET /admin/api/logs");
        EXPECT_TRUE(waitUntil([&] { return vm.logText().contains(expected); })) << file.toStdString();
    }
    render(screen, QStringLiteral("logs-file-picker-light"));
}

// Picking another file while its answer is slow empties the "Lines:" count
// until the new file comes, but keeps the count's line: the controls under
// it and the pane stay where they were, before and after the answer.
TEST(LogsScreen, ASlowFileSwitchEmptiesTheLineCountButMovesNothing)
{
    TwoLogFiles shown(QSize(724, 600));
    LogsScreen& screen = shown.screen;
    LogsScreenVM& vm = shown.vm;
    Popup* picker = shown.picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !vm.subtitle().isEmpty(); }));
    settle();
    const auto placeOf = [&](const QWidget* widget) { return QRect(widget->mapTo(&screen, QPoint(0, 0)), widget->size()); };
    const QList<QWidget*> below {picker, screen.table()};
    QList<QRect> before;
    for (const QWidget* widget : below)
        before << placeOf(widget);
    shown.server.setFaults({{"GET /admin/api/logs", QJsonObject {{"delay", 4}}}});
    const int other = 1 - int(vm.availableFiles().indexOf(vm.selectedFile()));
    picker->showPopup();
    picker->view()->setCurrentIndex(picker->model()->index(other, 0));
    QTest::keyClick(picker->view(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return vm.isLoading() && vm.subtitle().isEmpty(); }));
    settle();
    for (qsizetype i = 0; i < below.size(); ++i)
        EXPECT_EQ(placeOf(below[i]), before[i]) << below[i]->metaObject()->className() << " moved while the file loads";
    ASSERT_TRUE(waitUntil([&] { return !vm.isLoading() && !vm.subtitle().isEmpty(); }, std::chrono::seconds(30)));
    settle();
    for (qsizetype i = 0; i < below.size(); ++i)
        EXPECT_EQ(placeOf(below[i]), before[i]) << below[i]->metaObject()->className() << " moved when the file came";
    shown.server.setFaults({});
}

// The memory-guard figures show at the width the screen has in the 920 px
// window: on a line of their own under the message when they do not fit
// beside it, beside it in a wide window, and not at all (never cut) where even
// their own line is too narrow. The other rows keep their single line.
TEST(LogsScreen, TheMemoryFiguresShowAtTheWindowsFixedWidth)
{
    const struct {
        int width;
        bool taller;
        bool chipsUnderTheMessage;
    } cases[] = {{724, true, true}, {1180, false, false}, {520, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        AppViewFixture app;
        LogsScreen screen(*app.services);
        screen.viewModel().apply(QString::fromUtf8(sample), 240);
        screen.resize(c.width, 600);
        screen.show();
        settle();
        QListView* table = screen.table();
        int memoryRow = -1;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (screen.viewModel().rows().at(row).record.firstLine().contains(u"memory limit exceeded"))
                memoryRow = row;
        ASSERT_GE(memoryRow, 0);
        const QRect memory = table->visualRect(table->model()->index(memoryRow, 0));
        const QRect other = table->visualRect(table->model()->index(0, 0));
        EXPECT_EQ(other.height(), LogRowDelegate::rowHeight);
        EXPECT_EQ(memory.height() > LogRowDelegate::rowHeight, c.taller) << memory.height();

        // Something is painted under the message's column only where the chips went there.
        const QImage image = table->viewport()->grab().toImage();
        const int messageLeft = LogRowDelegate::padding + LogRowDelegate::timeWidth + LogRowDelegate::levelWidth +
                                LogRowDelegate::moduleWidth + 3 * LogRowDelegate::spacing;
        const QColor paneColour = image.pixelColor(memory.right() - 2, memory.top() + 2);
        int inked = 0;
        for (int y = memory.top() + LogRowDelegate::rowHeight; y < memory.bottom() - 1; ++y)
            for (int x = messageLeft; x < std::min(memory.right(), messageLeft + 200); ++x)
                inked += image.pixelColor(x, y) != paneColour;
        EXPECT_EQ(inked > 0, c.chipsUnderTheMessage) << inked;
        if (c.width == 724) {
            renderScreen(screen, QSize(c.width, 600), QStringLiteral("logs-memory-chips-in-window-width-light"));
            Appearance dark(Appearance::Scheme::dark, false);
            renderScreen(screen, QSize(c.width, 600), QStringLiteral("logs-memory-chips-in-window-width-dark"));
        }
    }
}

namespace {

QString entry(int line, const char* level, const QString& message)
{
    return QStringLiteral("2024-03-01 10:%1:%2,000 - vorn.engine - %3 - %4")
        .arg(line / 60 % 60, 2, 10, QChar(u'0')).arg(line % 60, 2, 10, QChar(u'0'))
        .arg(QLatin1String(level), message);
}

const QString memoryGuardMessage = QStringLiteral(
    "Request rejected: process memory limit exceeded (usage 41.2 GB, abort threshold (hard watermark) 44.0 GB)");

// A log of requests with a debug line now and then.
QStringList requestLog(int lines)
{
    QStringList log;
    for (int line = 0; line < lines; ++line)
        log << entry(line, line % 7 == 3 ? "DEBUG" : "INFO", QStringLiteral("request %1").arg(line));
    return log;
}

// How the server's log changes between two polls, and whether the shown rows can slide.
struct Poll {
    const char* what;
    std::function<void(QStringList&)> change;
    bool slides;
};

const QList<Poll>& polls()
{
    static const QList<Poll> list{
        {"new lines: as many leave the tail at the top", [](QStringList& log) { log << requestLog(log.size() + 5).mid(log.size()); }, true},
        {"a warning", [](QStringList& log) { log << entry(log.size(), "WARNING", QStringLiteral("Slow prefill")); }, true},
        {"the same warning again: it folds into the last row", [](QStringList& log) { log << entry(log.size(), "WARNING", QStringLiteral("Slow prefill")); }, true},
        {"a continuation line of the last entry", [](QStringList& log) { log << QStringLiteral("  while prefilling"); }, true},
        {"nothing new", [](QStringList&) {}, true},
        {"memory-guard errors between requests", [](QStringList& log) {
             for (int error = 0; error < 3; ++error)
                 log << entry(log.size(), "ERROR", memoryGuardMessage) << entry(log.size() + 1, "INFO", QStringLiteral("request"));
         }, true},
        {"a warning after them", [](QStringList& log) { log << entry(log.size(), "WARNING", QStringLiteral("Slow prefill")); }, true},
        {"a rotated file: the numbering starts again", [](QStringList& log) { log = requestLog(150); log.replaceInStrings(QStringLiteral("request"), QStringLiteral("rotated")); }, false},
    };
    return list;
}

}

// A poll whose tail shares rows with the one shown changes only the rows that
// left at the top and the rows after the ones kept: the rows the view holds on
// to (its current row, the row under the pointer) stay on their entries, and
// the model is reset only when nothing could be kept. The list lays out all
// its rows again, but measures (lays out the chips of) only the memory-guard
// rows the poll brought, each once, whatever the width it asks for.
TEST(LogsScreen, APollKeepsTheTablesRowsThatStayAndChangesOnlyTheRest)
{
    for (LogLevel level : {LogLevel::trace, LogLevel::info}) {
        SCOPED_TRACE(LogLevels::rawValue(level).toStdString());
        ShownLogs shown(LogViewMode::table, level, true);
        LogsScreenVM& vm = shown.vm;
        QAbstractItemModel* model = shown.screen.table()->model();
        QStringList log = requestLog(300);
        applyTail(vm, log, 200);
        settle();
        int resets = 0;
        QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
        const auto* delegate = qobject_cast<const LogRowDelegate*>(shown.screen.table()->itemDelegate());
        ASSERT_NE(delegate, nullptr);
        // The memory-guard rows a poll brings into the model, new or in place of a row it replaced.
        int memoryRowsIn = 0;
        const auto countMemoryRows = [&](int first, int last) {
            for (int row = first; row <= last; ++row)
                memoryRowsIn += model->index(row, 0).data().toString().contains(u"process memory limit");
        };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
            countMemoryRows(first, last);
        });
        QObject::connect(model, &QAbstractItemModel::modelReset, [&] { countMemoryRows(0, model->rowCount() - 1); });
        for (const Poll& poll : polls()) {
            SCOPED_TRACE(poll.what);
            const QPersistentModelIndex held = model->index(model->rowCount() / 2, 0);
            const qint64 heldID = held.data(Qt::UserRole).toLongLong();
            poll.change(log);
            resets = 0;
            memoryRowsIn = 0;
            const qint64 measuredBefore = delegate->measuredRows();
            applyTail(vm, log, 200);
            settle();
            // A width the list is laid out at again measures nothing anew either.
            shown.screen.resize(760, 600);
            settle();
            shown.screen.resize(920, 600);
            settle();
            EXPECT_EQ(delegate->measuredRows() - measuredBefore, memoryRowsIn)
                << "rows measured again that the poll kept";
            ASSERT_EQ(model->rowCount(), vm.rows().size());
            for (int row = 0; row < model->rowCount(); ++row) {
                ASSERT_EQ(model->index(row, 0).data(Qt::UserRole).toLongLong(), vm.rows()[row].id()) << "row " << row;
                ASSERT_EQ(model->index(row, 0).data().toString(), vm.rows()[row].record.firstLine().toString());
            }
            EXPECT_EQ(resets, poll.slides ? 0 : 1);
            if (poll.slides) {
                ASSERT_TRUE(held.isValid()) << "a row that stayed was dropped";
                EXPECT_EQ(held.data(Qt::UserRole).toLongLong(), heldID);
            }
            const QScrollBar* bar = shown.screen.table()->verticalScrollBar();
            EXPECT_EQ(bar->value(), bar->maximum()) << "following, the list shows the end";
        }
        // A warning folded three times shows its count.
        applyTail(vm, requestLog(10) << entry(10, "WARNING", QStringLiteral("Slow")) << entry(11, "WARNING", QStringLiteral("Slow")), 200);
        applyTail(vm, requestLog(10) << entry(10, "WARNING", QStringLiteral("Slow")) << entry(11, "WARNING", QStringLiteral("Slow"))
                          << entry(12, "WARNING", QStringLiteral("Slow")), 200);
        EXPECT_EQ(vm.rows().last().times.size(), 3);
        EXPECT_EQ(model->rowCount(), vm.rows().size());
        // A new level builds the list anew.
        resets = 0;
        vm.setMinLevel(LogLevel::warning);
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(model->rowCount(), 1);
    }
}

// While following, a poll appends to the raw pane rather than replacing its
// text: what the user has selected stays selected on its line, and the pane
// shows the end; not following, the line at the top edge stays there.
TEST(LogsScreen, APollSlidesTheRawPaneUnderTheReadersSelection)
{
    for (const bool follow : {true, false}) {
        for (LogLevel level : {LogLevel::trace, LogLevel::info}) {
            SCOPED_TRACE(std::string(follow ? "following " : "not following ") + LogLevels::rawValue(level).toStdString());
            ShownLogs shown(LogViewMode::raw, level, follow);
            LogsScreenVM& vm = shown.vm;
            QPlainTextEdit* pane = shown.pane;
            QScrollBar* bar = pane->verticalScrollBar();
            QStringList log = requestLog(300);
            applyTail(vm, log, 200);
            settle();
            const QTextCursor found = pane->document()->find(QStringLiteral("request 250"));
            ASSERT_FALSE(found.isNull());
            pane->setTextCursor(found);
            const QString selectedLine = found.block().text();
            if (!follow) {
                bar->setValue(bar->maximum() / 2);
                settle();
            }
            const QString reading = pane->cursorForPosition(QPoint(0, 0)).block().text();
            for (const Poll& poll : polls()) {
                if (!poll.slides)
                    break;
                SCOPED_TRACE(poll.what);
                poll.change(log);
                applyTail(vm, log, 200);
                settle();
                ASSERT_EQ(pane->toPlainText(), vm.rawText());
                EXPECT_EQ(pane->textCursor().selectedText().toStdString(), "request 250");
                EXPECT_EQ(pane->textCursor().block().text().toStdString(), selectedLine.toStdString());
                if (follow)
                    EXPECT_EQ(bar->value(), bar->maximum());
                else
                    EXPECT_EQ(pane->cursorForPosition(QPoint(0, 0)).block().text().toStdString(), reading.toStdString());
            }
            // A tail ending in a line feed slides as well.
            vm.apply(log.mid(log.size() - 200).join(u'\n') + u'\n', log.size());
            settle();
            EXPECT_EQ(pane->toPlainText(), vm.rawText());
            log << entry(log.size(), "INFO", QStringLiteral("last"));
            vm.apply(log.mid(log.size() - 200).join(u'\n') + u'\n', log.size());
            settle();
            EXPECT_EQ(pane->toPlainText(), vm.rawText());
            EXPECT_EQ(pane->textCursor().selectedText().toStdString(), "request 250");
        }
    }
}

// A new level over a long log rebuilds the raw pane a slice at a time, with
// the event loop served between slices, and ends on the whole text at the
// edge the level change moves to.
TEST(LogsScreen, ANewLevelRebuildsALongRawPaneInSlicesBetweenEvents)
{
    for (const bool follow : {true, false}) {
        SCOPED_TRACE(follow ? "following" : "not following");
        ShownLogs shown(LogViewMode::raw, LogLevel::trace, follow);
        LogsScreenVM& vm = shown.vm;
        QPlainTextEdit* pane = shown.pane;
        applyTail(vm, requestLog(20000), 20000);
        ASSERT_TRUE(waitUntil([&] { return pane->document()->blockCount() == 20001; }));
        settle();
        vm.setMinLevel(LogLevel::info);
        std::optional<int> blocksWhenAnswered;
        QTimer::singleShot(0, &shown.screen, [&] { blocksWhenAnswered = pane->document()->blockCount(); });
        const int whole = int(vm.rawText().count(u'\n')) + 1;
        ASSERT_TRUE(waitUntil([&] { return blocksWhenAnswered && pane->document()->blockCount() == whole; }));
        EXPECT_LT(*blocksWhenAnswered, whole) << "the pane was rebuilt in one go";
        settle();
        EXPECT_EQ(pane->toPlainText(), vm.rawText());
        const QScrollBar* bar = pane->verticalScrollBar();
        EXPECT_EQ(bar->value(), follow ? bar->maximum() : 0);
    }
}
