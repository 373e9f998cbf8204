#include "Widgets/MarkdownView.h"

#include "Widgets/MarkdownColumnLayout.h"
#include "Widgets/MarkdownPlaceholder.h"
#include "Shared/ThreadTime.h"
#include "Theme/SettleLayouts.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <ranges>
#include <utility>

// Which groups have widgets: those near the part of the view its scroll area
// shows; and the block shown first kept in place as the heights above it change.

void MarkdownView::review()
{
    reviewDue = false;
    const bool follows = followsEnd();
    const qsizetype newFrom = groups.size();
    account();
    const bool resizes = holdEnd(follows, newFrom);
    const int width = layoutWidth();
    QList<int> heights;
    heights.reserve(groups.size());
    int end = 0;
    for (qsizetype group = 0; group < groups.size(); ++group) {
        heights << groupHeight(group, width);
        end += heights.last();
    }
    const std::optional<Window> shown = window(end);
    // A text that grew has a new end, which the area scrolls to only once the
    // layouts have run: until then the groups it shows keep their widgets, and
    // are built if they have none.
    const std::optional<QPair<int, int>> seen = seenSpan();
    queue.clear();
    bool unloads = false;
    int top = 0;
    for (qsizetype group = 0; group < groups.size(); ++group) {
        const int bottom = top + heights[group];
        const bool onScreen = seen && bottom >= seen->first && top <= seen->second;
        const bool near = !shown || onScreen || (bottom >= shown->top && top <= shown->bottom) ||
                          (shown->headToo && top <= shown->bottom - shown->top);
        const bool wanted = near && !(bursts && groups[group].pending && !landsBurst(group));
        const bool far = !wanted && (bottom < shown->holdTop || top > shown->holdBottom);
        top = bottom;
        if (far && groups[group].holder) {
            unload(group, true);
            unloads = true;
        }
        const qsizetype first = group * groupSize;
        // A group without widgets that is not wanted has nothing to build.
        if (wanted || groups[group].built > 0)
            for (qsizetype index = first; index < groupEnd(group); ++index)
                if (built[index].stale || (wanted && !built[index].widget))
                    queue << index;
        if (!wanted && groups[group].holdsParse) {
            for (qsizetype index = first; index < groupEnd(group); ++index)
                if (!built[index].stale)
                    blocks.release(index);
            groups[group].holdsParse = false;
        }
    }
    if (resizes || unloads)
        updateGeometry();
}

// Does the area show the end of a text that is being appended to? It may
// not have taken the view's last growth yet: one at the end of its range follows it.
bool MarkdownView::followsEnd() const
{
    const std::optional<QPair<int, int>> seen = seenSpan();
    if (!appending || !seen)
        return false;
    const QScrollBar* bar = area->verticalScrollBar();
    return seen->second >= height() || bar->value() == bar->maximum();
}

// While the area follows the end of a growing text, the groups it grows by,
// and those being built past the last one shown, take no room until they are
// shown: the area keeps showing the end that has widgets rather than
// scrolling on to placeholders.
// A text that outgrows what is built by more than a few groups (a burst) is
// shown from its new end, so that the burst is not built whole: its last
// groups are built first, and once all of them are shown the groups before
// them take their room. Until then the area keeps showing the old end. (Once
// only one of them was shown, the end then often showed a new group's first
// block, a heading, over placeholders: a blank area to the reader.)
// True when a group's room changed.
bool MarkdownView::holdEnd(bool follows, qsizetype newFrom)
{
    qsizetype lastPlaced = groups.size() - 1;
    while (lastPlaced >= 0 && !groups[lastPlaced].placed)
        --lastPlaced;
    const auto held = [&](qsizetype group) {
        const Group& each = groups[group];
        return !each.placed && (each.pending || group >= newFrom || (group > lastPlaced && each.holder));
    };
    const auto all = std::views::iota(qsizetype(0), groups.size());
    // A burst has landed once the groups it is shown from stand, past those it skips.
    const bool landingShown = std::ranges::all_of(all, [&](qsizetype group) { return !landsBurst(group) || groups[group].placed; });
    const bool landed = bursts && landingShown
                        && std::ranges::any_of(all, [&](qsizetype group) { return group < lastPlaced && held(group); });
    bursts = follows && !landed && (bursts || std::ranges::count_if(all, held) > heldGroups);
    bool changed = false;
    for (qsizetype group = 0; group < groups.size(); ++group) {
        const bool pending = follows && held(group) && !(landed && group < lastPlaced);
        changed = std::exchange(groups[group].pending, pending) != pending || changed;
    }
    if (changed)
        column->invalidate();
    return changed;
}

// The groups a burst is shown from: its last ones, enough to fill the area.
bool MarkdownView::landsBurst(qsizetype group) const
{
    return group >= groups.size() - landingGroups;
}

int MarkdownView::layoutWidth() const
{
    if (testAttribute(Qt::WA_Resized) && width() > 0)
        return width();
    return area ? std::max(area->viewport()->width(), 100) : 400;
}

