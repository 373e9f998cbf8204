/*
 * Draws the queue in one of two ways, chosen by `pinned`. setStatus stores the status; then redraw
 * discards the rows and builds new ones, or, under the pointer, follow fits the status into the
 * rows that exist. follow first matches or empties the old rows and only then hands the free
 * places to whatever has no row yet. enterEvent sets the pin, while leaveEvent and hideEvent
 * release it through unpin, which queues a redraw.
 */
#include "AppView/Screens/Benchmarks/AccuracyBenchQueue.h"

#include "AppView/ViewModels/Benchmarks/AccuracyBenchText.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Takes `widget` off the screen now and deletes it once control is back in the
// event loop: it may be the very widget whose event is being delivered.
void retireWidget(QWidget* widget)
{
    widget->hide();
    widget->deleteLater();
}

// takeAt hands over the layout item but not the widget in it, so the item is deleted here and the
// widget retired separately. Nested layouts are not searched; the layouts passed in hold widgets
// directly.
void retireAll(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            retireWidget(widget);
        delete item;
    }
}

}

AccuracyBenchQueue::AccuracyBenchQueue(std::function<void()> onCancel, std::function<void(qint64)> onRemove,
                                       QWidget* parent)
    : QWidget(parent), onCancel(std::move(onCancel)), onRemove(std::move(onRemove))
{
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    hide();
}

void AccuracyBenchQueue::setStatus(const std::optional<AccuracyQueueStatus>& latest, bool latestServerDown)
{
    // Stored before drawing, because running(), queue() and subtitle() read the members.
    status = latest;
    serverDown = latestServerDown;
    if (pinned)
        follow();
    else
        redraw();
}

void AccuracyBenchQueue::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    pinned = true;
    // Fixes the present heights, so that a progress line that appears or wraps cannot push the
    // rows below it away from the pointer.
    for (const Row& row : rows)
        row.frame->setFixedHeight(row.frame->height());
}

void AccuracyBenchQueue::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    unpin();
}

void AccuracyBenchQueue::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding ends the hold as well, so the section does not come back with old rows still held. A
    // second unpin returns at once.
    unpin();
}

// Called while Qt is still delivering Leave to the rows under the pointer:
// the fresh drawing, which replaces them, waits for the event loop.
void AccuracyBenchQueue::unpin()
{
    if (!pinned)
        return;
    pinned = false;
    // With `this` as the context object, the queued call is dropped if the section is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The pointer may have returned before this runs; the rows are then held again, and
            // the next leave brings the redraw.
            if (!pinned)
                redraw();
        },
        Qt::QueuedConnection);
}

// False without a status, so code that has checked running() may dereference `status`.
bool AccuracyBenchQueue::running() const { return status && status->isActivelyEvaluating(); }

QList<AccuracyQueueItem> AccuracyBenchQueue::queue() const
{
    return status ? status->queue : QList<AccuracyQueueItem>();
}

QString AccuracyBenchQueue::subtitle() const { return AccuracyBenchText::queueSubtitle(running(), queue().size()); }

void AccuracyBenchQueue::redraw()
{
    // `rows`, `header` and `group` point to widgets retired here, so they are reset along with
    // them.
    retireAll(column);
    rows.clear();
    header = nullptr;
    group = nullptr;
    const QList<AccuracyQueueItem> entries = queue();
    setVisible(running() || !entries.isEmpty());
    // isHidden asks about this widget alone. isVisible would also be false while a parent is not
    // shown, and the rows would then be missing when the parent appears.
    if (isHidden())
        return;
    header = new SectionHeader(localized("bench.accuracy.section.queue", "Queue",
                                         "Section header for the Accuracy Bench queue/in-progress block"),
                               subtitle());
    column->addWidget(header);
    group = new ListGroup;
    column->addWidget(group);
    if (running())
        addRunningRow();
    for (qint64 i = 0; i < entries.size(); ++i)
        addQueuedRow(i);
    markLastRow();
}

