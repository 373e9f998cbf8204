#include "Widgets/MarkdownBlocks.h"

#include <cmark-gfm.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace {

// Where each line of a text starts, and one past its end.
QList<qsizetype> lineStarts(QByteArrayView utf8)
{
    QList<qsizetype> starts{0};
    for (qsizetype at = utf8.indexOf('\n'); at >= 0; at = utf8.indexOf('\n', at + 1))
        starts << at + 1;
    starts << utf8.size() + 1;
    return starts;
}

// Could a line hold the end of a link reference definition's label ("]:")?
// The label may sit in a quote or a list item, hold an escaped bracket or
// have begun on a line before; a line whose "]:" follows a bracket that does
// not open the line (as in `items[1:]:`) holds none. A line that only looks
// like one costs a whole parse, never a wrong block.
bool mayHoldDefinition(QByteArrayView line)
{
    const qsizetype colon = line.indexOf("]:");
    if (colon < 0)
        return false;
    // Past the markers of the quotes and list items the line sits in.
    qsizetype at = 0;
    while (at < colon) {
        const char next = line[at];
        if (next == ' ' || next == '\t' || next == '>' || next == '-' || next == '*' || next == '+') {
            ++at;
            continue;
        }
        qsizetype digits = at;
        while (digits < colon && std::isdigit(uchar(line[digits])))
            ++digits;
        if (digits > at && digits < colon && (line[digits] == '.' || line[digits] == ')')) {
            at = digits + 1;
            continue;
        }
        break;
    }
    return line[at] == '[' || !line.first(colon).contains('[');
}

// A text's UTF-8 with each line ended by a line feed alone: a carriage
// return ends a line for the parser too, alone or before a line feed, and
// the blocks are placed by their lines. `afterReturn` says that the text
// before ended in a carriage return, whose line feed may open this piece.
QByteArray withLineFeeds(const QString& piece, bool& afterReturn)
{
    QByteArray utf8 = piece.toUtf8();
    if (!afterReturn && !utf8.contains('\r'))
        return utf8;
    qsizetype kept = 0;
    for (const char next : std::as_const(utf8)) {
        if (std::exchange(afterReturn, next == '\r') && next == '\n')
            continue;
        utf8[kept++] = next == '\r' ? '\n' : next;
    }
    utf8.truncate(kept);
    return utf8;
}

// How far a line is indented, in columns (a tab goes on to the next stop of four).
int indentOf(QByteArrayView line)
{
    int columns = 0;
    for (const char next : line) {
        if (next == ' ')
            ++columns;
        else if (next == '\t')
            columns += 4 - columns % 4;
        else
            break;
    }
    return columns;
}

// The last of the lines [from, last] of `utf8` that a block owns. Blank lines
// after a paragraph, a heading, a quote, a rule or a table are none of
// theirs, so that a blank line more does not change them; in a code block,
// an HTML block or a list they may be its text.
qsizetype lastOwnLine(QByteArrayView utf8, const QList<qsizetype>& starts, cmark_node* node, qsizetype from,
                      qsizetype last)
{
    static const QList<int> endedByBlankLine{CMARK_NODE_PARAGRAPH, CMARK_NODE_HEADING, CMARK_NODE_BLOCK_QUOTE,
                                             CMARK_NODE_THEMATIC_BREAK};
    if (!endedByBlankLine.contains(cmark_node_get_type(node)) && std::strcmp(cmark_node_get_type_string(node), "table") != 0)
        return last;
    while (last > from && MarkdownBlocks::isBlankLine(utf8.sliced(starts[last - 1], starts[last] - 1 - starts[last - 1])))
        --last;
    return last;
}

}

bool MarkdownBlocks::isBlankLine(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), [](char next) { return next == ' ' || next == '\t'; });
}

qsizetype MarkdownBlocks::set(const QString& markdown)
{
    afterReturn = false;
    const QByteArray whole = withLineFeeds(markdown, afterReturn);
    heldBack.clear();
    waiting.clear();
    if (!list.isEmpty() && whole.startsWith(text)) {
        text = whole;
        return grown();
    }
    text = whole;
    list.clear();
    definitions = false;
    scanned = 0;
    return grown();
}

