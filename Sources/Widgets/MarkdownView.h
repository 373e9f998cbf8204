#pragma once

#include "Widgets/MarkdownBlocks.h"
#include "Widgets/MarkdownStyle.h"

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class MarkdownBlockView;
class MarkdownColumnLayout;
struct cmark_node;

// The application's one Markdown renderer (GitHub-flavoured: tables,
// strikethrough, autolinks, task lists). Raw HTML is never rendered (only its
// text shows), images show their alternative text and are never fetched, and a
// link opens only when it is http, https or mailto.
//
// Each top-level block is a widget of its own. Setting a text that extends the
// previous one keeps the widgets of the unchanged leading blocks and rebuilds
// only the tail. A streamed answer is appended to instead: only its open tail
// is parsed again, and its new blocks are built a few milliseconds at a time
// on later passes of the event loop, so that input is handled between them
// however fast the text grows.
// A style may hand code blocks and top-level quotes to widgets of its own; a
// code block inside a list item or a quote then gets that widget too, set in
// as far as the text around it.
class MarkdownView : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownView(MarkdownStyle style = MarkdownStyle::documentation(), QWidget* parent = nullptr);
    ~MarkdownView() override;

    // Shows a text, every block of it built before this returns.
    void setMarkdown(const QString& markdown);
    // The text goes on with more; its new blocks are built on later passes.
    void appendMarkdown(QStringView more);
    // Blocks of the text are still to be built.
    bool isBuilding() const { return current < blocks.size(); }
    // The text of everything shown, blocks separated by blank lines.
    QString plainText() const;
    // How many blocks were built afresh since the text last changed (the rest were kept).
    int rebuiltBlockCount() const { return rebuilt; }
    int blockCount() const { return int(current); }

    static bool isOpenableLink(const QUrl& url);

    // Off: clicked links are only reported, not opened (tests, embedders).
    void setOpensLinks(bool on) { opensLinks = on; }

signals:
    // A clicked link that may be opened.
    void linkActivated(const QUrl& url);

private:
    static constexpr qsizetype groupSize = 24;
    // How long one pass of the event loop may spend building blocks, and how
    // often what was built is shown while more is to come.
    static constexpr int sliceMilliseconds = 8;
    static constexpr int announceMilliseconds = 50;
    // A block built but not yet placed into the view, with the gap above it.
    struct Staged {
        QWidget* widget = nullptr;
        int gapAbove = 0;
    };
    // A code block shown inside a list item or quote, with what it shows.
    struct NestedCodeWidget {
        QString info;
        QString content;
        int left = 0;
        QWidget* widget = nullptr;
    };
    // A block shown in segments: its text views with code blocks between them
    // (the code after text i is codes[i]), in a holder; no holder for a block
    // that is one text.
    struct Segments {
        QWidget* holder = nullptr;
        QList<MarkdownBlockView*> texts;
        QList<NestedCodeWidget> codes;
        QString plain;  // the words of all segments
    };

    void changedFrom(qsizetype first);
    void buildSlice();
    // Builds the next block; laid out at the view's width at once with `laysOut`.
    void buildNext(bool laysOut);
    bool rewritesStale(qsizetype index, cmark_node* node);
    QWidget* newBlock(cmark_node* node, MarkdownBlockView* view, Segments& block);
    void announce();
    bool cutsCode(cmark_node* node) const;
    void fillSegments(Segments& block, cmark_node* node);
    void placeStaged();
    qsizetype groupOf(qsizetype block) const;
    qsizetype placedCount() const { return labels.size() - staged.size(); }
    void dropBlocksFrom(qsizetype keep);
    void activate(const QUrl& url);

    MarkdownStyle style;
    MarkdownColumnLayout* column;
    MarkdownBlocks blocks;
    qsizetype current = 0;                // the blocks built for the text as it is now
    qsizetype touched = -1;               // the first block built since the last announcement, or -1
    QTimer building;
    QElapsedTimer announced;
    QList<Staged> staged;                 // the last blocks built, in order
    QList<int> kinds;                     // each built block's kind
    QList<QWidget*> groups;               // the blocks' holders, at most groupSize blocks each
    QList<qsizetype> groupStarts;         // each group's first block
    QList<MarkdownBlockView*> labels;     // the rendered text of each block (its first segment)
    QList<Segments> segments;             // each block's segments, when it is shown in more than one
    QList<QPair<qreal, qreal>> margins;   // each block's space above and below
    int rebuilt = 0;
    bool opensLinks = true;
};
