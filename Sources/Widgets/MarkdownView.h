#pragma once

#include "Widgets/MarkdownBlocks.h"
#include "Widgets/MarkdownHeightEstimate.h"
#include "Widgets/MarkdownStyle.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QPair>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>

class MarkdownBlockView;
class MarkdownColumnLayout;
class MarkdownPlaceholder;
class QAbstractScrollArea;
struct cmark_node;

// The application's one Markdown renderer (GitHub-flavoured: tables,
// strikethrough, autolinks, task lists). Raw HTML is never rendered (only its
// text shows), images show their alternative text and are never fetched, and a
// link opens only when it is http, https or mailto.
//
// Each top-level block is a widget of its own, in groups of a few dozen. In a
// scroll area only the groups near the part it shows have widgets: the others
// stand in the column at the height they measured when they last had them,
// or at an estimate, and are built again (from their source) when they come
// near. The first block shown stays where it was when the heights above it
// change. A streamed answer is appended to: only its open tail is parsed
// again, and its blocks are built a few milliseconds at a time on later passes
// of the event loop, so that input is handled between them however fast the
// text grows.
// A style may hand code blocks and top-level quotes to widgets of its own; a
// code block inside a list item or a quote then gets that widget too, set in
// as far as the text around it.
class MarkdownView : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownView(MarkdownStyle style = MarkdownStyle::documentation(), QWidget* parent = nullptr);
    ~MarkdownView() override;

    // Shows a text, every block of it that is in view built before this returns.
    void setMarkdown(const QString& markdown);
    // The text goes on with more; its new blocks are built on later passes.
    void appendMarkdown(QStringView more);
    // Blocks that are in view are still to be built or shown.
    bool isBuilding() const;
    // The text of everything, blocks separated by blank lines.
    QString plainText() const;
    // How many blocks were built afresh since the text last changed (the rest were kept).
    int rebuiltBlockCount() const { return rebuilt; }
    int blockCount() const { return int(current); }
    // How many blocks have widgets now.
    int builtBlockCount() const;

    static bool isOpenableLink(const QUrl& url);

    // Off: clicked links are only reported, not opened (tests, embedders).
    void setOpensLinks(bool on) { opensLinks = on; }

