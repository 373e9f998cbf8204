#include "Widgets/MarkdownBlockView.h"

#include "Shared/Localized.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/MarkdownBlockAccessible.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextDocument>

#include <cmath>
#include <iterator>
#include <utility>

namespace {

// A document that never fetches or reads what its text refers to.
class SealedDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// What a movement key does to the selection: where its moving end goes, and
// whether its other end stays.
struct KeyMove {
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation operation;
    QTextCursor::MoveMode mode;
};

// A page key takes a block to its start or end: a block is shown whole.
constexpr KeyMove keyMoves[] = {
    {QKeySequence::SelectNextChar, QTextCursor::Right, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousChar, QTextCursor::Left, QTextCursor::KeepAnchor},
    {QKeySequence::SelectNextWord, QTextCursor::WordRight, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, QTextCursor::KeepAnchor},
    {QKeySequence::SelectNextLine, QTextCursor::Down, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousLine, QTextCursor::Up, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfDocument, QTextCursor::Start, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfDocument, QTextCursor::End, QTextCursor::KeepAnchor},
    {QKeySequence::SelectNextPage, QTextCursor::End, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousPage, QTextCursor::Start, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToNextChar, QTextCursor::Right, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousChar, QTextCursor::Left, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToNextWord, QTextCursor::WordRight, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToNextLine, QTextCursor::Down, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousLine, QTextCursor::Up, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfDocument, QTextCursor::End, QTextCursor::MoveAnchor},
};

const KeyMove* keyMoveOf(const QKeyEvent& key)
{
    const auto found = std::find_if(std::begin(keyMoves), std::end(keyMoves),
                                    [&](const KeyMove& move) { return key.matches(move.key); });
    return found == std::end(keyMoves) ? nullptr : found;
}

}

MarkdownBlockView::MarkdownBlockView(QWidget* parent) : QWidget(parent)
{
    MarkdownBlockAccessible::install();
    // The pointer selects and the keyboard grows what it selected; a click
    // gives it the keyboard, Tab never does.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    emptyDocument();
}

QTextDocument* MarkdownBlockView::emptyDocument()
{
    // A document gets its layout when it is first measured or drawn: written
    // without one, it is laid out once, whole, rather than again after every
    // piece of text put into it.
    delete std::exchange(text, new SealedDocument(this));
    selection = QTextCursor(text);
    forgetMeasure();
    text->setUndoRedoEnabled(false);
    text->setDefaultFont(font());
    QTextOption option = text->defaultTextOption();
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    text->setDefaultTextOption(option);
    if (wraps && testAttribute(Qt::WA_Resized))
        text->setTextWidth(width());
    text->setDocumentMargin(codeTile ? 10 : 0);
    if (quoteBar)
        indentForQuoteBar();
    connect(text, &QTextDocument::contentsChanged, this, &MarkdownBlockView::forgetMeasure);
    connect(text, &QTextDocument::documentLayoutChanged, this, &MarkdownBlockView::watchLayout);
    updateGeometry();
    update();
    return text;
}

void MarkdownBlockView::watchLayout()
{
    keepGlyphs();
    QAbstractTextDocumentLayout* layout = text->documentLayout();
    connect(layout, &QAbstractTextDocumentLayout::update, this, [this] { update(); });
    // A width only asked about is no change of size: announcing it would lay
    // the parents out again, which asks again, for ever.
    connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        if (!probing)
            updateGeometry();
    });
}

