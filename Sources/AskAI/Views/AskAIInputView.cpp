#include "AskAI/Views/AskAIInputView.h"

#include "AskAI/AskAIImage.h"
#include "AskAI/AskAIInputKeys.h"
#include "Theme/ThemeFont.h"
#include "Widgets/ThinScrollBars.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

const QFont& AskAIInputView::promptFont()
{
    static const QFont font = themeFont(15);
    return font;
}

AskAIInputView::AskAIInputView(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setFont(promptFont());
    setTabChangesFocus(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, inset, 0, inset);
    document()->setDocumentMargin(0);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(true);
    useThinScrollBars(this);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!showingText)
            emit textEdited(toPlainText());
        measure();
    });
    measure();
}

void AskAIInputView::showText(const QString& text)
{
    if (composing || text == toPlainText())
        return;
    showingText = true;
    setPlainText(text);  // also empties the undo history
    showingText = false;
    moveCursor(QTextCursor::End);
    measure();
}

void AskAIInputView::commitComposition()
{
    if (!composing)
        return;
    QGuiApplication::inputMethod()->commit();
    if (composing) {
        // The input method did not answer with its commit at once: accept the
        // composed text as typed, and let the input method start afresh.
        QInputMethodEvent accept;
        accept.setCommitString(preedit);
        QTextEdit::inputMethodEvent(&accept);
        QGuiApplication::inputMethod()->reset();
    }
    composing = false;
    preedit.clear();
    // A submit that follows sees the whole text.
    emit textEdited(toPlainText());
}

void AskAIInputView::keyPressEvent(QKeyEvent* event)
{
    using AskAIInputKeys::Action;
    const AskAIInputKeys::Outcome outcome =
        AskAIInputKeys::outcome(event->key(), event->modifiers(), {suggestionsVisible, sendOnEnter, composing});
    switch (outcome.action) {
    case Action::none:
        QTextEdit::keyPressEvent(event);
        return;
    case Action::commitOnly:
        commitComposition();
        break;
    case Action::commitCommand:
        commitComposition();
        emit command(outcome.command);
        break;
    case Action::command:
        emit command(outcome.command);
        break;
    case Action::copy: copy(); break;
    case Action::paste: paste(); break;
    case Action::cut: cut(); break;
    case Action::selectAll: selectAll(); break;
    case Action::undo: undo(); break;
    case Action::redo: redo(); break;
    }
    event->accept();
}

void AskAIInputView::inputMethodEvent(QInputMethodEvent* event)
{
    QTextEdit::inputMethodEvent(event);
    preedit = event->preeditString();
    composing = !preedit.isEmpty();
}

bool AskAIInputView::offersImages(const QMimeData* source) const
{
    return source && onPasteImages && !AskAIImage::sources(*source).isEmpty();
}

bool AskAIInputView::canInsertFromMimeData(const QMimeData* source) const
{
    return offersImages(source) || QTextEdit::canInsertFromMimeData(source);
}

void AskAIInputView::insertFromMimeData(const QMimeData* source)
{
    // A paste (keys, menu or middle click): images go to the attachments.
    if (!dropping && offersImages(source) && onPasteImages(*source))
        return;
    QTextEdit::insertFromMimeData(source);
}

void AskAIInputView::dragEnterEvent(QDragEnterEvent* event)
{
    if (offersImages(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void AskAIInputView::dragMoveEvent(QDragMoveEvent* event)
{
    if (offersImages(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void AskAIInputView::dropEvent(QDropEvent* event)
{
    if (offersImages(event->mimeData()) && onPasteImages(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        activateWindow();
        setFocus(Qt::OtherFocusReason);
        moveCursor(QTextCursor::End);
        return;
    }
    dropping = true;
    QTextEdit::dropEvent(event);
    dropping = false;
}

void AskAIInputView::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    measure();
}

void AskAIInputView::measure()
{
    // Whole-pixel lines, as the document lays them out.
    const double line = QFontMetrics(promptFont()).lineSpacing();
    // Asking for the last block's place lays the text out that far, also while
    // the field is hidden (its layout is otherwise made lazily, when painted).
    const double used = document()->documentLayout()->blockBoundingRect(document()->lastBlock()).bottom();
    const double needed = std::min(maxLines * line, std::max(used, line)) + 2 * inset;
    if (std::abs(needed - reportedHeight) <= 0.5) {
        pendingHeight = -1;  // back where it was reported: nothing to tell
        return;
    }
    const bool posted = pendingHeight >= 0;
    pendingHeight = needed;
    if (posted)
        return;
    // Reported on the next pass, never from inside the change being handled.
    QTimer::singleShot(0, this, [this] {
        if (pendingHeight < 0)
            return;
        reportedHeight = pendingHeight;
        pendingHeight = -1;
        emit neededHeightChanged(reportedHeight);
    });
}
