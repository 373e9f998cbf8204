#include "Widgets/MarkdownView.h"

#include "Shared/Log.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/MarkdownBlockView.h"
#include "Widgets/MarkdownColumnLayout.h"
#include "Widgets/MarkdownDocumentWriter.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmark-gfm.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A document's text without its hidden blocks (the earlier items a list that
// goes on after a code block carries to keep its numbers).
QString shownText(const QTextDocument& document)
{
    QStringList lines;
    bool hides = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.isVisible())
            lines << block.text();
        else
            hides = true;
    }
    return hides ? lines.join(QLatin1Char('\n')) : document.toPlainText();
}

// Does a block hold a code block anywhere inside it (in a list item or a quote)?
bool holdsCode(cmark_node* node)
{
    for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child))
        if (cmark_node_get_type(child) == CMARK_NODE_CODE_BLOCK || holdsCode(child))
            return true;
    return false;
}

// The space a top-level block wants above and below itself.
QPair<qreal, qreal> marginsOf(cmark_node* node, const MarkdownStyle& style)
{
    if (cmark_node_get_type(node) == CMARK_NODE_HEADING) {
        const int level = qBound(1, cmark_node_get_heading_level(node), 6);
        return {style.headingTop[level - 1], style.headingBottom[level - 1]};
    }
    return {style.blockTop, style.blockBottom};
}

}

MarkdownView::MarkdownView(MarkdownStyle style, QWidget* parent)
    : QWidget(parent), style(std::move(style)), column(new MarkdownColumnLayout(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    building.setSingleShot(true);
    building.setInterval(0);
    connect(&building, &QTimer::timeout, this, &MarkdownView::buildSlice);
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, [this] {
        dropBlocksFrom(0);
        current = 0;
        changedFrom(blocks.reparse());
        building.start();
    });
}

MarkdownView::~MarkdownView()
{
    // Not in the view yet, so not its children.
    for (const Staged& block : std::as_const(staged))
        delete block.widget;
}

void MarkdownView::setMarkdown(const QString& markdown)
{
    changedFrom(blocks.set(markdown));
    building.stop();
    while (isBuilding())
        buildNext(false);
    announce();
}

void MarkdownView::appendMarkdown(QStringView more)
{
    changedFrom(blocks.append(more));
    if (isBuilding() && !building.isActive())
        building.start();
}

void MarkdownView::changedFrom(qsizetype first)
{
    rebuilt = 0;
    if (first >= current)
        return;
    // The block at `first` may only have grown: its widget is kept until it is built again.
    dropBlocksFrom(std::min(labels.size(), first + 1));
    current = first;
    // What was dropped is measured again even if nothing is built in its place.
    touched = touched < 0 ? first : std::min(touched, first);
}

void MarkdownView::buildSlice()
{
    // The view shows what was built at most every so often while more is to
    // come. Showing it costs about as much as building it, so it takes a pass
    // of the event loop of its own: input waits for one or the other, not both.
    const bool due = touched >= 0 && (!announced.isValid() || announced.elapsed() >= announceMilliseconds);
    if (due) {
        announce();
    } else {
        QElapsedTimer clock;
        clock.start();
        do
            buildNext(true);
        while (isBuilding() && clock.elapsed() < sliceMilliseconds);
        if (!isBuilding())
            announce();
    }
    if (isBuilding())
        building.start();
}

void MarkdownView::buildNext(bool laysOut)
{
    const qsizetype index = current;
    cmark_node* node = blocks.blocks()[index].node;
    touched = touched < 0 ? index : std::min(touched, index);
    if (index < labels.size() && !rewritesStale(index, node))
        dropBlocksFrom(index);
    if (index == labels.size()) {
        // Built outside the window and placed into it by addBlock(): a widget
        // that a style's code or quote box takes out of the window walks the
        // window's whole focus chain, which grows with every block.
        auto* view = new MarkdownBlockView;
        Segments block;
        QWidget* shown = newBlock(node, view, block);
        connect(view, &MarkdownBlockView::linkClicked, this, &MarkdownView::activate);
        const QPair<qreal, qreal> around = marginsOf(node, style);
        // Placed into the view with the others built since, at the next announcement.
        staged.append({shown, index > 0 ? int(std::lround(std::max(margins[index - 1].second, around.first))) : 0});
        labels << view;
        segments << block;
        margins << around;
        kinds << cmark_node_get_type(node);
        // Laid out at its width now, within the slice, rather than by the next layout pass.
        if (laysOut && isVisible() && shown->hasHeightForWidth())
            shown->heightForWidth(width());
    }
    blocks.release(index);
    ++current;
    ++rebuilt;
}