qsizetype MarkdownBlocks::append(QStringView more, qsizetype most)
{
    QString piece = heldBack + more.toString();
    heldBack.clear();
    if (!piece.isEmpty() && piece.back().isHighSurrogate()) {
        heldBack = piece.back();
        piece.chop(1);
    }
    waiting += withLineFeeds(piece, afterReturn);
    return parseWaiting(most);
}

qsizetype MarkdownBlocks::parseWaiting(qsizetype most)
{
    if (waiting.isEmpty())
        return list.size();
    qsizetype take = waiting.size();
    if (take > most) {
        // Up to the end of a line when there is one, else not inside a character.
        const qsizetype line = waiting.lastIndexOf('\n', most - 1);
        take = line >= 0 ? line + 1 : std::max<qsizetype>(1, most);
        while (take < waiting.size() && (uchar(waiting[take]) & 0xC0) == 0x80)
            ++take;
    }
    text += QByteArrayView(waiting).first(take);
    waiting.remove(0, take);
    return grown();
}

qsizetype MarkdownBlocks::reparse()
{
    list.clear();
    return parseFrom(0);
}

QByteArrayView MarkdownBlocks::source(qsizetype index) const
{
    const Block& block = list[index];
    return QByteArrayView(text).sliced(block.offset, block.length);
}

void MarkdownBlocks::release(qsizetype index)
{
    list[index].node = nullptr;
    list[index].tree.reset();
}

qsizetype MarkdownBlocks::grown()
{
    if (holdsDefinition())
        return reparse();
    return parseFrom(parseStart(list.size() >= 3 ? list.size() - 2 : 0));
}

qsizetype MarkdownBlocks::parseStart(qsizetype first) const
{
    while (first > 0 && (list[first - 1].offset == list[first].offset || continuesBlockBefore(first)))
        --first;
    return first;
}

bool MarkdownBlocks::continuesBlockBefore(qsizetype index) const
{
    // A block whose first line is indented as far as code, and that is no
    // code, took that line from the block before it: a table whose header row
    // went on from a paragraph. Parsed from there, the line would be code.
    if (list[index].kind == CMARK_NODE_CODE_BLOCK)
        return false;
    const QByteArrayView lines = source(index);
    for (qsizetype at = 0; at <= lines.size();) {
        const qsizetype end = lines.indexOf('\n', at);
        const QByteArrayView line = lines.sliced(at, (end < 0 ? lines.size() : end) - at);
        if (!isBlankLine(line))
            return indentOf(line) >= 4;
        if (end < 0)
            break;
        at = end + 1;
    }
    return false;
}

bool MarkdownBlocks::holdsDefinition()
{
    // Each finished line is looked at once; the unfinished last one again as it grows.
    for (qsizetype at = scanned; !definitions && at <= text.size();) {
        const qsizetype end = text.indexOf('\n', at);
        const QByteArrayView line = QByteArrayView(text).sliced(at, (end < 0 ? text.size() : end) - at);
        definitions = mayHoldDefinition(line);
        if (end < 0)
            break;
        at = end + 1;
        scanned = at;
    }
    return definitions;
}

QList<MarkdownBlocks::Block> MarkdownBlocks::parsed(qsizetype base, qsizetype end) const
{
    const QByteArrayView tail = QByteArrayView(text).sliced(base, end - base);
    const QList<qsizetype> starts = lineStarts(tail);
    const qsizetype lines = starts.size() - 1;
    auto tree = std::make_shared<const MarkdownTree>(tail);

    QList<cmark_node*> nodes;
    for (cmark_node* node = cmark_node_first_child(tree->root()); node; node = cmark_node_next(node))
        nodes << node;
    // The parser's end lines cannot be trusted (a setext heading's is one
    // late, an HTML block's one early), its start lines can: each block ends
    // where the next one starts, the last one at the text's end, so that the
    // blocks' sources follow one another and cover the text.
    QList<Block> fresh;
    qsizetype from = 1;
    for (qsizetype index = 0; index < nodes.size(); ++index) {
        const qsizetype next = index + 1 < nodes.size() ? firstLine(nodes, index + 1) : lines + 1;
        const qsizetype last = lastOwnLine(tail, starts, nodes[index], from, std::clamp<qsizetype>(next - 1, from - 1, lines));
        const qsizetype begin = starts[std::min(from, lines) - 1];
        const qsizetype stop = last >= from ? starts[last] - 1 : begin;
        fresh.append({cmark_node_get_type(nodes[index]), base + begin, stop - begin, nodes[index], tree});
        from = last + 1;
    }
    return fresh;
}

