#include "Widgets/MarkdownView.h"

#include "Shared/ThreadTime.h"
#include "Widgets/MarkdownColumnLayout.h"
#include "Widgets/MarkdownPlaceholder.h"

#include <algorithm>
#include <cmath>

// The groups of blocks: their widgets, where they stand in the column, and
// how tall they are while they have none.

void MarkdownView::addToGroup(qsizetype index, int gap)
{
    Group& group = groups[groupOf(index)];
    ++group.built;
    if (group.placed) {
        staged.append({index, gap});
        return;
    }
    if (!group.holder) {
        group.holder = new QWidget;
        new MarkdownColumnLayout(group.holder);
        // A group past the shown end of a followed text takes no room until
        // it is shown: shown with its first block, it only adds that block.
        newEnd = newEnd || (group.pending && followsEnd());
    }
    auto* layout = static_cast<MarkdownColumnLayout*>(group.holder->layout());
    if (index > 0)
        layout->addSpacing(gap);
    built[index].widget->setParent(group.holder);
    layout->addWidget(built[index].widget);
}

void MarkdownView::announce(int budget)
{
    if (touched < 0)
        return;
    const ThreadTime work;
    // Placing widgets into the window is the dearest part of showing them:
    // with a budget, what it does not reach is placed on the next pass.
    const auto spent = [&] { return budget >= 0 && work.elapsedMilliseconds() >= budget; };
    bool whole = placeStaged(spent);
    // A group of a text being appended to stands in with the blocks it has:
    // the text keeps adding to the groups at its end, which would otherwise
    // show nothing but their placeholders until it stopped. Any other stands
    // in once whole, so that a scroll's end does not move as its blocks come.
    for (qsizetype group = 0; whole && group < groups.size(); ++group) {
        const Group& each = groups[group];
        if (each.holder && !each.placed && each.built > 0 && (appending || isComplete(group))) {
            whole = !spent();
            if (whole)
                placeHolder(group);
        }
    }
    // Only the groups from the first changed block on are measured again.
    for (qsizetype group = groupOf(touched); group < groups.size(); ++group) {
        if (QWidget* holder = groups[group].placed ? groups[group].holder : nullptr) {
            holder->layout()->invalidate();
            holder->updateGeometry();
        }
    }
    if (whole) {
        touched = -1;
        newEnd = false;
        announced.start();
    } else {
        announced.invalidate();
    }
    column->invalidate();
    updateGeometry();
}

// A group's holder stands in the column from the first announcement after
// its first blocks are built (after all of them, unless the text is being
// appended to); blocks that come later are appended to it.
// Showing a widget in a shown holder lays out every layout above it again,
// so a holder takes a larger batch hidden and is shown once.
bool MarkdownView::placeStaged(const std::function<bool()>& spent)
{
    QList<QWidget*> hidden;
    qsizetype placed = 0;
    for (; placed < staged.size() && (placed == 0 || !spent()); ++placed) {
        const Staged& block = staged[placed];
        QWidget* holder = groups[groupOf(block.index)].holder;
        auto* layout = static_cast<MarkdownColumnLayout*>(holder->layout());
        if (staged.size() > 2 && holder->isVisible()) {
            holder->hide();
            hidden << holder;
        }
        if (block.index > 0)
            layout->addSpacing(block.gapAbove);
        QWidget* widget = built[block.index].widget;
        widget->setParent(holder);
        // In a shown holder, shown at once rather than by an event posted for each.
        const bool shows = holder->isVisible();
        if (shows)
            widget->hide();
        layout->addWidget(widget);
        if (shows)
            widget->show();
    }
    staged.remove(0, placed);
    for (QWidget* holder : std::as_const(hidden))
        holder->show();
    return staged.isEmpty();
}

void MarkdownView::placeHolder(qsizetype index)
{
    Group& group = groups[index];
    learnFrom(index);
    group.holder->hide();
    group.holder->setParent(this);
    // At the width the column gives it: shown at a new widget's width, a group
    // would lay each of its blocks out once more for nothing.
    group.holder->resize(width(), group.holder->height());
    column->replaceAt(int(index), new QWidgetItem(group.holder));
    group.placed = true;
    group.pending = false;
    group.holder->show();
}

void MarkdownView::learnFrom(qsizetype group)
{
    const int width = layoutWidth();
    for (qsizetype index = group * groupSize; index < groupEnd(group); ++index) {
        QWidget* widget = built[index].widget;
        if (!widget)
            break;  // the rest of the group is still to be built
        const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
        estimates.learn(built[index].kind, blocks.source(index), width, height);
    }
}

