#pragma once

#include "AppView/MarkdownStyle.h"

#include <QList>
#include <QPair>

#include <QByteArray>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class MarkdownBlockView;
class QVBoxLayout;
struct cmark_node;

// The application's one Markdown renderer (GitHub-flavoured: tables,
// strikethrough, autolinks, task lists). Raw HTML is never rendered (only its
// text shows), images show their alternative text and are never fetched, and a
// link opens only when it is http, https or mailto.
//
// Each top-level block is a widget of its own. Setting a text that extends the
// previous one keeps the widgets of the unchanged leading blocks and rebuilds
// only the tail, so a streamed answer re-rendered as it grows stays smooth.
// A style may hand code blocks and top-level quotes to widgets of its own; a
// code block inside a list item or a quote then gets that widget too, set in
// as far as the text around it.
class MarkdownView : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownView(MarkdownStyle style = MarkdownStyle::documentation(), QWidget* parent = nullptr);

    void setMarkdown(const QString& markdown);
    QString markdown() const { return source; }
    // The text of everything shown, blocks separated by blank lines.
    QString plainText() const;
    // How many blocks the last setMarkdown() built afresh (the rest were kept).
    int rebuiltBlockCount() const { return rebuilt; }
    int blockCount() const { return int(blockSources.size()); }

    static bool isOpenableLink(const QUrl& url);

    // Off: clicked links are only reported, not opened (tests, embedders).
    void setOpensLinks(bool on) { opensLinks = on; }

signals:
    // A clicked link that may be opened.
    void linkActivated(const QUrl& url);

private:
    // A top-level block's kind and source lines: what tells it unchanged.
    struct BlockSource {
        int kind = 0;
        QByteArray text;
        qsizetype offset = 0;  // where its first line starts in the text, in UTF-8 bytes
    };
    static constexpr qsizetype groupSize = 24;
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

    void render(const QString& markdown, bool keepUnchanged);
    bool cutsCode(cmark_node* node) const;
    void fillSegments(Segments& block, cmark_node* node);
    void addBlock(QWidget* block, int gapAbove);
    void dropBlocksFrom(qsizetype keep);
    void activate(const QUrl& url);

    MarkdownStyle style;
    QVBoxLayout* column;
    QString source;
    QList<BlockSource> blockSources;
    QList<QWidget*> groups;               // the blocks' holders, groupSize blocks each
    QList<MarkdownBlockView*> labels;     // the rendered text of each block (its first segment)
    QList<Segments> segments;             // each block's segments, when it is shown in more than one
    QList<QPair<qreal, qreal>> margins;   // each block's space above and below
    int rebuilt = 0;
    bool opensLinks = true;
};
