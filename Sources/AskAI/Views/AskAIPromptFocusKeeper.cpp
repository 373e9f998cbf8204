#include "AskAI/Views/AskAIPromptFocusKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QTextEdit>
#include <QScopedValueRollback>

AskAIPromptFocusKeeper::AskAIPromptFocusKeeper(QWidget& transcript, QWidget& prompt, QObject* parent)
    : QObject(parent), m_transcript(transcript), m_prompt(prompt)
{
    // The click lands on a text's viewport, deep inside blocks built and dropped as answers stream.
    qApp->installEventFilter(this);
}

bool AskAIPromptFocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (m_delivering || event->type() != QEvent::MouseButtonRelease || !watched->isWidgetType() ||
        !m_transcript.isAncestorOf(static_cast<QWidget*>(watched)))
        return false;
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

void AskAIPromptFocusKeeper::giveBack(const QPointer<QWidget>& clicked)
{
    if (!clicked)
        return;
    for (QWidget* above = clicked; above && above != &m_transcript; above = above->parentWidget()) {
        if (auto* text = qobject_cast<QTextEdit*>(above); text && text->textCursor().hasSelection()) {
            // A double click's second press takes no focus: the selection still gets the keyboard.
            text->setFocus(Qt::MouseFocusReason);
            return;
        }
    }
    QWidget* focused = QApplication::focusWidget();
    if (focused && m_transcript.isAncestorOf(focused) && m_prompt.isVisible())
        m_prompt.setFocus(Qt::OtherFocusReason);
}
