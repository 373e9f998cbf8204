#pragma once

#include <QClipboard>
#include <QList>
#include <QPair>
#include <QTextCursor>
#include <QUrl>
#include <QWidget>

#include <optional>

class QMimeData;
class QTextDocument;

// One rendered Markdown block: a read-only text, exactly as tall as its
// content at the width it gets, that draws its own laid-out document. The
// pointer selects in it (a drag, a double click for a word, a triple click
// for a paragraph), Shift with a movement key grows the selection, Ctrl+C
// copies it, and a click on a link reports the link. It loads nothing by
// itself, shows no caret and is no Tab stop. One widget and one document per
// block: an answer has hundreds of them, built while it streams.
class MarkdownBlockView : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownBlockView(QWidget* parent = nullptr);
    ~MarkdownBlockView() override;

    QTextDocument* document() const { return text; }
    // Gives the view a new, empty document to write its text into (what it
    // selected goes with the old one), and answers it.
    QTextDocument* emptyDocument();
    // The selection (empty when nothing is selected), as a cursor in the document.
    QTextCursor textCursor() const { return selection; }
    void setTextCursor(const QTextCursor& cursor);
    // Where a cursor of the document stands, in this widget's coordinates.
    QRect cursorRect(const QTextCursor& cursor) const;
    // The link under a point of the widget, or none.
    QString anchorAt(const QPoint& point) const;

    bool hasHeightForWidth() const override { return wraps; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Drawn on a rounded code-coloured tile with an inner margin.
    void setCodeTile(bool on);
    // Drawn with a quotation bar on its left.
    void setQuoteBar(bool on);
    // Off: lines never wrap and the view is as wide as its longest line (for
    // a holder that scrolls sideways).
    void setWraps(bool on);

signals:
    void linkClicked(const QUrl& url);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // What the pointer grows a selection by while the button is held.
    enum class Unit { character, word, paragraph };

    void forgetMeasure();
    void watchLayout();
    void keepGlyphs();
    void indentForQuoteBar();
    int positionAt(const QPointF& point) const;
    void selectTo(int position);
    QTextCursor unitAt(int position) const;
    bool moveByKey(const QKeyEvent& key);
    bool handlesKey(const QKeyEvent& key) const;
    void copy(QClipboard::Mode mode) const;
    QMimeData* selectionData() const;
    void selectAll();
    void selectionChanged();
    void showPointerFor(const QPoint& point);

    QTextDocument* text = nullptr;
    QTextCursor selection;
    // The word or paragraph a double or triple click selected, which a drag
    // after it grows by whole units from.
    QTextCursor unitPicked;
    Unit unit = Unit::character;
    bool pressed = false;
    QString linkPressed;
    // Where and when the last double click was, for a third click to take the paragraph.
    QPoint doubleClickPoint;
    std::optional<quint64> doubleClickTime;
    // The heights measured for the widths layouts asked about since the text
    // last changed: a block's own width and its layouts' others.
    mutable QList<QPair<int, int>> measured;
    // Set while heightForWidth() lays the text out at a width it only asks about.
    mutable bool probing = false;
    bool codeTile = false;
    bool quoteBar = false;
    bool wraps = true;
};
