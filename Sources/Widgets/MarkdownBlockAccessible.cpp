/*
 * Presents a block's document to assistive technology as text. Qt asks blockFactory() for an
 * interface, and the object it gets keeps no copy of the text or selection: queries read the
 * view's document and cursor, and selection changes go through the view's setTextCursor(), which
 * repaints and then reports back through selectionChanged(). Offsets are document positions, as
 * QTextCursor counts them.
 */
#include "Widgets/MarkdownBlockAccessible.h"

#include "Widgets/MarkdownBlockView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <algorithm>

namespace {

QAccessibleInterface* blockFactory(const QString& className, QObject* object)
{
    // Compared with the meta-object's class name, so renaming the class means changing this string
    // too. Null leaves the object to other factories.
    if (className == QLatin1String("MarkdownBlockView") && object && object->isWidgetType())
        return new MarkdownBlockAccessible(static_cast<MarkdownBlockView*>(object));
    return nullptr;
}

}

MarkdownBlockAccessible::MarkdownBlockAccessible(MarkdownBlockView* view) : QAccessibleWidget(view, QAccessible::StaticText)
{
}

void MarkdownBlockAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(blockFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void MarkdownBlockAccessible::selectionChanged(MarkdownBlockView* view)
{
    if (!QAccessible::isActive())
        return;
    const QTextCursor selection = view->textCursor();
    // With nothing selected both ends equal the cursor's position, so clearing a selection is
    // announced as well.
    QAccessibleTextSelectionEvent event(view, selection.selectionStart(), selection.selectionEnd());
    event.setCursorPosition(selection.position());
    QAccessible::updateAccessibility(&event);
}

MarkdownBlockView* MarkdownBlockAccessible::view() const
{
    return static_cast<MarkdownBlockView*>(widget());
}

void* MarkdownBlockAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The text interface is a second base with its own address inside the object; without the cast
    // the void* would point at the wrong one.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State MarkdownBlockAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.selectableText = true;
    return state;
}

QString MarkdownBlockAccessible::text(QAccessible::Text type) const
{
    // A block without an accessible name of its own is announced by its whole text.
    if (type == QAccessible::Value || (type == QAccessible::Name && widget()->accessibleName().isEmpty()))
        return view()->document()->toPlainText();
    return QAccessibleWidget::text(type);
}

void MarkdownBlockAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const QTextCursor selection = view()->textCursor();
    const bool has = selectionIndex == 0 && selection.hasSelection();
    *startOffset = has ? selection.selectionStart() : 0;
    *endOffset = has ? selection.selectionEnd() : 0;
}

int MarkdownBlockAccessible::selectionCount() const
{
    return view()->textCursor().hasSelection() ? 1 : 0;
}

void MarkdownBlockAccessible::addSelection(int startOffset, int endOffset)
{
    // The view has a single selection, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void MarkdownBlockAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = view()->textCursor();
    // The anchor joins the moving end, so the cursor stays where the selection ended up.
    cursor.clearSelection();
    view()->setTextCursor(cursor);
}

void MarkdownBlockAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int last = characterCount();
    QTextCursor cursor(view()->document());
    // The start becomes the anchor and the end the moving side. QTextCursor ignores a position out
    // of range, hence the clamping: on a five-character text, -2 to 9 selects 0 to 5.
    cursor.setPosition(std::clamp(startOffset, 0, last));
    cursor.setPosition(std::clamp(endOffset, 0, last), QTextCursor::KeepAnchor);
    view()->setTextCursor(cursor);
}

int MarkdownBlockAccessible::cursorPosition() const
{
    return view()->textCursor().position();
}

void MarkdownBlockAccessible::setCursorPosition(int position)
{
    QTextCursor cursor(view()->document());
    cursor.setPosition(std::clamp(position, 0, characterCount()));
    view()->setTextCursor(cursor);
}

QString MarkdownBlockAccessible::text(int startOffset, int endOffset) const
{
    // Positions in the document are offsets in its plain text: a paragraph's end is one character.
    return view()->document()->toPlainText().mid(startOffset, endOffset - startOffset);
}

int MarkdownBlockAccessible::characterCount() const
{
    // QTextDocument also counts the final paragraph's end: "ab" gives 3 there and 2 here, an empty
    // document 1 and 0.
    return std::max(0, view()->document()->characterCount() - 1);
}

QRect MarkdownBlockAccessible::characterRect(int offset) const
{
    QTextCursor cursor(view()->document());
    cursor.setPosition(std::clamp(offset, 0, characterCount()));
    // This is the caret's rectangle before the character, one unit wide, moved from the view's
    // coordinates to the screen's.
    const QRect at = view()->cursorRect(cursor);
    return QRect(view()->mapToGlobal(at.topLeft()), at.size());
}

int MarkdownBlockAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = view()->mapFromGlobal(point);
    // An exact hit gives -1 where no text lies under the point, rather than the nearest position.
    return view()->document()->documentLayout()->hitTest(local, Qt::ExactHit);
}

void MarkdownBlockAccessible::scrollToSubstring(int, int)
{
    // A block is shown whole; the view it is in scrolls to it, not the block itself.
}

QString MarkdownBlockAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}