bool MarkdownView::rewritesStale(qsizetype index, cmark_node* node)
{
    const int kind = cmark_node_get_type(node);
    if (kinds[index] != kind || margins[index] != marginsOf(node, style))
        return false;
    // The block being written as an answer streams keeps its widget and only
    // gets its text again (a fresh text view per update costs more than the text).
    if (kind != CMARK_NODE_CODE_BLOCK && kind != CMARK_NODE_BLOCK_QUOTE && !segments[index].holder && !cutsCode(node)) {
        MarkdownBlockView* view = labels[index];
        view->document()->clear();
        MarkdownDocumentWriter(*view->document(), style).block(node);
        return true;
    }
    // So does a list with code blocks in it: its segments are written again.
    if (kind == CMARK_NODE_LIST && segments[index].holder && cutsCode(node)) {
        fillSegments(segments[index], node);
        labels[index] = segments[index].texts.first();
        return true;
    }
    return false;
}

QWidget* MarkdownView::newBlock(cmark_node* node, MarkdownBlockView* view, Segments& block)
{
    if (cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK) {
        const QString code = MarkdownTree::literal(node);
        MarkdownDocumentWriter(*view->document(), style).codeBlock(code, 0, false);
        if (!style.codeBlock) {
            view->setCodeTile(true);
            return view;
        }
        const char* info = cmark_node_get_fence_info(node);
        view->setWraps(false);
        return style.codeBlock({info ? QString::fromUtf8(info) : QString(), code, view});
    }
    if (cutsCode(node)) {
        block.holder = new QWidget;
        auto* stack = new QVBoxLayout(block.holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        view->setParent(block.holder);
        block.texts << view;
        fillSegments(block, node);
        return cmark_node_get_type(node) == CMARK_NODE_BLOCK_QUOTE ? style.blockQuote({block.holder, block.plain})
                                                                   : block.holder;
    }
    if (cmark_node_get_type(node) == CMARK_NODE_BLOCK_QUOTE) {
        MarkdownDocumentWriter writer(*view->document(), style);
        for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child))
            writer.block(child, 0, true);
        if (style.blockQuote)
            return style.blockQuote({view, view->document()->toPlainText()});
        view->setQuoteBar(true);
        return view;
    }
    MarkdownDocumentWriter(*view->document(), style).block(node);
    return view;
}

void MarkdownView::announce()
{
    if (touched < 0)
        return;
    announced.start();
    placeStaged();
    // Only the groups from the first changed block on are measured again.
    for (qsizetype group = std::max<qsizetype>(0, groupOf(touched)); group < groups.size(); ++group) {
        groups[group]->layout()->invalidate();
        groups[group]->updateGeometry();
    }
    touched = -1;
    column->invalidate();
    updateGeometry();
}

bool MarkdownView::cutsCode(cmark_node* node) const
{
    // Only a style with widgets of its own for code blocks (and, for a quote,
    // for quotes) takes nested code out of the text; elsewhere it stays shaded.
    const int kind = cmark_node_get_type(node);
    if (!style.codeBlock || kind == CMARK_NODE_CODE_BLOCK || (kind == CMARK_NODE_BLOCK_QUOTE && !style.blockQuote))
        return false;
    return holdsCode(node);
}

void MarkdownView::fillSegments(Segments& block, cmark_node* node)
{
    // The block's text runs in segments, one text view each, with the style's
    // code block widget between them, indented as far as the text it is in.
    // Views and code blocks from the block's last rendering are used again: a
    // text view gets its text anew, a code block stays when its code did.
    const QList<MarkdownBlockView*> oldTexts = std::exchange(block.texts, {});
    QList<NestedCodeWidget> oldCodes = std::exchange(block.codes, {});
    QList<bool> emptyTexts;
    const auto nextText = [&]() -> QTextDocument* {
        MarkdownBlockView* view = nullptr;
        if (block.texts.size() < oldTexts.size()) {
            view = oldTexts[block.texts.size()];
            view->document()->clear();
        } else {
            view = new MarkdownBlockView(block.holder);
            connect(view, &MarkdownBlockView::linkClicked, this, &MarkdownView::activate);
        }
        block.texts << view;
        return view->document();
    };
    MarkdownDocumentWriter* writing = nullptr;
    QTextDocument* firstDocument = nextText();
    MarkdownDocumentWriter writer(*firstDocument, style, [&](const MarkdownNestedCode& code) -> QTextDocument* {
        emptyTexts << writing->isEmpty();
        const qsizetype index = block.codes.size();
        if (index < oldCodes.size() && oldCodes[index].widget && oldCodes[index].info == code.info
            && oldCodes[index].content == code.content) {
            block.codes << std::exchange(oldCodes[index], {});
        } else {
            // Outside the window until its code box holds it (see newBlock()).
            auto* label = new MarkdownBlockView;
            MarkdownDocumentWriter(*label->document(), style).codeBlock(code.content, 0, false);
            label->setWraps(false);
            block.codes << NestedCodeWidget{code.info, code.content, code.left,
                                             style.codeBlock({code.info, code.content, label})};
        }
        block.codes.last().left = code.left;
        return nextText();
    });
    writing = &writer;
    if (cmark_node_get_type(node) == CMARK_NODE_BLOCK_QUOTE) {
        for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child))
            writer.block(child, 0, true);
    } else {
        writer.block(node);
    }
    emptyTexts << writer.isEmpty();
    for (qsizetype i = block.texts.size(); i < oldTexts.size(); ++i)
        delete oldTexts[i];
    for (const NestedCodeWidget& code : std::as_const(oldCodes))
        delete code.widget;

    // Laid out again from the segments: a text left empty takes no room.
    auto* stack = static_cast<QVBoxLayout*>(block.holder->layout());
    while (QLayoutItem* item = stack->takeAt(0)) {
        if (QLayout* row = item->layout())
            while (QLayoutItem* inner = row->takeAt(0))
                delete inner;
        delete item;
    }
    const int gap = int(std::lround(style.blockSpacing * 0.6));
    QStringList texts;
    for (qsizetype i = 0; i < block.texts.size(); ++i) {
        MarkdownBlockView* text = block.texts[i];
        text->setVisible(!emptyTexts[i]);
        if (!emptyTexts[i]) {
            if (stack->count() > 0)
                stack->addSpacing(gap);
            stack->addWidget(text);
            texts << shownText(*text->document());
        }
        if (i >= block.codes.size())
            continue;
        const NestedCodeWidget& code = block.codes[i];
        auto* row = new QHBoxLayout;
        row->setContentsMargins(code.left, 0, 0, 0);
        row->addWidget(code.widget);
        if (stack->count() > 0)
            stack->addSpacing(gap);
        stack->addLayout(row);
        QString value = code.content;
        while (value.endsWith(QLatin1Char('\n')))
            value.chop(1);
        texts << value;
    }
    block.plain = texts.join(QLatin1Char('\n'));
}