qsizetype MarkdownBlocks::firstLine(const QList<cmark_node*>& nodes, qsizetype index)
{
    cmark_node* node = nodes[index];
    // A paragraph whose last line a table took as its header row loses its
    // position: it starts where the parser says the table does.
    if (cmark_node_get_start_line(node) <= 0 && index + 1 < nodes.size())
        return cmark_node_get_start_line(nodes[index + 1]);
    if (std::strcmp(cmark_node_get_type_string(node), "table") != 0)
        return cmark_node_get_start_line(node);
    // A table starts at its header row, the line before its delimiter row,
    // which the rows after it follow one a line (the table's own start line
    // may be that of the paragraph it took the header row from).
    qsizetype rows = 0;
    for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row))
        rows += std::strcmp(cmark_node_get_type_string(row), "table_row") == 0;
    return std::max<qsizetype>(cmark_node_get_start_line(node), cmark_node_get_end_line(node) - rows - 1);
}

qsizetype MarkdownBlocks::parseFrom(qsizetype first)
{
    first = std::min(first, list.size());
    const qsizetype base = first < list.size() ? list[first].offset : (first == 0 ? 0 : text.size());
    const QList<Block> fresh = parsed(base, text.size());
    qsizetype changed = first;
    qsizetype next = 0;
    while (changed < list.size() && next < fresh.size() && sameBlock(list[changed], fresh[next])) {
        ++changed;
        ++next;
    }
    list.resize(changed);
    list.append(fresh.sliced(next));
    return changed;
}

bool MarkdownBlocks::sameBlock(const Block& one, const Block& other)
{
    return one.kind == other.kind && one.offset == other.offset && one.length == other.length;
}

QList<MarkdownBlocks::Block> MarkdownBlocks::parsedAgain(qsizetype first, qsizetype end) const
{
    end = std::min(end, list.size());
    if (first >= end)
        return {};
    // Closed blocks parse again as they did in the whole text once the parse
    // starts two blocks before them (as a growing text's does); should one
    // not, or should a link reference definition (which may change any
    // block) be about, the whole text is parsed.
    qsizetype from = parseStart(std::max<qsizetype>(0, first - 2));
    QList<Block> again = list.sliced(from, end - from);
    const Block& last = list[end - 1];
    if (!definitions)
        adopt(again, parsed(list[from].offset, std::max(last.offset + last.length, list[from].offset)));
    const auto parsedAll = [&] {
        return std::all_of(again.begin() + (first - from), again.end(), [](const Block& block) { return block.node; });
    };
    if (definitions || !parsedAll()) {
        again = list.sliced(0, end);
        from = 0;
        adopt(again, parsed(0, text.size()));
    }
    return again.sliced(first - from);
}

bool MarkdownBlocks::reload(qsizetype first, qsizetype end)
{
    end = std::min(end, list.size());
    if (std::all_of(list.begin() + std::min(first, end), list.begin() + end, [](const Block& block) { return block.node; }))
        return true;
    const QList<Block> again = parsedAgain(first, end);
    bool whole = true;
    for (qsizetype index = first; index < end; ++index) {
        if (!list[index].node)
            list[index] = again[index - first];
        whole = whole && list[index].node;
    }
    return whole;
}

void MarkdownBlocks::adopt(QList<Block>& blocks, const QList<Block>& again)
{
    // Both run in the order of the text: each block without a parse takes its own.
    qsizetype index = 0;
    for (const Block& block : again) {
        while (index < blocks.size() && blocks[index].offset < block.offset)
            ++index;
        if (index == blocks.size())
            return;
        if (!blocks[index].node && sameBlock(blocks[index], block))
            blocks[index] = block;
        if (blocks[index].offset == block.offset && blocks[index].kind == block.kind)
            ++index;
    }
}
