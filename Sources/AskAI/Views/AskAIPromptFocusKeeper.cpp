#include "AskAI/Views/AskAIPromptFocusKeeper.h"

#include "Widgets/MarkdownBlockView.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>

#include <algorithm>
#include <iterator>

AskAIPromptFocusKeeper::AskAIPromptFocusKeeper(QWidget& transcript, QWidget& prompt, QObject* parent)
    : QObject(parent), m_transcript(transcript), m_prompt(prompt)
{
    // The click lands on a block of text, deep inside groups built and dropped as answers stream.
    qApp->installEventFilter(this);
}

namespace {

// The keys that change a selection by the keyboard: Shift with an arrow, Home, End or a page key.
constexpr QKeySequence::StandardKey selectionKeys[] = {
    QKeySequence::SelectNextChar,      QKeySequence::SelectPreviousChar,    QKeySequence::SelectNextWord,
    QKeySequence::SelectPreviousWord,  QKeySequence::SelectNextLine,        QKeySequence::SelectPreviousLine,
    QKeySequence::SelectStartOfLine,   QKeySequence::SelectEndOfLine,       QKeySequence::SelectStartOfBlock,
    QKeySequence::SelectEndOfBlock,    QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
    QKeySequence::SelectNextPage,      QKeySequence::SelectPreviousPage,
};

// What a selected text does with the keyboard itself: copy its selection, select all of it or change the
// selection. A modifier alone is the start of such a key.
bool staysWithTheSelection(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        if (key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll))
            return true;
        return std::any_of(std::begin(selectionKeys), std::end(selectionKeys),
                           [&](QKeySequence::StandardKey selecting) { return key.matches(selecting); });
    }
}

// A text of the transcript that holds a selection: an answer's words, or a label (the question, the
// reasoning, an error).
bool holdsASelection(const QWidget& widget)
{
    if (const auto* text = qobject_cast<const MarkdownBlockView*>(&widget))
        return text->textCursor().hasSelection();
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->hasSelectedText();
    return false;
}

}

bool AskAIPromptFocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress;
    if (m_delivering || (!key && event->type() != QEvent::MouseButtonRelease) || !watched->isWidgetType() ||
        !m_transcript.isAncestorOf(static_cast<QWidget*>(watched)))
        return false;
    if (key)
        return handBack(*static_cast<QKeyEvent*>(event));
    // The text handles the release first and settles its selection; the
    // keyboard goes back before any key queued behind the click is handled.
    const QPointer<QWidget> clicked = static_cast<QWidget*>(watched);
    {
        const QScopedValueRollback delivering(m_delivering, true);
        QCoreApplication::sendEvent(watched, event);
    }
    giveBack(clicked);
    return true;
}

bool AskAIPromptFocusKeeper::handBack(QKeyEvent& key)
{
    if (staysWithTheSelection(key) || !m_prompt.isVisible())
        return false;
    // Typing and the panel's commands belong to the prompt, also while an answer holds a selection.
    m_prompt.setFocus(Qt::OtherFocusReason);
    const QScopedValueRollback delivering(m_delivering, true);
    QCoreApplication::sendEvent(&m_prompt, &key);
    return true;
}

void AskAIPromptFocusKeeper::giveBack(const QPointer<QWidget>& clicked)
{
    if (!clicked)
        return;
    for (QWidget* above = clicked; above && above != &m_transcript; above = above->parentWidget()) {
        if (holdsASelection(*above)) {
            // A double click's second press takes no focus: the selection still gets the keyboard.
            above->setFocus(Qt::MouseFocusReason);
            return;
        }
    }
    QWidget* focused = QApplication::focusWidget();
    if (focused && m_transcript.isAncestorOf(focused) && m_prompt.isVisible())
        m_prompt.setFocus(Qt::OtherFocusReason);
}
