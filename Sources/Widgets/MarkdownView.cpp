#include "Widgets/MarkdownView.h"

#include "Shared/Log.h"
#include "Shared/ThreadTime.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/MarkdownBlockView.h"
#include "Widgets/MarkdownColumnLayout.h"
#include "Widgets/MarkdownDocumentWriter.h"
#include "Widgets/MarkdownPlaceholder.h"

#include <QDesktopServices>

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

// A code block as the style's widget for it takes it: its fence's language,
// its code, and the view that shows the code.
MarkdownCodeBlock codeBlockOf(cmark_node* node, const QString& code, MarkdownBlockView* view)
{
    const char* info = cmark_node_get_fence_info(node);
    return {info ? QString::fromUtf8(info) : QString(), code, view};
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
    : QWidget(parent), style(std::move(style)), estimates(this->style), column(new MarkdownColumnLayout(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    building.setSingleShot(true);
    building.setInterval(0);
    connect(&building, &QTimer::timeout, this, &MarkdownView::buildSlice);
    // The parse does not depend on the theme: only the widgets are built again.
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, [this] {
        dropBuiltFrom(0);
        estimates = MarkdownHeightEstimate(this->style);
        for (Group& group : groups) {
            group.estimates.clear();
            group.standIn->forget();
        }
        touched = current > 0 ? 0 : -1;
        requestReview();
    });
}

MarkdownView::~MarkdownView()
{
    // Not in the view yet, so not its children.
    for (const Staged& block : std::as_const(staged))
        delete built[block.index].widget;
    for (const Group& group : std::as_const(groups)) {
        if (!group.placed)
            delete group.holder;
        else
            delete group.standIn;
    }
}

void MarkdownView::setMarkdown(const QString& markdown)
{
    appending = false;
    changedFrom(blocks.set(markdown));
    building.stop();
    review();
    while (!queue.isEmpty())
        buildNext(false);
    announce();
}

void MarkdownView::appendMarkdown(QStringView more)
{
    appending = true;
    changedFrom(blocks.append(more, parseBytes));
    schedule();
}

bool MarkdownView::isBuilding() const
{
    return blocks.waitingSize() > 0 || current < blocks.size() || reviewDue || !queue.isEmpty() || touched >= 0;
}

int MarkdownView::builtBlockCount() const
{
    return int(std::count_if(built.begin(), built.end(), [](const Built& block) { return block.widget; }));
}

void MarkdownView::changedFrom(qsizetype first)
{
    rebuilt = 0;
    if (first >= current)
        return;
    // The block at `first` may only have grown: its widget is kept until it is built again.
    const bool keeps = first < blocks.size() && first < built.size() && built[first].widget;
    const qsizetype keep = keeps ? first + 1 : first;
    // A shown group at a growing end that loses all its blocks takes no room
    // until they are shown again (see holdEnd()).
    if (appending)
        for (qsizetype group = (keep + groupSize - 1) / groupSize; group < groups.size(); ++group)
            groups[group].pending = groups[group].pending || groups[group].placed;
    dropBuiltFrom(keep);
    if (keeps)
        built[first].stale = true;
    current = first;
    margins.resize(first);
    built.resize(keep);
    // The blocks from `first` on are queued again once they are accounted
    // for; the text may now have no block there at all, so a review runs
    // even when none is new.
    queue.removeIf([first](qsizetype index) { return index >= first; });
    reviewDue = true;
    // What was dropped is measured again even if nothing is built in its place.
    touched = touched < 0 ? first : std::min(touched, first);
    for (qsizetype group = groupOf(first); group < groups.size(); ++group) {
        groups[group].estimates.clear();
        groups[group].standIn->forget();
    }
}

void MarkdownView::schedule()
{
    if (!building.isActive())
        building.start();
}

void MarkdownView::requestReview()
{
    reviewDue = true;
    schedule();
}

void MarkdownView::buildSlice()
{
    const Anchor before = anchor();
    // A long piece of text is parsed a part per pass, like the blocks are built.
    if (blocks.waitingSize() > 0)
        changedFrom(blocks.parseWaiting(parseBytes));
    if (reviewDue || current < blocks.size())
        review();
    // The view shows what was built at most every so often while more is to
    // come. Showing it costs about as much as building it, so it takes a pass
    // of the event loop of its own: input waits for one or the other, not both.
    // A new group at the end the area follows is shown on the next pass, with
    // its first block: a holder costs more to show the more blocks it has.
    // Once the area no longer follows that end, it waits for its turn.
    newEnd = newEnd && followsEnd();
    const bool due = touched >= 0 && (newEnd || !announced.isValid() || announced.elapsed() >= announceMilliseconds);
    if (due || queue.isEmpty()) {
        announce(sliceMilliseconds);
    } else {
        const ThreadTime work;
        do
            buildNext(true);
        while (!queue.isEmpty() && work.elapsedMilliseconds() < sliceMilliseconds && !newEnd);
        // A trickle of text (a block or two) is shown in the pass that built
        // it: painted before it is shown, the view would be painted twice for
        // each piece.
        if (queue.isEmpty() && work.elapsedMilliseconds() < trickleMilliseconds)
            announce(sliceMilliseconds - trickleMilliseconds);
    }
    keepAnchor(before);
    if (!queue.isEmpty() || touched >= 0 || reviewDue || current < blocks.size() || blocks.waitingSize() > 0)
        building.start();
}

void MarkdownView::account()
{
    // A text whose block count fell has fewer groups too.
    const qsizetype groupCount = (blocks.size() + groupSize - 1) / groupSize;
    if (current == blocks.size() && groups.size() == groupCount)
        return;
    margins.reserve(blocks.size());
    for (qsizetype index = current; index < blocks.size(); ++index) {
        cmark_node* node = blocks.blocks()[index].node;
        margins << (node ? marginsOf(node, style) : QPair<qreal, qreal>(style.blockTop, style.blockBottom));
    }
    const qsizetype first = current;
    current = blocks.size();
    built.resize(current);
    resizeGroups(groupCount);
    for (qsizetype group = groupOf(first); group < groups.size(); ++group) {
        groups[group].holdsParse = true;
        groups[group].estimates.clear();
        groups[group].standIn->forget();
    }
    column->invalidate();
}

void MarkdownView::buildNext(bool laysOut)
{
    const qsizetype index = queue.takeFirst();
    const qsizetype group = groupOf(index);
    if (!blocks.blocks()[index].node) {
        blocks.reload(group * groupSize, groupEnd(group));
        groups[group].holdsParse = true;
    }
    cmark_node* node = blocks.blocks()[index].node;
    touched = touched < 0 ? index : std::min(touched, index);
    if (built[index].widget) {
        if (node && rewritesStale(index, node)) {
            built[index].stale = false;
            built[index].kind = cmark_node_get_type(node);
            blocks.release(index);
            ++rebuilt;
            return;
        }
        dropBuiltFrom(index);
    }
    // Blocks are built in order from the start of their group.
    if (groups[group].built != index - group * groupSize)
        return;
    // Built outside the window and placed into it with its group: a widget
    // that a style's code or quote box takes out of the window walks the
    // window's whole focus chain, which grows with every block.
    auto* view = new MarkdownBlockView;
    Built& block = built[index];
    block.label = view;
    block.widget = node ? newBlock(node, view, block.segments) : view;
    block.kind = node ? cmark_node_get_type(node) : CMARK_NODE_PARAGRAPH;
    block.margins = margins[index];
    connect(view, &MarkdownBlockView::linkClicked, this, &MarkdownView::activate);
    addToGroup(index, gapAbove(index));
    // Laid out at its width now, within the slice, rather than by the next layout pass.
    if (laysOut && block.widget->hasHeightForWidth())
        block.widget->heightForWidth(layoutWidth());
    blocks.release(index);
    ++rebuilt;
}

bool MarkdownView::rewritesStale(qsizetype index, cmark_node* node)
{
    const int kind = cmark_node_get_type(node);
    Built& block = built[index];
    if (block.kind != kind || block.margins != marginsOf(node, style))
        return false;
    // The block being written as an answer streams keeps its widget and only
    // gets its text again (a fresh text view per update costs more than the text).
    if (kind != CMARK_NODE_CODE_BLOCK && kind != CMARK_NODE_BLOCK_QUOTE && !block.segments.holder && !cutsCode(node)) {
        MarkdownDocumentWriter(*block.label->emptyDocument(), style).block(node);
        return true;
    }
    // So does a code block: its text is written again, and the style's widget
    // for it, if it has one, shows the new code.
    if (kind == CMARK_NODE_CODE_BLOCK && (!style.codeBlock || style.codeBlockChanged)) {
        const QString code = MarkdownTree::literal(node);
        MarkdownDocumentWriter(*block.label->emptyDocument(), style).codeBlock(code, 0, false);
        return !style.codeBlock || style.codeBlockChanged(block.widget, codeBlockOf(node, code, block.label));
    }
    // So does a list with code blocks in it: its segments are written again.
    if (kind == CMARK_NODE_LIST && block.segments.holder && cutsCode(node)) {
        fillSegments(block.segments, node);
        block.label = block.segments.texts.first();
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
        view->setWraps(false);
        return style.codeBlock(codeBlockOf(node, code, view));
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
            view->emptyDocument();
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

QString MarkdownView::plainText() const
{
    QStringList texts;
    QList<MarkdownBlocks::Block> groupParse;  // a released group's blocks, parsed once for all of them
    for (qsizetype i = 0; i < current; ++i) {
        if (i % groupSize == 0)
            groupParse.clear();
        texts << plainTextOf(i, groupParse);
    }
    return texts.join(QStringLiteral("\n\n"));
}

QString MarkdownView::plainTextOf(qsizetype index, QList<MarkdownBlocks::Block>& groupParse) const
{
    const Built& block = index < built.size() ? built[index] : Built{};
    if (block.widget && !block.stale)
        return block.segments.holder ? block.segments.plain : block.label->document()->toPlainText();
    // A block without widgets is built for a moment to be read.
    MarkdownBlocks::Block parse = blocks.blocks()[index];
    if (!parse.node) {
        const qsizetype group = groupOf(index);
        if (groupParse.isEmpty())
            groupParse = blocks.parsedAgain(group * groupSize, groupEnd(group));
        parse = groupParse[index - group * groupSize];
    }
    if (!parse.node)
        return {};
    auto* view = new MarkdownBlockView;
    Segments segments;
    // The shown widget holds the text view when it is not the text view itself.
    QWidget* shown = const_cast<MarkdownView*>(this)->newBlock(parse.node, view, segments);
    const QString text = segments.holder ? segments.plain : view->document()->toPlainText();
    delete shown;
    return text;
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
