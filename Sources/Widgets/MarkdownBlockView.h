#pragma once

#include <QList>
#include <QPair>
#include <QTextBrowser>
#include <QUrl>

// One rendered Markdown block: a selectable, read-only text that is exactly as
// tall as its content at the width it gets, and loads nothing by itself.
class MarkdownBlockView : public QTextBrowser {
    Q_OBJECT
public:
    explicit MarkdownBlockView(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return wraps; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant loadResource(int type, const QUrl& name) override;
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
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void forgetMeasure();

    // The heights measured for the widths layouts asked about since the text
    // last changed: a block's own width and its layouts' others.
    mutable QList<QPair<int, int>> measured;
    // Set while heightForWidth() lays the text out at a width it only asks about.
    mutable bool probing = false;
    bool codeTile = false;
    bool quoteBar = false;
    bool wraps = true;
};
