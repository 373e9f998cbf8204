#include "AppView/MarkdownView.h"

#include "AppView/MarkdownBlockView.h"
#include "AppView/ReleaseNotesHTML.h"
#include "Shared/Log.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QVBoxLayout>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace {

// One parse of a text; frees the tree with it.
class ParsedMarkdown {
public:
    explicit ParsedMarkdown(const QByteArray& utf8)
    {
        cmark_gfm_core_extensions_ensure_registered();
        // Default options: raw HTML is not let through by any renderer of ours,
        // since we never render it.
        cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
        for (const char* name : {"table", "strikethrough", "autolink", "tasklist", "tagfilter"}) {
            if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
                cmark_parser_attach_syntax_extension(parser, extension);
        }
        cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
        root = cmark_parser_finish(parser);
        cmark_parser_free(parser);
    }
    ~ParsedMarkdown() { cmark_node_free(root); }
    ParsedMarkdown(const ParsedMarkdown&) = delete;
    ParsedMarkdown& operator=(const ParsedMarkdown&) = delete;

    cmark_node* root = nullptr;
};

QString literal(cmark_node* node)
{
    const char* text = cmark_node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}

bool isType(cmark_node* node, const char* typeName)
{
    return qstrcmp(cmark_node_get_type_string(node), typeName) == 0;
}

// Where each line of a text starts, and one past its end.
QList<qsizetype> lineStarts(const QByteArray& utf8)
{
    QList<qsizetype> starts{0};
    for (qsizetype at = utf8.indexOf('\n'); at >= 0; at = utf8.indexOf('\n', at + 1))
        starts << at + 1;
    starts << utf8.size() + 1;
    return starts;
}

// The source lines a top-level block was parsed from, from the line after the
// block before it (a table's own start line is its delimiter row, so the
// start line alone would miss its header): with its kind, its identity for
// reuse. A view into the text, so comparing costs no copies.
QByteArrayView sourceOf(cmark_node* node, qsizetype fromLine, const QByteArray& utf8, const QList<qsizetype>& starts)
{
    const qsizetype lines = starts.size() - 1;
    const qsizetype first = std::clamp<qsizetype>(fromLine, 1, lines);
    const qsizetype last = std::clamp<qsizetype>(cmark_node_get_end_line(node), first, lines);
    const qsizetype begin = starts[first - 1];
    const qsizetype end = starts[last] - 1;  // without the line's own line feed
    return QByteArrayView(utf8.constData() + begin, std::max<qsizetype>(0, end - begin));
}

// What is left of raw HTML when it is not rendered: its text.
QString textOfHTML(const QString& html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.replace(tags, QString());
    return ReleaseNotesHTML::decodeHTMLEntities(text).simplified();
}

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

// A code block inside a list item or quote, taken out of the text so that the
// style's own code block widget can show it: its fence info, its code, and how
// far from the left it sits to line up with the text it belongs to.
struct NestedCode {
    QString info;
    QString content;
    int left = 0;
};

// Walks one top-level block into a document. With a cut, each code block met
// inside it ends the document: the cut gets the code and hands back the
// document the text after it goes on in.
class DocumentWriter {
public:
    using Cut = std::function<QTextDocument*(const NestedCode&)>;

    DocumentWriter(QTextDocument& document, const MarkdownStyle& style, Cut cut = {})
        : document(&document), style(style), cut(std::move(cut)), cursor(&document), theme(vornTheme())
    {
        QTextCharFormat base;
        base.setFont(themeFont(style.bodySize));
        base.setForeground(theme.text);
        cursor.setCharFormat(base);
        baseFormat = base;
    }