signals:
    // A clicked link that may be opened.
    void linkActivated(const QUrl& url);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    static constexpr qsizetype groupSize = 24;
    // How long one pass of the event loop may spend building blocks, and how
    // often what was built is shown while more is to come.
    static constexpr int sliceMilliseconds = 8;
    static constexpr int announceMilliseconds = 50;
    // Building that took less than this is shown in the same pass.
    static constexpr int trickleMilliseconds = 2;
    // How long a scroll may spend building what it lands on before it is painted.
    static constexpr int fillMilliseconds = 40;
    // How many groups a followed text may outgrow what is built by and still be
    // shown from its built end.
    static constexpr qsizetype heldGroups = 64;
    // How many of a burst's last groups are built before the rest of it.
    static constexpr qsizetype landingGroups = 2;
    // How much of a streamed text is parsed in one pass (a few milliseconds' worth).
    static constexpr qsizetype parseBytes = 32 * 1024;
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
    // A block's widgets, while it has them, and what they were built from.
    struct Built {
        QWidget* widget = nullptr;      // what stands in its group
        MarkdownBlockView* label = nullptr;  // its rendered text (its first segment)
        Segments segments;              // when it is shown in more than one
        int kind = 0;
        QPair<qreal, qreal> margins;
        bool stale = false;             // its block changed since: built again next
    };
    // A block built for a group that stands in the view, placed at the next announcement.
    struct Staged {
        qsizetype index = 0;
        int gapAbove = 0;
    };
    // What a group's placeholder estimates, per kind of block, at a width.
    struct KindLines {
        int kind = 0;
        qreal raw = 0;
        int count = 0;
    };
    struct Estimate {
        int width = -1;
        int gaps = 0;
        QList<KindLines> kinds;
        // The fitted height, while the fits are as they were then (every layout asks).
        int fittedAt = -1;
        int height = 0;
    };
    // A run of groupSize blocks. Its built blocks are the first ones of it, in
    // its holder; a holder stands in the column once its blocks are built (its
    // first ones, while the text is appended to; the group's placeholder until
    // then, and while it has no holder).
    struct Group {
        QWidget* holder = nullptr;
        MarkdownPlaceholder* standIn = nullptr;  // the column's while it stands there, else ours
        bool placed = false;
        bool holdsParse = false;  // some of its blocks still hold their parse
        bool pending = false;  // past the shown end of a growing text: no room until shown (holdEnd())
        int built = 0;
        QList<Estimate> estimates;  // at the last few widths asked about
    };
    // The part of the view that has widgets, and the part beyond which they
    // go; with `headToo`, as much of its start as well.
    struct Window {
        int top = 0, bottom = 0;
        int holdTop = 0, holdBottom = 0;
        bool headToo = false;
    };
    // The first group the scroll area shows and how far down it its top is;
    // or, while the area shows the view's end, how far down that end is.
    struct Anchor {
        qsizetype group = -1;
        int top = 0;
        int end = -1;
    };

    void changedFrom(qsizetype first);
    void schedule();
    void requestReview();
    void buildSlice();
    void account();
    void review();
    bool followsEnd() const;
    bool holdEnd(bool follows, qsizetype newFrom);
    bool landsBurst(qsizetype group) const;
    // Builds the next block of the queue; laid out at the view's width at once with `laysOut`.
    void buildNext(bool laysOut);
    bool rewritesStale(qsizetype index, cmark_node* node);
    QWidget* newBlock(cmark_node* node, MarkdownBlockView* view, Segments& block);
    void addToGroup(qsizetype index, int gapAbove);
    // Shows what was built; with a budget in milliseconds, as much as fits in it.
    void announce(int budget = -1);
    bool cutsCode(cmark_node* node) const;
    void fillSegments(Segments& block, cmark_node* node);
    // Places staged blocks until `spent` (one at least); false when some are left.
    bool placeStaged(const std::function<bool()>& spent);
    void placeHolder(qsizetype group);
    void learnFrom(qsizetype group);
    void unload(qsizetype group, bool remembers);
    void dropBuiltFrom(qsizetype keep);
    void resizeGroups(qsizetype count);
    qsizetype groupOf(qsizetype block) const { return block / groupSize; }
    qsizetype groupEnd(qsizetype group) const { return std::min(current, (group + 1) * groupSize); }
    bool isComplete(qsizetype group) const { return groups[group].built == groupEnd(group) - group * groupSize; }
    int gapAbove(qsizetype block) const;
    int layoutWidth() const;
    int groupHeight(qsizetype group, int width) const;
    int estimatedHeight(qsizetype group, int width);
    Estimate estimateAt(qsizetype group, int width) const;
    std::optional<Window> window(int end) const;
    void watchScrollArea();
    void scrolled();
    std::optional<QPair<int, int>> seenSpan() const;
    QPair<qsizetype, qsizetype> groupsShown() const;
    Anchor anchor() const;
    void keepAnchor(const Anchor& before);
    int topOf(qsizetype group, int width) const;
    QString plainTextOf(qsizetype index, QList<MarkdownBlocks::Block>& groupParse) const;
    void activate(const QUrl& url);

    MarkdownStyle style;
    MarkdownHeightEstimate estimates;
    MarkdownColumnLayout* column;
    MarkdownBlocks blocks;
    qsizetype current = 0;                // the blocks accounted for: the text as it is now
    qsizetype touched = -1;               // the first block built since the last announcement, or -1
    bool reviewDue = false;
    bool appending = false;               // the text was last appended to, not set
    bool filling = false;                 // building what a scroll landed on
    bool newEnd = false;                  // a new group at the followed end wants to be shown
    bool bursts = false;                  // the followed text outgrew what is built by more than heldGroups
    bool userScrolls = false;             // the user moved the scroll bar: its next move is theirs
    QTimer building;
    QElapsedTimer announced;
    QList<qsizetype> queue;               // the blocks to build, in order
    QList<Staged> staged;                 // the blocks built since the last announcement for groups in view
    QList<QPair<qreal, qreal>> margins;   // each block's space above and below
    QList<Built> built;                   // each block's widgets
    QList<Group> groups;
    QPointer<QAbstractScrollArea> area;   // the nearest scroll area the view is in
    int rebuilt = 0;
    bool opensLinks = true;
};