// The latest status drawn into the rows in place, matched to them by what they
// show rather than by position.
void AccuracyBenchQueue::follow()
{
    // Without a header nothing is drawn, and there is no group for addRow to add to. Visibility is
    // not touched here: if the last entry leaves under the pointer, the empty rows stay until the
    // redraw.
    if (!header)
        return;
    if (ThemeText* text = header->subtitleText())
        text->setText(subtitle());
    QList<bool> listed(queue().size(), false);
    bool runningKept = false;
    qint64 next = 0;
    // Every old row must be settled before any is added, since rowFor compares positions in the
    // latest status. With rows A, B, C and a new queue A, C, D, A keeps 0, B is emptied, C moves
    // to 1, and D gets a row below C.
    for (Row& row : rows) {
        if (row.item)
            followQueuedRow(row, listed, next);
        else
            followRunningRow(row, runningKept);
    }
    if (running() && !runningKept)
        addRunningRow();
    for (qint64 i = 0; i < listed.size(); ++i)
        if (!listed[i])
            addQueuedRow(i);
    markLastRow();
}

void AccuracyBenchQueue::followRunningRow(Row& row, bool& runningKept)
{
    // An emptied row has no item either, so free places also arrive here and are left alone.
    if (row.index < 0)
        return;
    // Another model counts as another run: this row is emptied, and follow then draws the new run
    // through addRunningRow, into this same place if it is the first row.
    if (!running() || runningKept || row.runningModel != status->currentModel.value_or(QString())) {
        retire(row);
        return;
    }
    runningKept = true;
    retireAll(row.content);
    row.content->addWidget(runningRow());
}

// The entries keep their order in the server's queue, so each row looks for
// its entry after the one the row above it found.
void AccuracyBenchQueue::followQueuedRow(Row& row, QList<bool>& listed, qint64& next)
{
    if (row.index < 0)
        return;
    const QList<AccuracyQueueItem> entries = queue();
    // `next` moves on only after a match, so two equal entries never share a position: for two
    // rows showing X and a queue with one X, the first row takes it and the second is retired.
    for (qint64 i = next; i < entries.size(); ++i) {
        if (entries[i] == *row.item) {
            row.index = i;
            listed[i] = true;
            next = i + 1;
            return;
        }
    }
    retire(row);
}

// An entry that left: its row keeps its place and height but shows nothing,
// until a later entry that belongs there takes it.
void AccuracyBenchQueue::retire(Row& row)
{
    row.index = -1;
    row.item.reset();
    // The height is fixed before the content goes, or the emptied row would collapse.
    row.frame->setFixedHeight(row.frame->height());
    retireAll(row.content);
}

void AccuracyBenchQueue::addRunningRow()
{
    Row& row = rowFor(-1);
    row.runningModel = status->currentModel.value_or(QString());
    // Any value from 0 up marks the row as occupied; the missing item is what tells it apart as
    // the running row.
    row.index = 0;
    row.content->addWidget(runningRow());
}

void AccuracyBenchQueue::addQueuedRow(qint64 index)
{
    Row& row = rowFor(index);
    row.item = queue()[index];
    row.index = index;
    row.content->addWidget(queuedRow(*row.item, row.frame));
}

// The empty place a new row fills: the first one that keeps the running row
// first and the entries in the server's order (`rank` -1 for the running row,
// else the entry's position); a row below the others when there is none.
AccuracyBenchQueue::Row& AccuracyBenchQueue::rowFor(qint64 rank)
{
    qsizetype empty = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.index < 0) {
            if (empty < 0)
                empty = i;
            continue;
        }
        const qint64 rowRank = row.item ? row.index : -1;
        if (rowRank > rank)
            break;
        // This row comes before the new one, so free places above it would break the order. With
        // rows A (0), free, C (1), rank 2 passes C, forgets the gap and gets a row at the bottom.
        empty = -1;
    }
    return empty >= 0 ? rows[empty] : addRow();
}

AccuracyBenchQueue::Row& AccuracyBenchQueue::addRow()
{
    auto* holder = new QWidget;
    Row row;
    row.content = new QVBoxLayout(holder);
    row.content->setContentsMargins(0, 0, 0, 0);
    row.content->setSpacing(0);
    row.frame = new FreeRow(true, 10, holder);
    group->addRow(row.frame);
    rows.append(row);
    // The reference holds only until the list grows again, so callers fill the row at once.
    return rows.last();
}