    void block(cmark_node* node, int indent = 0, bool quoted = false)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
            startBlock(indent, quoted);
            inlines(node, charFormat(quoted));
            break;
        case CMARK_NODE_HEADING: {
            startBlock(indent, quoted);
            QTextCharFormat format = charFormat(quoted);
            const int level = qBound(1, cmark_node_get_heading_level(node), 6);
            format.setFont(themeFont(style.headingSizes[level - 1], style.headingWeights[level - 1]));
            inlines(node, format);
            break;
        }
        case CMARK_NODE_CODE_BLOCK:
            if (cut)
                cutAt(node, indent, quoted);
            else
                codeBlock(literal(node), indent);
            break;
        case CMARK_NODE_HTML_BLOCK:
            if (const QString text = textOfHTML(literal(node)); !text.isEmpty()) {
                startBlock(indent, quoted);
                cursor.insertText(text, charFormat(quoted));
            }
            break;
        case CMARK_NODE_THEMATIC_BREAK: {
            startBlock(indent, quoted);
            QTextBlockFormat format = cursor.blockFormat();
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
            cursor.setBlockFormat(format);
            break;
        }
        case CMARK_NODE_BLOCK_QUOTE: {
            const bool wasInItem = std::exchange(inItem, false);
            for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child))
                block(child, indent + 1, true);
            inItem = wasInItem;
            break;
        }
        case CMARK_NODE_LIST:
            list(node, indent, quoted);
            break;
        default:
            if (isType(node, "table"))
                table(node, indent);
            break;
        }
    }

private:
    QTextCharFormat charFormat(bool quoted) const
    {
        QTextCharFormat format = baseFormat;
        if (quoted)
            format.setForeground(theme.textSecondary);
        return format;
    }

    // Where a block's text starts: in a list item, where the item's own text
    // starts after its marker; in a quote, a step in for each level.
    qreal leftOf(int indent, bool quoted) const
    {
        if (inItem)
            return indent * document->indentWidth();
        return indent * style.listIndent + (quoted ? 4 : 0);
    }

    void startBlock(int indent, bool quoted)
    {
        QTextBlockFormat format;
        if (style.lineSpacingEm > 0)
            format.setLineHeight(style.lineSpacingEm * style.bodySize, QTextBlockFormat::LineDistanceHeight);
        else
            format.setLineHeight(style.lineHeight, QTextBlockFormat::ProportionalHeight);
        format.setTopMargin(first || leadsSegment ? 0 : style.blockSpacing * 0.6);
        format.setLeftMargin(leftOf(indent, quoted));
        leadsSegment = false;
        if (first || afterFrame) {
            cursor.setBlockFormat(format);
            // The block's own format sizes its list marker, as inserted blocks get it.
            cursor.setBlockCharFormat(baseFormat);
        }
        else
            cursor.insertBlock(format, baseFormat);
        first = false;
        afterFrame = false;
    }

    // Qt keeps a block before a table; at the top it must take no room.
    void collapseLeadingBlock()
    {
        QTextBlockFormat format;
        format.setLineHeight(0, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(format);
        QTextCharFormat tiny;
        tiny.setFontPointSize(1);
        cursor.setBlockCharFormat(tiny);
        first = false;
    }

public:
    // A top-level code block is drawn by its view on a rounded tile; nested ones
    // get a shaded background per line.
    void codeBlock(const QString& code, int indent, bool shaded = true)
    {
        QTextCharFormat format = baseFormat;
        format.setFont(themeFont(style.codeSize, QFont::Normal, true));
        // Trailing blank lines carry nothing to show.
        QString text = code;
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            startBlock(indent, false);
            QTextBlockFormat blockFormat = cursor.blockFormat();
            if (style.codeLineSpacingEm > 0)
                blockFormat.setLineHeight(style.codeLineSpacingEm * style.codeSize, QTextBlockFormat::LineDistanceHeight);
            else
                blockFormat.setLineHeight(120, QTextBlockFormat::ProportionalHeight);
            if (i > 0)
                blockFormat.setTopMargin(0);
            if (shaded)
                blockFormat.setBackground(theme.codeBg);
            blockFormat.setNonBreakableLines(true);
            cursor.setBlockFormat(blockFormat);
            cursor.insertText(lines[i], format);
        }
    }

