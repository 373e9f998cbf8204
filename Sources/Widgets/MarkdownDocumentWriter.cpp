/*
 * Turns a parsed Markdown block into rich text by walking its cmark nodes and writing to a
 * QTextDocument through one cursor. block() chooses by node type, startBlock() opens the text
 * blocks, and inlines() and inlineNode() fill them, handing the character format down so that
 * nested emphasis adds up. The flags first, afterFrame and leadsSegment tell startBlock() whether
 * a block is already waiting to be used and whether it needs space above. With a cut, a nested
 * code block swaps document and cursor, and the walk goes on in the document handed back.
 */
#include "Widgets/MarkdownDocumentWriter.h"

#include "Theme/PlainToolTip.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/MarkdownTree.h"
#include "Widgets/MarkdownView.h"
#include "Widgets/ReleaseNotesHTML.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cmath>
#include <utility>

namespace {

// The GitHub extensions get their node types at run time, so these cannot be case labels and are
// told apart by name.
bool isType(cmark_node* node, const char* typeName)
{
    return qstrcmp(cmark_node_get_type_string(node), typeName) == 0;
}

// What is left of raw HTML when it is not rendered: its text.
QString textOfHTML(const QString& html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    // Tags go before entities are decoded: an escaped less-than sign in the text must not be taken
    // for the start of a tag.
    text.replace(tags, QString());
    return ReleaseNotesHTML::decodeHTMLEntities(text).simplified();
}

}

// The style is held by reference and the document by pointer, so both must outlive the writer. The
// cursor starts at the document's beginning and first is true, so the document is expected to be
// empty.
MarkdownDocumentWriter::MarkdownDocumentWriter(QTextDocument& document, const MarkdownStyle& style, Cut cut)
    : document(&document), style(style), cut(std::move(cut)), cursor(&document), theme(vornTheme())
{
    QTextCharFormat base;
    base.setFont(themeFont(style.bodySize));
    base.setForeground(theme.text);
    cursor.setCharFormat(base);
    baseFormat = base;
}

void MarkdownDocumentWriter::block(cmark_node* node, int indent, bool quoted)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_PARAGRAPH:
        startBlock(indent, quoted);
        inlines(node, charFormat(quoted));
        break;
    case CMARK_NODE_HEADING: {
        startBlock(indent, quoted);
        QTextCharFormat format = charFormat(quoted);
        // Both heading arrays have six entries: level 1 reads index 0, level 6 index 5.
        const int level = qBound(1, cmark_node_get_heading_level(node), 6);
        format.setFont(themeFont(style.headingSizes[level - 1], style.headingWeights[level - 1]));
        inlines(node, format);
        break;
    }
    case CMARK_NODE_CODE_BLOCK:
        if (cut)
            cutAt(node, indent, quoted);
        else
            codeBlock(MarkdownTree::literal(node), indent);
        break;
    case CMARK_NODE_HTML_BLOCK:
        // HTML that is nothing but tags opens no block, so it leaves no gap.
        if (const QString text = textOfHTML(MarkdownTree::literal(node)); !text.isEmpty()) {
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
        // A quote sets its blocks in by its own levels even inside a list item, so the item's rule
        // is off for its children and restored for what follows the quote in the item.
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

QTextCharFormat MarkdownDocumentWriter::charFormat(bool quoted) const
{
    QTextCharFormat format = baseFormat;
    if (quoted)
        format.setForeground(theme.textSecondary);
    return format;
}

// Where a block's text starts: in a list item, where the item's own text
// starts after its marker; in a quote, a step in for each level.
qreal MarkdownDocumentWriter::leftOf(int indent, bool quoted) const
{
    // List text stands at whole steps of the document's indent width, so later paragraphs of an
    // item must use the same unit to line up. Elsewhere a quote at indent 0 hands its children 1,
    // which with a listIndent of 18 puts them at 18 + 4 = 22.
    if (inItem)
        return indent * document->indentWidth();
    return indent * style.listIndent + (quoted ? 4 : 0);
}

void MarkdownDocumentWriter::startBlock(int indent, bool quoted)
{
    QTextBlockFormat format;
    if (style.lineSpacingEm > 0)
        format.setLineHeight(style.lineSpacingEm * style.bodySize, QTextBlockFormat::LineDistanceHeight);
    else
        format.setLineHeight(style.lineHeight, QTextBlockFormat::ProportionalHeight);
    // The gap between blocks is the lower one's top margin alone: a blockSpacing of 10 gives 6,
    // and the first block shown gets none.
    format.setTopMargin(first || leadsSegment ? 0 : style.blockSpacing * 0.6);
    format.setLeftMargin(leftOf(indent, quoted));
    leadsSegment = false;
    // A new document already holds one empty block, and Qt keeps one after a table. Those are
    // filled rather than followed by another, which would leave an empty line.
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
void MarkdownDocumentWriter::collapseLeadingBlock()
{
    QTextBlockFormat format;
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(format);
    QTextCharFormat tiny;
    tiny.setFontPointSize(1);
    cursor.setBlockCharFormat(tiny);
    // startBlock() is not called on this path, so first is cleared here; table() then sets
    // afterFrame for the block behind the table.
    first = false;
}

// A top-level code block is drawn by its view on a rounded tile; nested ones
// get a shaded background per line.
void MarkdownDocumentWriter::codeBlock(const QString& code, int indent, bool shaded)
{
    QTextCharFormat format = baseFormat;
    format.setFont(themeFont(style.codeSize, QFont::Normal, true));
    // Trailing blank lines carry nothing to show.
    QString text = code;
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Empty code still gives one empty entry, so the block shows as a single blank line.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        startBlock(indent, false);
        QTextBlockFormat blockFormat = cursor.blockFormat();
        if (style.codeLineSpacingEm > 0)
            blockFormat.setLineHeight(style.codeLineSpacingEm * style.codeSize, QTextBlockFormat::LineDistanceHeight);
        else
            blockFormat.setLineHeight(120, QTextBlockFormat::ProportionalHeight);
        // Each line is a block of its own, and only the first keeps the gap startBlock() gave it;
        // otherwise the code would be spread apart line by line.
        if (i > 0)
            blockFormat.setTopMargin(0);
        if (shaded)
            blockFormat.setBackground(theme.codeBg);
        blockFormat.setNonBreakableLines(true);
        cursor.setBlockFormat(blockFormat);
        cursor.insertText(lines[i], format);
    }
}

// The first paragraph of each item joins one QTextList and carries the marker. Nested lists
// recurse one indent deeper, and the item's other children go through block() with inItem set, so
// they line up under its text without a marker.
void MarkdownDocumentWriter::list(cmark_node* node, int indent, bool quoted)
{
    const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
    QTextListFormat format;
    format.setStyle(ordered ? QTextListFormat::ListDecimal
                            : (indent % 2 ? QTextListFormat::ListCircle : QTextListFormat::ListDisc));
    // Task lists show their check boxes instead of bullets.
    const cmark_node* firstItem = cmark_node_first_child(node);
    // The first item decides for the whole list.
    if (!ordered && firstItem && isType(const_cast<cmark_node*>(firstItem), "tasklist"))
        format.setStyle(QTextListFormat::ListStyleUndefined);
    // Qt's list indent counts from 1 for the outermost list. It equals the indent + 1 given to an
    // item's later blocks, which is why leftOf() puts them under the item's text.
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
            // cutAt() has moved on to another document, and a QTextList cannot take blocks from
            // there. If a code block in item 2 was cut out, items is 2: two hidden blocks go in
            // first and the next item shows as 3. Bullets need no such blocks.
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
            // No indent here: the list format already sets the text in, and a margin would add to
            // it.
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

void MarkdownDocumentWriter::table(cmark_node* node, int indent)
{
    int rows = 0;
    for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row))
        ++rows;
    const int columns = cmark_gfm_extensions_get_table_columns(node);
    // Checked before anything is written, so a table without cells leaves no empty block behind.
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
            // cmark gives a letter for each column, or zero where the delimiter row names no side;
            // zero falls through to left.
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
            // inlines() writes through the member cursor, so the cell's cursor takes its place for
            // the call and the outer one is put back after it.
            std::swap(cursor, cellCursor);
            inlines(cell, cellFormat);
            std::swap(cursor, cellCursor);
        }
    }
    // insertTable() left the cursor inside the first cell; without this move the text that follows
    // would be written there.
    cursor.movePosition(QTextCursor::End);
    afterFrame = true;
}

