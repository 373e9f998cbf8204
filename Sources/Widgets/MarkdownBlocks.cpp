#include "Widgets/MarkdownBlocks.h"

#include <cmark-gfm.h>

#include <algorithm>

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

// Does a line start a link reference definition ("[label]:" after at most
// three blanks)?
bool startsDefinition(QByteArrayView line)
{
    qsizetype at = 0;
    while (at < 3 && at < line.size() && line[at] == ' ')
        ++at;
    if (at >= line.size() || line[at] != '[')
        return false;
    const qsizetype close = line.indexOf(']', at + 1);
    return close > at + 1 && close + 1 < line.size() && line[close + 1] == ':';
}

}

qsizetype MarkdownBlocks::set(const QString& markdown)
{
    const QByteArray whole = markdown.toUtf8();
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
    waiting += piece.toUtf8();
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
    qsizetype first = list.size() >= 3 ? list.size() - 2 : 0;
    // A block with no lines of its own starts where the next one does: a
    // parse from there yields both.
    while (first > 0 && list[first - 1].offset == list[first].offset)
        --first;
    return parseFrom(first);
}

bool MarkdownBlocks::holdsDefinition()
{
    // Each finished line is looked at once; the unfinished last one again as it grows.
    for (qsizetype at = scanned; !definitions && at <= text.size();) {
        const qsizetype end = text.indexOf('\n', at);
        const QByteArrayView line = QByteArrayView(text).sliced(at, (end < 0 ? text.size() : end) - at);
        definitions = startsDefinition(line);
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

    QList<Block> fresh;
    qsizetype nextLine = 1;
    for (cmark_node* node = cmark_node_first_child(tree->root()); node; node = cmark_node_next(node)) {
        // A paragraph whose last line a table took as its header row is left
        // with no lines, by the parser's count: it ends where the block before
        // it did, so that the blocks' sources follow one another.
        const qsizetype endLine = std::max<qsizetype>(cmark_node_get_end_line(node), nextLine - 1);
        const qsizetype from = std::clamp<qsizetype>(nextLine, 1, lines);
        const qsizetype last = std::clamp<qsizetype>(endLine, from, lines);
        const qsizetype begin = starts[from - 1];
        const qsizetype stop = starts[last] - 1;
        fresh.append({cmark_node_get_type(node), base + begin, std::max<qsizetype>(0, stop - begin), node, tree});
        nextLine = endLine + 1;
    }
    return fresh;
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
    // not, the whole text is parsed.
    qsizetype from = std::max<qsizetype>(0, first - 2);
    while (from > 0 && list[from - 1].offset == list[from].offset)
        --from;
    QList<Block> again = list.sliced(from, end - from);
    const Block& last = list[end - 1];
    adopt(again, parsed(list[from].offset, std::max(last.offset + last.length, list[from].offset)));
    const auto parsedAll = [&] {
        return std::all_of(again.begin() + (first - from), again.end(), [](const Block& block) { return block.node; });
    };
    if (!parsedAll()) {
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