// Blocks sit in groups of at most groupSize, each group a widget of its own:
// a change near the end lays out only the last group, and the column moves
// whole groups, so the cost of an update follows the tail, not the length.
// In a group, a block's gap above it (the first block of all has none) sits
// just before it. Showing a widget in a shown group lays out every layout
// above it again, so the blocks of a larger batch go into groups of their
// own, filled while hidden and shown once each.
void MarkdownView::placeStaged()
{
    const bool fewBlocks = staged.size() <= 2;
    QList<QWidget*> newGroups;
    for (const Staged& block : std::as_const(staged)) {
        const qsizetype index = placedCount();
        const bool fits = !groups.isEmpty() && index - groupStarts.last() < groupSize &&
                          (fewBlocks || newGroups.contains(groups.last()));
        if (!fits) {
            auto* group = new QWidget(this);
            new MarkdownColumnLayout(group);
            group->hide();
            column->addWidget(group);
            groups << group;
            groupStarts << index;
            newGroups << group;
        }
        QWidget* group = groups.last();
        auto* layout = static_cast<MarkdownColumnLayout*>(group->layout());
        if (index > 0)
            layout->addSpacing(block.gapAbove);
        block.widget->setParent(group);
        // In a shown group, shown at once rather than by an event posted for each.
        const bool shows = group->isVisible();
        if (shows)
            block.widget->hide();
        layout->addWidget(block.widget);
        if (shows)
            block.widget->show();
        staged.removeFirst();
    }
    // At the width the column gives it: shown at a new widget's width, a group
    // would lay each of its blocks out once more for nothing.
    for (QWidget* group : std::as_const(newGroups)) {
        group->resize(width(), group->height());
        group->show();
    }
}

qsizetype MarkdownView::groupOf(qsizetype block) const
{
    return std::upper_bound(groupStarts.begin(), groupStarts.end(), block) - groupStarts.begin() - 1;
}

void MarkdownView::dropBlocksFrom(qsizetype keep)
{
    const qsizetype placed = placedCount();
    while (staged.size() > std::max<qsizetype>(0, keep - placed))
        delete staged.takeLast().widget;
    if (keep < placed) {
        const qsizetype group = groupOf(keep);
        const qsizetype keptGroups = groupStarts[group] == keep ? group : group + 1;
        while (groups.size() > keptGroups) {
            QWidget* last = groups.takeLast();
            groupStarts.removeLast();
            column->removeWidget(last);
            delete last;
        }
        if (keptGroups == group + 1) {
            auto* layout = static_cast<MarkdownColumnLayout*>(groups.last()->layout());
            const qsizetype inGroup = keep - groupStarts.last();
            const int keptItems = int(2 * inGroup - (group == 0 ? 1 : 0));
            while (layout->count() > keptItems) {
                QLayoutItem* item = layout->takeAt(keptItems);
                delete item->widget();
                delete item;
            }
        }
    }
    labels.resize(keep);
    segments.resize(keep);
    margins.resize(keep);
    kinds.resize(keep);
}

QString MarkdownView::plainText() const
{
    QStringList texts;
    for (qsizetype i = 0; i < current; ++i)
        texts << (segments[i].holder ? segments[i].plain : labels[i]->document()->toPlainText());
    return texts.join(QStringLiteral("\n\n"));
}

bool MarkdownView::isOpenableLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

void MarkdownView::activate(const QUrl& url)
{
    if (!isOpenableLink(url))
        return;
    emit linkActivated(url);
    if (opensLinks && !QDesktopServices::openUrl(url))
        qCWarning(lcUi) << "Vorn: could not open a link";
}