void AccuracyBenchQueue::markLastRow()
{
    // Checks all rows, because a row that was last may now have another below it.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].frame->setLast(i == rows.size() - 1);
}

void AccuracyBenchQueue::removeShownBy(const RowBase* frame) const
{
    // The position is looked up at the time of the press, since follow may have changed it: an
    // entry drawn at 2 and now at 1 sends 1. Emptied rows, and frames a redraw has replaced, match
    // nothing.
    for (const Row& row : rows)
        if (row.frame == frame && row.index >= 0)
            onRemove(row.index);
}

// Dereferences `status`, so it may be called only while running() is true.
QWidget* AccuracyBenchQueue::runningRow() const
{
    auto* row = new QWidget;
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    if (serverDown)
        line->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                       themeColor(&VORNTheme::amberDot)));
    else
        line->addWidget(new Spinner(12));
    auto* title = new ThemeText(AccuracyBenchText::runningTitle(status->currentModel.value_or(QString())),
                                themeFont(12, QFont::Normal, true), themeColor(&VORNTheme::text));
    title->setLines(ThemeText::Lines::single);
    title->setElideMode(Qt::ElideMiddle);
    line->addWidget(title, 0);
    line->addWidget(new StatusPill(
        serverDown ? StatusPill::Status::custom(vornTheme().redDot,
                                                localized("bench.accuracy.status.server_not_running",
                                                          "Server not running",
                                                          "Status pill on the Accuracy Bench running row while the "
                                                          "server does not answer"),
                                                true)
                   : StatusPill::Status::custom(vornTheme().blueDot,
                                                localized("bench.accuracy.status.running", "Running",
                                                          "Status pill label on the Accuracy Bench running row"),
                                                true)));
    line->addStretch(1);
    line->addSpacing(6);
    auto* cancel = new VORNButton(localized("common.cancel", "Cancel", "Generic Cancel button label"),
                                  {VORNButtonStyle::Kind::destructive, VORNButtonStyle::Size::small}, onCancel);
    cancel->setSymbol(QStringLiteral("stop.fill"));
    line->addWidget(cancel);
    stack->addLayout(line);
    if (const auto progress = AccuracyBenchText::progressLine(status->lastProgress)) {
        auto* text = new ThemeText(*progress, themeFont(11), themeColor(&VORNTheme::textSecondary));
        text->setLines(ThemeText::Lines::wrap, 2);
        stack->addWidget(text);
    }
    return row;
}

QWidget* AccuracyBenchQueue::queuedRow(const AccuracyQueueItem& item, const RowBase* frame) const
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new SymbolView(QStringLiteral("list.bullet.rectangle"), 12, themeColor(&VORNTheme::textTertiary)),
                    0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* model = new ThemeText(item.modelId, themeFont(12, QFont::Normal, true), themeColor(&VORNTheme::text));
    model->setLines(ThemeText::Lines::single);
    model->setElideMode(Qt::ElideMiddle);
    auto* benchmarks = new ThemeText(AccuracyBenchText::benchmarkNames(item.benchmarks), themeFont(11),
                                     themeColor(&VORNTheme::textSecondary));
    benchmarks->setLines(ThemeText::Lines::wrap, 2);
    texts->addWidget(model);
    texts->addWidget(benchmarks);
    line->addLayout(texts, 1);
    line->addSpacing(6);
    // The button carries its row's frame instead of an index, which would be outdated once the
    // queue moves.
    auto* remove = new VORNButton(QString(), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                  [this, frame] { removeShownBy(frame); });
    remove->setSymbol(QStringLiteral("xmark"));
    const QString help = localized("bench.accuracy.queue.remove.help", "Remove from queue",
                                   "Tooltip on the X button next to a queued Accuracy Bench entry");
    remove->setToolTip(help);
    // The button shows only a symbol, so assistive tools need the name given here.
    remove->setAccessibleName(help);
    line->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}
