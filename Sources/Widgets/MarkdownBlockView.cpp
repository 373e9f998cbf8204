#include "Widgets/MarkdownBlockView.h"

#include "Theme/VORNThemeBinder.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextFrame>
#include <QTextDocument>

#include <cmath>

MarkdownBlockView::MarkdownBlockView(QWidget* parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Shift with an arrow, Home or End grows a selection made with the pointer;
    // the text shows no caret of its own, as it cannot be edited.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    setCursorWidth(0);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Transparent through its palette: a style sheet per block costs more than
    // the block itself when an answer has hundreds of them.
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette clear = palette();
    clear.setBrush(QPalette::Base, Qt::transparent);
    setPalette(clear);
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QTextBrowser::anchorClicked, this, &MarkdownBlockView::linkClicked);
    connect(document(), &QTextDocument::contentsChanged, this, &MarkdownBlockView::forgetMeasure);
    // A width only asked about is no change of size: announcing it would lay
    // the parents out again, which asks again, for ever.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        if (!probing)
            updateGeometry();
    });
}

int MarkdownBlockView::heightForWidth(int width) const
{
    // Layouts ask every block on each pass, at more than one width; only a
    // block whose text changed lays its document out again, so a growing
    // answer costs its tail.
    for (const auto& [asked, height] : measured)
        if (asked == width)
            return height;
    QTextDocument* doc = document();
    const qreal saved = doc->textWidth();
    int height = 0;
    if (saved == width) {
        height = int(std::ceil(doc->size().height()));
    } else if (!testAttribute(Qt::WA_Resized)) {
        // Not placed yet: the width asked for is the one it is about to get,
        // so the text stays laid out at it (laying it out again at a width
        // it never had would cost a long text twice).
        probing = true;
        doc->setTextWidth(width);
        height = int(std::ceil(doc->size().height()));
        probing = false;
    } else {
        probing = true;
        doc->setTextWidth(width);
        height = int(std::ceil(doc->size().height()));
        doc->setTextWidth(saved);
        // The layout at the width shown is complete again before announcements resume.
        doc->size();
        probing = false;
    }
    constexpr qsizetype kept = 4;
    if (measured.size() == kept)
        measured.removeFirst();
    measured.append({width, height});
    return height;
}

void MarkdownBlockView::forgetMeasure()
{
    measured.clear();
}

QSize MarkdownBlockView::sizeHint() const
{
    if (!wraps) {
        const QSizeF natural = document()->size();
        return {int(std::ceil(natural.width())), int(std::ceil(natural.height()))};
    }
    // Not placed yet, it hints at the width it was last measured at (the one
    // it is about to get): any other would lay its text out again for nothing.
    const int placed = testAttribute(Qt::WA_Resized) || measured.isEmpty() ? this->width() : measured.last().first;
    const int width = qMax(placed, 200);
    return {width, heightForWidth(width)};
}

QSize MarkdownBlockView::minimumSizeHint() const
{
    return {40, 0};
}

QVariant MarkdownBlockView::loadResource(int, const QUrl&)
{
    return {}; // nothing is ever fetched or read
}

void MarkdownBlockView::setWraps(bool on)
{
    forgetMeasure();
    wraps = on;
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(on ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    document()->setDefaultTextOption(option);
    setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    if (!on)
        document()->setTextWidth(-1);
    QSizePolicy policy(on ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(on);
    setSizePolicy(policy);
    updateGeometry();
}

void MarkdownBlockView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    if (!wraps)
        return;
    const int wanted = heightForWidth(viewport()->width());
    if (wanted != height())
        updateGeometry();
}

void MarkdownBlockView::setCodeTile(bool on)
{
    forgetMeasure();
    codeTile = on;
    document()->setDocumentMargin(on ? 10 : 0);
    updateGeometry();
}

void MarkdownBlockView::setQuoteBar(bool on)
{
    forgetMeasure();
    quoteBar = on;
    QTextFrameFormat root = document()->rootFrame()->frameFormat();
    root.setLeftMargin(on ? 14 : 0);
    document()->rootFrame()->setFrameFormat(root);
    updateGeometry();
}

void MarkdownBlockView::paintEvent(QPaintEvent* event)
{
    if (quoteBar) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(vornTheme().textTertiary, 0.6));
        painter.drawRoundedRect(QRectF(0, 0, 3, viewport()->height()), 1.5, 1.5);
    }
    if (codeTile) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(vornTheme().codeBg);
        painter.drawRoundedRect(QRectF(viewport()->rect()), 6, 6);
    }
    QTextBrowser::paintEvent(event);
}
