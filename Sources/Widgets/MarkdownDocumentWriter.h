#pragma once

#include "Widgets/MarkdownStyle.h"

#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <functional>

class QTextDocument;
struct VORNTheme;
struct cmark_node;

// A code block inside a list item or quote, taken out of the text so that the
// style's own code block widget can show it: its fence info, its code, and how
// far from the left it sits to line up with the text it belongs to.
struct MarkdownNestedCode {
    QString info;
    QString content;
    int left = 0;
};

// Walks one top-level Markdown block into a document. With a cut, each code
// block met inside it ends the document: the cut gets the code and hands back
// the document the text after it goes on in.
class MarkdownDocumentWriter {
public:
    using Cut = std::function<QTextDocument*(const MarkdownNestedCode&)>;
    MarkdownDocumentWriter(QTextDocument& document, const MarkdownStyle& style, Cut cut = {});
    void block(cmark_node* node, int indent = 0, bool quoted = false);
    // A top-level code block is drawn by its view on a rounded tile; nested ones
    // get a shaded background per line.
    void codeBlock(const QString& code, int indent, bool shaded = true);
    // Nothing was written into the current document yet.
    bool isEmpty() const { return first || leadsSegment; }

private:
    void inlines(cmark_node* parent, const QTextCharFormat& format);
    void inlineNode(cmark_node* node, QTextCharFormat format);
    // Ends the document at a nested code block and goes on in the next one.
    void cutAt(cmark_node* node, int indent, bool quoted);
    // A block that takes no room and shows nothing, not even a list marker.
    void startHiddenBlock();
    QTextCharFormat charFormat(bool quoted) const;
    // Where a block's text starts: in a list item, where the item's own text
    // starts after its marker; in a quote, a step in for each level.
    qreal leftOf(int indent, bool quoted) const;
    void startBlock(int indent, bool quoted);
    // Qt keeps a block before a table; at the top it must take no room.
    void collapseLeadingBlock();
    void list(cmark_node* node, int indent, bool quoted);
    void table(cmark_node* node, int indent);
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