private:
    void list(cmark_node* node, int indent, bool quoted)
    {
        const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
        QTextListFormat format;
        format.setStyle(ordered ? QTextListFormat::ListDecimal
                                : (indent % 2 ? QTextListFormat::ListCircle : QTextListFormat::ListDisc));
        // Task lists show their check boxes instead of bullets.
        const cmark_node* firstItem = cmark_node_first_child(node);
        if (!ordered && firstItem && isType(const_cast<cmark_node*>(firstItem), "tasklist"))
            format.setStyle(QTextListFormat::ListStyleUndefined);
        format.setIndent(indent + 1);
        QTextList* textList = nullptr;
        int listSegment = segment;  // the document the list's items are in
        int items = 0;
        for (cmark_node* item = cmark_node_first_child(node); item; item = cmark_node_next(item)) {
            bool firstInItem = true;
            for (cmark_node* child = cmark_node_first_child(item); child; child = cmark_node_next(child)) {
                if (cmark_node_get_type(child) == CMARK_NODE_LIST) {
                    list(child, indent + 1, quoted);
                    continue;
                }
                if (!firstInItem || cmark_node_get_type(child) != CMARK_NODE_PARAGRAPH) {
                    const bool wasInItem = std::exchange(inItem, true);
                    block(child, indent + 1, quoted);
                    inItem = wasInItem;
                    continue;
                }
                if (listSegment != segment) {
                    // The list goes on in the document after a code block: its
                    // earlier items stand there hidden so the numbers run on.
                    textList = nullptr;
                    listSegment = segment;
                    for (int hidden = 0; ordered && hidden < items; ++hidden) {
                        startHiddenBlock();
                        if (!textList)
                            textList = cursor.createList(format);
                        else
                            textList->add(cursor.block());
                    }
                }
                startBlock(0, quoted);
                if (!textList)
                    textList = cursor.createList(format);
                else
                    textList->add(cursor.block());
                ++items;
                if (isType(item, "tasklist"))
                    cursor.insertText(cmark_gfm_extensions_get_tasklist_item_checked(item) ? QStringLiteral("\u2611 ")
                                                                                           : QStringLiteral("\u2610 "),
                                      charFormat(quoted));
                inlines(child, charFormat(quoted));
                firstInItem = false;
            }
        }
    }

    void table(cmark_node* node, int indent)
    {
        int rows = 0;
        for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row))
            ++rows;
        const int columns = cmark_gfm_extensions_get_table_columns(node);
        if (rows == 0 || columns == 0)
            return;
        if (first)
            collapseLeadingBlock();
        else
            startBlock(indent, false);
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderBrush(style.stripedTables ? theme.separator : theme.groupBorder);
        format.setBorderCollapse(true);
        format.setCellPadding(6);
        format.setCellSpacing(0);
        format.setHeaderRowCount(1);
        format.setLeftMargin(leftOf(indent, false));
        QTextTable* textTable = cursor.insertTable(rows, columns, format);
        const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(node);
        int r = 0;
        for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row), ++r) {
            const bool header = cmark_gfm_extensions_get_table_row_is_header(row);
            int c = 0;
            for (cmark_node* cell = cmark_node_first_child(row); cell && c < columns; cell = cmark_node_next(cell), ++c) {
                QTextCursor cellCursor = textTable->cellAt(r, c).firstCursorPosition();
                QTextBlockFormat blockFormat;
                const char a = alignments ? char(alignments[c]) : 0;
                blockFormat.setAlignment(a == 'c' ? Qt::AlignHCenter : a == 'r' ? Qt::AlignRight : Qt::AlignLeft);
                cellCursor.setBlockFormat(blockFormat);
                QTextCharFormat cellFormat = baseFormat;
                if (header)
                    cellFormat.setFontWeight(QFont::DemiBold);
                // Striped: the header row counts as row 0, so the first body row is shaded.
                if (style.stripedTables ? r % 2 == 1 : header) {
                    QTextTableCellFormat shaded = textTable->cellAt(r, c).format().toTableCellFormat();
                    shaded.setBackground(style.stripedTables ? withOpacity(theme.text, 0.04) : theme.codeBg);
                    textTable->cellAt(r, c).setFormat(shaded);
                }
                std::swap(cursor, cellCursor);
                inlines(cell, cellFormat);
                std::swap(cursor, cellCursor);
            }
        }
        cursor.movePosition(QTextCursor::End);
        afterFrame = true;
    }