std::optional<MarkdownView::Window> MarkdownView::window(int end) const
{
    // A reference definition can reach any block: such a text is built whole.
    if (!area || blocks.holdsDefinitions())
        return std::nullopt;
    QWidget* port = area->viewport();
    const int screen = std::max(port->height(), 100);
    const QRect seen(mapFrom(port, QPoint(0, 0)), port->size());
    // Not laid out yet, it may come to be shown from its start (a sheet) or
    // from its end (a transcript that follows it): both are built.
    const bool placed = testAttribute(Qt::WA_Resized);
    const bool atEnd = !placed || (seen.bottom() >= height() - 1 && seen.top() <= height());
    const int top = atEnd ? end - seen.height() : seen.top();
    const int bottom = atEnd ? end : seen.bottom();
    return Window{top - screen, bottom + screen, top - 3 * screen, bottom + 3 * screen, !placed};
}

bool MarkdownView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish)
        watchScrollArea();
    return QWidget::event(event);
}

void MarkdownView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (area)
        requestReview();
}

void MarkdownView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (area)
        requestReview();
}

void MarkdownView::watchScrollArea()
{
    QAbstractScrollArea* found = nullptr;
    for (QWidget* above = parentWidget(); above && !found; above = above->parentWidget())
        found = qobject_cast<QAbstractScrollArea*>(above);
    if (found == area)
        return;
    if (area)
        area->verticalScrollBar()->disconnect(this);
    area = found;
    if (!area)
        return;
    // Scrolling moves the view under the area without moving the view itself.
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &MarkdownView::scrolled);
    // Emitted for the user's own scrolls (wheel, keys, drag) before they move the bar.
    connect(area->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { userScrolls = true; });
    connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MarkdownView::requestReview);
    requestReview();
}

// A scroll of the user's that lands past the built part builds what it
// shows before it is painted (for a bounded amount of work, counted in this
// thread's own processor time so a busy machine does not cut it short): its
// first frame would show no blocks. The application's own scrolls (following a streamed
// answer) leave it to the slices.
void MarkdownView::scrolled()
{
    requestReview();
    if (!std::exchange(userScrolls, false))
        return;
    const auto [first, last] = groupsShown();
    const auto shownWhole = [this](qsizetype group) { return groups[group].placed && isComplete(group); };
    if (filling || first < 0 || std::ranges::all_of(std::views::iota(first, last + 1), shownWhole))
        return;
    const QScopedValueRollback guard(filling, true);
    const Anchor before = anchor();
    review();
    const auto shownBlock = [&](qsizetype index) { return groupOf(index) >= first && groupOf(index) <= last; };
    std::stable_partition(queue.begin(), queue.end(), shownBlock);
    const ThreadTime work;
    while (!queue.isEmpty() && shownBlock(queue.first()) && work.elapsedMilliseconds() < fillMilliseconds)
        buildNext(true);
    announce();
    keepAnchor(before);
}

// The part of the view its scroll area shows now, from top to bottom.
std::optional<QPair<int, int>> MarkdownView::seenSpan() const
{
    if (!area || !testAttribute(Qt::WA_Resized))
        return std::nullopt;
    QWidget* port = area->viewport();
    const int seenTop = mapFrom(port, QPoint(0, 0)).y();
    return QPair<int, int>(seenTop, seenTop + port->height());
}

// The first and last groups the scroll area shows, or -1 and -1.
QPair<qsizetype, qsizetype> MarkdownView::groupsShown() const
{
    const std::optional<QPair<int, int>> seen = seenSpan();
    if (!seen)
        return {-1, -1};
    const auto [seenTop, seenBottom] = *seen;
    const int width = layoutWidth();
    qsizetype first = -1;
    int top = 0;
    for (qsizetype group = 0; group < groups.size() && top < seenBottom; ++group) {
        top += groupHeight(group, width);
        if (first < 0 && top > seenTop)
            first = group;
        if (first >= 0 && top >= seenBottom)
            return {first, group};
    }
    return first < 0 ? QPair<qsizetype, qsizetype>(-1, -1) : QPair<qsizetype, qsizetype>(first, groups.size() - 1);
}

MarkdownView::Anchor MarkdownView::anchor() const
{
    const std::optional<QPair<int, int>> seen = seenSpan();
    if (!seen || groups.isEmpty())
        return {};
    // At the end of the area's range it shows the view's end, or will once the
    // layouts have taken the view's last growth.
    const QScrollBar* bar = area->verticalScrollBar();
    if (seen->second >= height() || bar->value() == bar->maximum())
        return Anchor{-1, 0, topOf(groups.size(), layoutWidth())};
    // Only a view the area shows the inside of keeps a block in place.
    if (seen->first <= 0)
        return {};
    const qsizetype first = groupsShown().first;
    return first < 0 ? Anchor{} : Anchor{first, topOf(first, layoutWidth())};
}

void MarkdownView::keepAnchor(const Anchor& before)
{
    if (!area)
        return;
    // An end the area shows that moves leaves the area showing what lies past
    // it, or placeholders above it, until the layouts ran: they run now,
    // before anything is painted, and an area that follows the end takes it.
    if (before.end >= 0) {
        if (topOf(groups.size(), layoutWidth()) != before.end)
            settleLayouts(this, area);
        return;
    }
    if (before.group < 0 || before.group >= groups.size())
        return;
    const int moved = topOf(before.group, layoutWidth()) - before.top;
    if (moved == 0)
        return;
    // The scroll position follows once the layouts have taken the new heights,
    // before anything is painted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->value() + moved);
}

int MarkdownView::topOf(qsizetype group, int width) const
{
    int top = 0;
    for (qsizetype index = 0; index < group; ++index)
        top += groupHeight(index, width);
    return top;
}