void MarkdownView::unload(qsizetype index, bool remembers)
{
    Group& group = groups[index];
    if (!group.holder) {
        if (!remembers)
            group.standIn->forget();
        return;
    }
    const qsizetype first = index * groupSize;
    const auto late = std::remove_if(staged.begin(), staged.end(), [&](const Staged& block) {
        if (groupOf(block.index) != index)
            return false;
        delete built[block.index].widget;
        return true;
    });
    // Only a group shown with all its blocks measured the height it stands for.
    const bool complete = late == staged.end() && isComplete(index);
    staged.erase(late, staged.end());
    if (group.placed) {
        // What it measured stands for it until its blocks change.
        const int width = layoutWidth();
        if (remembers && complete)
            group.standIn->remember(width, MarkdownColumnLayout::heightOf(column->itemAt(int(index)), width));
        delete column->replaceAt(int(index), group.standIn);
        group.placed = false;
    }
    if (!remembers)
        group.standIn->forget();
    delete group.holder;
    group.holder = nullptr;
    group.built = 0;
    for (qsizetype block = first; block < std::min(built.size(), first + groupSize); ++block)
        built[block] = {};
}

void MarkdownView::dropBuiltFrom(qsizetype keep)
{
    while (!staged.isEmpty() && staged.last().index >= keep) {
        const qsizetype index = staged.takeLast().index;
        delete built[index].widget;
        built[index] = {};
        --groups[groupOf(index)].built;
    }
    for (qsizetype index = groupOf(keep); index < groups.size(); ++index) {
        Group& group = groups[index];
        const qsizetype first = index * groupSize;
        if (first + group.built <= keep)
            continue;
        if (keep <= first) {
            unload(index, false);
            continue;
        }
        auto* layout = static_cast<MarkdownColumnLayout*>(group.holder->layout());
        const int keptItems = int(2 * (keep - first) - (index == 0 ? 1 : 0));
        while (layout->count() > keptItems) {
            QLayoutItem* item = layout->takeAt(keptItems);
            delete item->widget();
            delete item;
        }
        group.built = int(keep - first);
        group.standIn->forget();
    }
    for (qsizetype index = keep; index < built.size(); ++index)
        built[index] = {};
}

void MarkdownView::resizeGroups(qsizetype count)
{
    while (groups.size() > count) {
        unload(groups.size() - 1, false);
        delete column->takeAt(int(groups.size() - 1));
        groups.removeLast();
    }
    while (groups.size() < count) {
        const qsizetype index = groups.size();
        Group group;
        group.standIn = new MarkdownPlaceholder([this, index](int width) { return estimatedHeight(index, width); });
        column->addItem(group.standIn);
        groups << group;
    }
}

int MarkdownView::gapAbove(qsizetype block) const
{
    return block > 0 ? int(std::lround(std::max(margins[block - 1].second, margins[block].first))) : 0;
}

int MarkdownView::groupHeight(qsizetype group, int width) const
{
    return MarkdownColumnLayout::heightOf(column->itemAt(int(group)), width);
}

int MarkdownView::estimatedHeight(qsizetype index, int width)
{
    if (index >= groups.size() || groups[index].pending)
        return 0;
    // The layouts above ask at more than one width on each pass.
    QList<Estimate>& known = groups[index].estimates;
    auto estimate = std::find_if(known.begin(), known.end(), [width](const Estimate& each) { return each.width == width; });
    if (estimate == known.end()) {
        constexpr qsizetype kept = 4;
        if (known.size() == kept)
            known.removeFirst();
        known.append(estimateAt(index, width));
        estimate = known.end() - 1;
    }
    if (estimate->fittedAt != estimates.generation()) {
        qreal height = estimate->gaps;
        for (const KindLines& lines : std::as_const(estimate->kinds))
            height += estimates.fitted(lines.kind, lines.raw, lines.count);
        estimate->height = int(std::lround(height));
        estimate->fittedAt = estimates.generation();
    }
    return estimate->height;
}

MarkdownView::Estimate MarkdownView::estimateAt(qsizetype group, int width) const
{
    Estimate estimate{width, 0, {}};
    for (qsizetype block = group * groupSize; block < groupEnd(group); ++block) {
        estimate.gaps += gapAbove(block);
        const int kind = blocks.blocks()[block].kind;
        auto same = std::find_if(estimate.kinds.begin(), estimate.kinds.end(),
                                 [kind](const KindLines& lines) { return lines.kind == kind; });
        if (same == estimate.kinds.end())
            same = estimate.kinds.insert(estimate.kinds.end(), KindLines{kind, 0, 0});
        same->raw += estimates.raw(kind, blocks.source(block), width);
        ++same->count;
    }
    return estimate;
}