void MarkdownDocumentWriter::inlines(cmark_node* parent, const QTextCharFormat& format)
{
    for (cmark_node* node = cmark_node_first_child(parent); node; node = cmark_node_next(node))
        inlineNode(node, format);
}

// The format comes by value: what a node adds reaches its children but not its siblings, so bold
// inside italic is both and the text after it is only italic.
void MarkdownDocumentWriter::inlineNode(cmark_node* node, QTextCharFormat format)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
        cursor.insertText(MarkdownTree::literal(node), format);
        break;
    case CMARK_NODE_SOFTBREAK:
        cursor.insertText(QStringLiteral(" "), format);
        break;
    case CMARK_NODE_LINEBREAK:
        // A line separator breaks the line within the same text block, so no block gap and no new
        // list marker appear.
        cursor.insertText(QString(QChar::LineSeparator), format);
        break;
    case CMARK_NODE_CODE: {
        QTextCharFormat code = format;
        // This replaces the whole font, so code in a heading or in bold text takes the code size
        // and normal weight.
        code.setFont(themeFont(style.codeSize, QFont::Normal, true));
        code.setBackground(style.inlineCodeShade > 0 ? withOpacity(theme.text, style.inlineCodeShade) : theme.codeBg);
        cursor.insertText(MarkdownTree::literal(node), code);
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
        // A link that does not pass, such as a relative one without a scheme, keeps its words as
        // ordinary text.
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
void MarkdownDocumentWriter::cutAt(cmark_node* node, int indent, bool quoted)
{
    const char* info = cmark_node_get_fence_info(node);
    // leftOf() reads the current document's indent width, and it runs before the assignment
    // replaces that document.
    document = cut(MarkdownNestedCode{info ? QString::fromUtf8(info) : QString(), MarkdownTree::literal(node), int(std::lround(leftOf(indent, quoted)))});
    cursor = QTextCursor(document);
    cursor.setCharFormat(baseFormat);
    // The document handed back counts as new, so its one empty block is filled next.
    first = true;
    afterFrame = false;
    // list() compares this number to notice that its QTextList belongs to an earlier document.
    ++segment;
}

// A block that takes no room and shows nothing, not even a list marker.
void MarkdownDocumentWriter::startHiddenBlock()
{
    // Read first, because startBlock() clears both flags. Set again at the end, it passes through
    // a run of hidden blocks, so the first visible one still gets no top margin and isEmpty()
    // stays true until then.
    const bool leads = first || leadsSegment;
    startBlock(0, false);
    cursor.block().setVisible(false);
    QTextBlockFormat format = cursor.blockFormat();
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    format.setTopMargin(0);
    cursor.setBlockFormat(format);
    leadsSegment = leads;
}
