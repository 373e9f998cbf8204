#pragma once

#include "Widgets/MarkdownTree.h"

#include <QByteArray>
#include <QList>
#include <QStringView>

#include <limits>
#include <memory>

// The top-level blocks of a Markdown text, kept from one update of the text
// to the next. A block that a later block follows by two is closed: text added
// at the end can no longer change it, so a text that grows is parsed again
// only from its last two blocks on (new text can reshape the last block and,
// while its line is unfinished, even take a line of the one before, as a table
// takes its header row from a paragraph). Only a link reference definition
// reaches back: it can change blocks anywhere, before it too, so a text that
// holds one is parsed whole on every update.
//
// The text is kept in UTF-8, its lines ended by line feeds alone, and only
// ever appended to while it grows, so a block's source is a range of it: two
// blocks with the same kind and range are the same block.
class MarkdownBlocks {
public:
    struct Block {
        int kind = 0;
        // The source lines it was parsed from (from the line after the block
        // before it to the line before the next one, blank lines included),
        // in UTF-8 bytes of the text, without the last line's line feed.
        qsizetype offset = 0;
        qsizetype length = 0;
        // Its parsed form, until it is released once shown.
        cmark_node* node = nullptr;
        std::shared_ptr<const MarkdownTree> tree;
    };

    // A text of its own, which may or may not extend the one before. Each
    // update answers the index of the first block that is not as it was.
    qsizetype set(const QString& markdown);
    // The text goes on with more, of which at most `most` bytes are parsed
    // now (whole lines where it can) and the rest waits for parseWaiting().
    qsizetype append(QStringView more, qsizetype most = std::numeric_limits<qsizetype>::max());
    qsizetype parseWaiting(qsizetype most);
    // Bytes of the text not parsed yet.
    qsizetype waitingSize() const { return waiting.size(); }
    // Every block parsed afresh (answers 0).
    qsizetype reparse();

    const QList<Block>& blocks() const { return list; }
    qsizetype size() const { return list.size(); }
    QByteArrayView source(qsizetype index) const;
    // The block is shown: its parsed form is not needed any more.
    void release(qsizetype index);
    // Parses the released blocks of [first, end) again, to be shown again;
    // false should one not parse as it did.
    bool reload(qsizetype first, qsizetype end);
    // The blocks of [first, end), each with its parse (or none, should it not
    // parse as it did), leaving these as they are.
    QList<Block> parsedAgain(qsizetype first, qsizetype end) const;
    // A link reference definition: any block may need the whole text.
    bool holdsDefinitions() const { return definitions; }
    // The text parsed so far.
    const QByteArray& utf8() const { return text; }
    // A line the parser takes for blank: spaces and tabs only (a vertical
    // tab or a form feed is text to it).
    static bool isBlankLine(QByteArrayView line);

private:
    qsizetype grown();
    // Where a parse that is to yield block `first` as it was starts: back
    // past blocks with no lines of their own and blocks that go on from the
    // one before them.
    qsizetype parseStart(qsizetype first) const;
    bool continuesBlockBefore(qsizetype index) const;
    qsizetype parseFrom(qsizetype first);
    // The blocks of the text's bytes [base, end), parsed on their own.
    QList<Block> parsed(qsizetype base, qsizetype end) const;
    // The line the parse's top-level block `index` starts on.
    static qsizetype firstLine(const QList<cmark_node*>& nodes, qsizetype index);
    static bool sameBlock(const Block& one, const Block& other);
    // Gives each block without a parse its own from `again`.
    static void adopt(QList<Block>& blocks, const QList<Block>& again);
    bool holdsDefinition();

    QByteArray text;
    QByteArray waiting;
    QList<Block> list;
    // A high surrogate that the next piece of text completes.
    QString heldBack;
    bool afterReturn = false;  // the text ends in a carriage return, whose line feed may come next
    bool definitions = false;
    qsizetype scanned = 0;  // where the first line not yet looked at for a definition starts
};