void MarkdownBlockView::keepGlyphs()
{
    // A text layout drops the glyphs it shaped once it has laid its lines out,
    // and again after every paint, unless told to keep them: a view that
    // follows a streaming answer would shape every line it shows twice, then
    // again at each repaint. Told before its first layout (the text is written
    // by then), each block keeps them; a block's widgets go when it is far from
    // the view, so only what is near it holds glyphs, and a changed text gets a
    // new document, laid out and shaped afresh.
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

MarkdownBlockView::~MarkdownBlockView() = default;

void MarkdownBlockView::setTextCursor(const QTextCursor& cursor)
{
    selection = cursor;
    selectionChanged();
}

QRect MarkdownBlockView::cursorRect(const QTextCursor& cursor) const
{
    const QTextBlock block = cursor.block();
    const QTextLayout* layout = block.layout();
    if (!layout)
        return {};
    const int inBlock = cursor.position() - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    const QPointF origin = text->documentLayout()->blockBoundingRect(block).topLeft() + layout->position();
    const qreal x = origin.x() + line.cursorToX(inBlock);
    return QRectF(x, origin.y() + line.y(), 1, line.height()).toAlignedRect();
}

QString MarkdownBlockView::anchorAt(const QPoint& point) const
{
    return text->documentLayout()->anchorAt(point);
}

int MarkdownBlockView::heightForWidth(int width) const
{
    // Layouts ask every block on each pass, at more than one width; only a
    // block whose text changed lays its document out again, so a growing
    // answer costs its tail.
    for (const auto& [asked, height] : measured)
        if (asked == width)
            return height;
    const qreal saved = text->textWidth();
    int height = 0;
    if (saved == width) {
        height = int(std::ceil(text->size().height()));
    } else if (!testAttribute(Qt::WA_Resized)) {
        // Not placed yet: the width asked for is the one it is about to get,
        // so the text stays laid out at it (laying it out again at a width
        // it never had would cost a long text twice).
        probing = true;
        text->setTextWidth(width);
        height = int(std::ceil(text->size().height()));
        probing = false;
    } else {
        probing = true;
        text->setTextWidth(width);
        height = int(std::ceil(text->size().height()));
        text->setTextWidth(saved);
        // The layout at the width shown is complete again before announcements resume.
        text->size();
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
        const QSizeF natural = text->size();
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

void MarkdownBlockView::setWraps(bool on)
{
    forgetMeasure();
    wraps = on;
    QTextOption option = text->defaultTextOption();
    option.setWrapMode(on ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    text->setDefaultTextOption(option);
    if (!on)
        text->setTextWidth(-1);
    QSizePolicy policy(on ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(on);
    setSizePolicy(policy);
    updateGeometry();
}

void MarkdownBlockView::setCodeTile(bool on)
{
    forgetMeasure();
    codeTile = on;
    text->setDocumentMargin(on ? 10 : 0);
    updateGeometry();
}

void MarkdownBlockView::setQuoteBar(bool on)
{
    forgetMeasure();
    quoteBar = on;
    indentForQuoteBar();
    updateGeometry();
}

void MarkdownBlockView::indentForQuoteBar()
{
    QTextFrameFormat root = text->rootFrame()->frameFormat();
    root.setLeftMargin(quoteBar ? 14 : 0);
    text->rootFrame()->setFrameFormat(root);
}

bool MarkdownBlockView::event(QEvent* event)
{
    // Keys it handles itself are no window's shortcuts while it has the keyboard.
    if (event->type() == QEvent::ShortcutOverride && handlesKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void MarkdownBlockView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        forgetMeasure();
        text->setDefaultFont(font());
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
}

void MarkdownBlockView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!wraps)
        return;
    if (text->textWidth() != width())
        text->setTextWidth(width());
    if (heightForWidth(width()) != height())
        updateGeometry();
}

void MarkdownBlockView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (quoteBar || codeTile) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (quoteBar) {
            painter.setBrush(withOpacity(vornTheme().textTertiary, 0.6));
            painter.drawRoundedRect(QRectF(0, 0, 3, height()), 1.5, 1.5);
        }
        if (codeTile) {
            painter.setBrush(vornTheme().codeBg);
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        painter.restore();
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.cursorPosition = -1;  // no caret: the text cannot be edited
    context.clip = event->rect();
    if (selection.hasSelection()) {
        // Selected text takes the palette's selection colours, dimmed while
        // the keyboard is elsewhere, as every text of the toolkit does.
        QAbstractTextDocumentLayout::Selection selected;
        selected.cursor = selection;
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        selected.format.setBackground(palette().brush(group, QPalette::Highlight));
        selected.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        QStyleOption option;
        option.initFrom(this);
        if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
            selected.format.setProperty(QTextFormat::FullWidthSelection, true);
        context.selections << selected;
    }
    painter.setClipRect(event->rect(), Qt::IntersectClip);
    text->documentLayout()->draw(&painter, context);
}

int MarkdownBlockView::positionAt(const QPointF& point) const
{
    return text->documentLayout()->hitTest(point, Qt::FuzzyHit);
}

QTextCursor MarkdownBlockView::unitAt(int position) const
{
    QTextCursor cursor(text);
    cursor.setPosition(position);
    if (unit == Unit::word) {
        cursor.select(QTextCursor::WordUnderCursor);
    } else {
        // A paragraph with its end, so that copying it ends the line.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    }
    return cursor;
}

void MarkdownBlockView::selectTo(int position)
{
    if (unit == Unit::character || !unitPicked.hasSelection()) {
        selection.setPosition(position, QTextCursor::KeepAnchor);
        return;
    }
    // After a double or triple click the selection grows by whole words or
    // paragraphs, and keeps the one first picked.
    const QTextCursor reached = unitAt(position);
    const bool before = position < unitPicked.selectionStart();
    selection.setPosition(before ? unitPicked.selectionEnd() : unitPicked.selectionStart());
    selection.setPosition(before ? std::min(reached.selectionStart(), position)
                                 : std::max({reached.selectionEnd(), position, unitPicked.selectionEnd()}),
                          QTextCursor::KeepAnchor);
}

void MarkdownBlockView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    const int position = positionAt(point);
    if (position < 0) {
        event->ignore();
        return;
    }
    linkPressed = anchorAt(point.toPoint());
    pressed = true;
    const bool thirdClick = doubleClickTime && event->timestamp() - *doubleClickTime < quint64(QApplication::doubleClickInterval())
                            && (point.toPoint() - doubleClickPoint).manhattanLength() < QApplication::startDragDistance();
    doubleClickTime.reset();
    if (thirdClick) {
        unit = Unit::paragraph;
        unitPicked = unitAt(position);
        selection = unitPicked;
        linkPressed.clear();
    } else if (event->modifiers() == Qt::ShiftModifier) {
        selectTo(position);
    } else {
        unit = Unit::character;
        unitPicked = QTextCursor();
        selection.setPosition(position);
    }
    selectionChanged();
}

void MarkdownBlockView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int position = positionAt(event->position());
    if (position < 0)
        return;
    pressed = true;
    linkPressed.clear();
    unit = Unit::word;
    unitPicked = unitAt(position);
    selection = unitPicked;
    doubleClickPoint = event->position().toPoint();
    doubleClickTime = event->timestamp();
    selectionChanged();
}

void MarkdownBlockView::mouseMoveEvent(QMouseEvent* event)
{
    showPointerFor(event->position().toPoint());
    if (!pressed || !(event->buttons() & Qt::LeftButton))
        return;
    const int position = positionAt(event->position());
    if (position < 0)
        return;
    const QTextCursor before = selection;
    selectTo(position);
    if (selection != before || selection.anchor() != before.anchor())
        selectionChanged();
}

void MarkdownBlockView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (std::exchange(pressed, false) && selection.hasSelection())
        copy(QClipboard::Selection);
    // A click on a link that selected nothing follows it.
    const QString link = std::exchange(linkPressed, QString());
    if (!link.isEmpty() && !selection.hasSelection() && anchorAt(event->position().toPoint()) == link)
        emit linkClicked(QUrl(link));
}

void MarkdownBlockView::showPointerFor(const QPoint& point)
{
    // The pointer shows a hand over a link, and the usual arrow elsewhere.
    const bool onLink = !anchorAt(point).isEmpty();
    if (onLink != (cursor().shape() == Qt::PointingHandCursor)) {
        if (onLink)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
}

bool MarkdownBlockView::handlesKey(const QKeyEvent& key) const
{
    return key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll) || keyMoveOf(key);
}

void MarkdownBlockView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy(QClipboard::Clipboard);
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (!moveByKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool MarkdownBlockView::moveByKey(const QKeyEvent& key)
{
    const KeyMove* move = keyMoveOf(key);
    if (!move)
        return false;
    // The selection's moving end goes by the text as it is laid out (lines, words).
    selection.movePosition(move->operation, move->mode);
    if (selection.hasSelection())
        copy(QClipboard::Selection);
    selectionChanged();
    return true;
}

void MarkdownBlockView::selectAll()
{
    selection.select(QTextCursor::Document);
    copy(QClipboard::Selection);
    selectionChanged();
}

void MarkdownBlockView::selectionChanged()
{
    update();
    MarkdownBlockAccessible::selectionChanged(this);
}

QMimeData* MarkdownBlockView::selectionData() const
{
    const QTextDocumentFragment fragment(selection);
    auto* data = new QMimeData;
    data->setText(fragment.toPlainText());
    data->setHtml(fragment.toHtml());
    return data;
}

void MarkdownBlockView::copy(QClipboard::Mode mode) const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!selection.hasSelection() || (mode == QClipboard::Selection && !clipboard->supportsSelection()))
        return;
    clipboard->setMimeData(selectionData(), mode);
}

void MarkdownBlockView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (selection.hasSelection())
        update();
}

void MarkdownBlockView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (selection.hasSelection())
        update();
}

void MarkdownBlockView::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString link = anchorAt(event->pos());
    if (!link.isEmpty())
        menu->addAction(localized("markdown.menu.copyLink", "Copy Link Location", "Context menu of a rendered text, on a link"),
                        this, [link] { QGuiApplication::clipboard()->setText(link); });
    QAction* copying = menu->addAction(localized("markdown.menu.copy", "Copy", "Context menu of a rendered text"), this,
                                       [this] { copy(QClipboard::Clipboard); });
    copying->setShortcut(QKeySequence::Copy);
    copying->setEnabled(selection.hasSelection());
    menu->addSeparator();
    QAction* all = menu->addAction(localized("markdown.menu.selectAll", "Select All", "Context menu of a rendered text"), this,
                                   &MarkdownBlockView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu->popup(event->globalPos());
}