public:
    void inlines(cmark_node* parent, const QTextCharFormat& format)
    {
        for (cmark_node* node = cmark_node_first_child(parent); node; node = cmark_node_next(node))
            inlineNode(node, format);
    }

    void inlineNode(cmark_node* node, QTextCharFormat format)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
            cursor.insertText(literal(node), format);
            break;
        case CMARK_NODE_SOFTBREAK:
            cursor.insertText(QStringLiteral(" "), format);
            break;
        case CMARK_NODE_LINEBREAK:
            cursor.insertText(QString(QChar::LineSeparator), format);
            break;
        case CMARK_NODE_CODE: {
            QTextCharFormat code = format;
            code.setFont(themeFont(style.codeSize, QFont::Normal, true));
            code.setBackground(style.inlineCodeShade > 0 ? withOpacity(theme.text, style.inlineCodeShade) : theme.codeBg);
            cursor.insertText(literal(node), code);
            break;
        }
        case CMARK_NODE_EMPH:
            format.setFontItalic(true);
            inlines(node, format);
            break;
        case CMARK_NODE_STRONG:
            format.setFontWeight(QFont::Bold);
            inlines(node, format);
            break;
        case CMARK_NODE_LINK: {
            const QUrl url(QString::fromUtf8(cmark_node_get_url(node)));
            if (MarkdownView::isOpenableLink(url)) {
                format.setAnchor(true);
                format.setAnchorHref(url.toString(QUrl::FullyEncoded));
                format.setForeground(theme.accent);
                format.setToolTip(plainToolTip(url.toString()));
            }
            inlines(node, format);
            break;
        }
        case CMARK_NODE_IMAGE:
            // Never fetched: the alternative text stands in.
            format.setForeground(theme.textSecondary);
            format.setFontItalic(true);
            inlines(node, format);
            break;
        case CMARK_NODE_HTML_INLINE:
            break; // tags are not rendered; the text between them is its own node
        default:
            if (isType(node, "strikethrough")) {
                format.setFontStrikeOut(true);
                inlines(node, format);
            } else {
                inlines(node, format);
            }
            break;
        }
    }

    // Ends the document at a nested code block and goes on in the next one.
    void cutAt(cmark_node* node, int indent, bool quoted)
    {
        const char* info = cmark_node_get_fence_info(node);
        document = cut({info ? QString::fromUtf8(info) : QString(), literal(node), int(std::lround(leftOf(indent, quoted)))});
        cursor = QTextCursor(document);
        cursor.setCharFormat(baseFormat);
        first = true;
        afterFrame = false;
        ++segment;
    }

    // A block that takes no room and shows nothing, not even a list marker.
    void startHiddenBlock()
    {
        const bool leads = first || leadsSegment;
        startBlock(0, false);
        cursor.block().setVisible(false);
        QTextBlockFormat format = cursor.blockFormat();
        format.setLineHeight(0, QTextBlockFormat::FixedHeight);
        format.setTopMargin(0);
        cursor.setBlockFormat(format);
        leadsSegment = leads;
    }

public:
    // Nothing was written into the current document yet.
    bool isEmpty() const { return first || leadsSegment; }

private:
    QTextDocument* document;
    const MarkdownStyle& style;
    Cut cut;
    QTextCursor cursor;
    const VORNTheme& theme;
    QTextCharFormat baseFormat;
    bool first = true;
    bool afterFrame = false;
    bool leadsSegment = false;  // only hidden blocks so far: the next one is the first seen
    bool inItem = false;      // inside a list item, below its first paragraph
    int segment = 0;            // how many code blocks were cut out so far
};

}

namespace {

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

MarkdownView::MarkdownView(MarkdownStyle style, QWidget* parent) : QWidget(parent), style(std::move(style)), column(new QVBoxLayout(this))
{
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, [this] { render(source, false); });
}

void MarkdownView::setMarkdown(const QString& markdown)
{
    render(markdown, true);
}

void MarkdownView::render(const QString& markdown, bool keepUnchanged)
{
    const QByteArray whole = markdown.toUtf8();
    // A text that only grew is parsed again from its last two blocks on: new
    // text can reshape the last block and, while its line is unfinished, even
    // join the one before (a table takes back a row that first read as a
    // paragraph), but the blocks before those are closed and stay as they are.
    // A link reference definition can change blocks anywhere, before it too,
    // so a text with one is parsed and built whole.
    static const QRegularExpression definition(QStringLiteral("^ {0,3}\\[[^\\]\\n]+\\]:"),
                                               QRegularExpression::MultilineOption);
    if (keepUnchanged && markdown.contains(definition))
        keepUnchanged = false;
    qsizetype skipped = 0;
    qsizetype base = 0;
    if (keepUnchanged && blockSources.size() >= 3 && markdown.startsWith(source)) {
        skipped = blockSources.size() - 2;
        base = blockSources[skipped].offset;
    }
    source = markdown;
    const QByteArray utf8 = base == 0 ? whole : whole.sliced(base);
    const QList<qsizetype> starts = lineStarts(utf8);
    const ParsedMarkdown parsed(utf8);

    QList<cmark_node*> nodes(skipped, nullptr);
    QList<qsizetype> fromLines(skipped, 0);  // where each parsed block's source begins
    qsizetype nextLine = 1;
    for (cmark_node* node = cmark_node_first_child(parsed.root); node; node = cmark_node_next(node)) {
        nodes << node;
        fromLines << nextLine;
        nextLine = cmark_node_get_end_line(node) + 1;
    }
    const auto sourceAt = [&](qsizetype i) { return sourceOf(nodes[i], fromLines[i], utf8, starts); };
    const auto offsetAt = [&](qsizetype i) {
        return base + starts[std::clamp<qsizetype>(fromLines[i], 1, starts.size() - 1) - 1];
    };

    qsizetype keep = skipped;
    if (keepUnchanged) {
        while (keep < nodes.size() && keep < blockSources.size()
               && blockSources[keep].kind == cmark_node_get_type(nodes[keep])
               && QByteArrayView(blockSources[keep].text) == sourceAt(keep))
            ++keep;
    }
    // The block being written as an answer streams keeps its widget and only
    // gets its text again (a fresh text view per update costs more than the text).
    const bool rewritesTail = keepUnchanged && keep < nodes.size() && keep < blockSources.size()
                              && blockSources[keep].kind == cmark_node_get_type(nodes[keep])
                              && cmark_node_get_type(nodes[keep]) != CMARK_NODE_CODE_BLOCK
                              && cmark_node_get_type(nodes[keep]) != CMARK_NODE_BLOCK_QUOTE
                              && !segments[keep].holder && !cutsCode(nodes[keep])
                              && margins[keep] == marginsOf(nodes[keep], style);
    // So does a list with code blocks in it: its segments are written again.
    const bool refillsTail = keepUnchanged && keep < nodes.size() && keep < blockSources.size()
                             && blockSources[keep].kind == cmark_node_get_type(nodes[keep])
                             && cmark_node_get_type(nodes[keep]) == CMARK_NODE_LIST && segments[keep].holder
                             && cutsCode(nodes[keep]) && margins[keep] == marginsOf(nodes[keep], style);
    dropBlocksFrom(rewritesTail || refillsTail ? keep + 1 : keep);
    if (refillsTail) {
        fillSegments(segments[keep], nodes[keep]);
        labels[keep] = segments[keep].texts.first();
        blockSources[keep] = {cmark_node_get_type(nodes[keep]), sourceAt(keep).toByteArray(), offsetAt(keep)};
    }
    if (rewritesTail) {
        MarkdownBlockView* view = labels[keep];
        view->document()->clear();
        DocumentWriter(*view->document(), style).block(nodes[keep]);
        blockSources[keep] = {cmark_node_get_type(nodes[keep]), sourceAt(keep).toByteArray(), offsetAt(keep)};
    }
    for (qsizetype i = rewritesTail || refillsTail ? keep + 1 : keep; i < nodes.size(); ++i) {
        cmark_node* node = nodes[i];
        // Built outside the window and placed into it by addBlock(): a widget
        // that a style's code or quote box takes out of the window walks the
        // window's whole focus chain, which grows with every block.
        auto* view = new MarkdownBlockView;
        QWidget* shown = view;
        Segments block;
        if (cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK) {
            DocumentWriter(*view->document(), style).codeBlock(literal(node), 0, false);
            if (style.codeBlock) {
                const char* info = cmark_node_get_fence_info(node);
                view->setWraps(false);
                shown = style.codeBlock({info ? QString::fromUtf8(info) : QString(), literal(node), view});
            } else {
                view->setCodeTile(true);
            }
        } else if (cutsCode(node)) {
            block.holder = new QWidget;
            auto* stack = new QVBoxLayout(block.holder);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(0);
            view->setParent(block.holder);
            block.texts << view;
            fillSegments(block, node);
            shown = cmark_node_get_type(node) == CMARK_NODE_BLOCK_QUOTE ? style.blockQuote({block.holder, block.plain})
                                                                        : block.holder;
        } else if (cmark_node_get_type(node) == CMARK_NODE_BLOCK_QUOTE) {
            DocumentWriter writer(*view->document(), style);
            for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child))
                writer.block(child, 0, true);
            if (style.blockQuote)
                shown = style.blockQuote({view, view->document()->toPlainText()});
            else
                view->setQuoteBar(true);
        } else {
            DocumentWriter(*view->document(), style).block(node);
        }
        connect(view, &MarkdownBlockView::linkClicked, this, &MarkdownView::activate);
        const QPair<qreal, qreal> around = marginsOf(node, style);
        addBlock(shown, i > 0 ? int(std::lround(std::max(margins[i - 1].second, around.first))) : 0);
        labels << view;
        segments << block;
        margins << around;
        blockSources.append({cmark_node_get_type(node), sourceAt(i).toByteArray(), offsetAt(i)});
    }
    rebuilt = int(nodes.size() - keep);
    // Only the groups from the first changed block on are measured again.
    for (qsizetype group = keep / groupSize; group < groups.size(); ++group) {
        groups[group]->layout()->invalidate();
        groups[group]->updateGeometry();
    }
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
    DocumentWriter* writing = nullptr;
    QTextDocument* firstDocument = nextText();
    DocumentWriter writer(*firstDocument, style, [&](const NestedCode& code) -> QTextDocument* {
        emptyTexts << writing->isEmpty();
        const qsizetype index = block.codes.size();
        if (index < oldCodes.size() && oldCodes[index].widget && oldCodes[index].info == code.info
            && oldCodes[index].content == code.content) {
            block.codes << std::exchange(oldCodes[index], {});
        } else {
            // Outside the window until its code box holds it (see render()).
            auto* label = new MarkdownBlockView;
            DocumentWriter(*label->document(), style).codeBlock(code.content, 0, false);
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

// Blocks sit in groups of a fixed size, each group a widget of its own: a
// change near the end lays out only the last group, and the column moves
// whole groups, so the cost of an update follows the tail, not the length.
// In a group, a block's gap above it (the first block of all has none) sits
// just before it.
void MarkdownView::addBlock(QWidget* block, int gapAbove)
{
    const qsizetype index = labels.size();
    if (index % groupSize == 0) {
        auto* group = new QWidget(this);
        auto* layout = new QVBoxLayout(group);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        groups << group;
        column->addWidget(group);
    }
    QWidget* group = groups.last();
    auto* layout = static_cast<QVBoxLayout*>(group->layout());
    if (index > 0)
        layout->addSpacing(gapAbove);
    block->setParent(group);
    layout->addWidget(block);
}

void MarkdownView::dropBlocksFrom(qsizetype keep)
{
    const qsizetype keptGroups = (keep + groupSize - 1) / groupSize;
    while (groups.size() > keptGroups) {
        QWidget* group = groups.takeLast();
        column->removeWidget(group);
        delete group;
    }
    if (keep % groupSize != 0 && !groups.isEmpty()) {
        auto* layout = static_cast<QVBoxLayout*>(groups.last()->layout());
        const qsizetype inGroup = keep % groupSize;
        const int keptItems = int(2 * inGroup - (keep <= groupSize ? 1 : 0));
        while (layout->count() > keptItems) {
            QLayoutItem* item = layout->takeAt(keptItems);
            delete item->widget();
            delete item;
        }
    }
    labels.resize(keep);
    segments.resize(keep);
    margins.resize(keep);
    blockSources.resize(keep);
}

QString MarkdownView::plainText() const
{
    QStringList texts;
    for (qsizetype i = 0; i < labels.size(); ++i)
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
