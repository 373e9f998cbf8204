/*
 * Runs one callback for both ways of finishing with a field, Return and loss of focus, and leaves
 * the field's own handling of those events untouched.
 */
#include "AppView/Screens/Integrations/IntegrationsCommitWatcher.h"

#include "Theme/Components/TextInput.h"

#include <QFocusEvent>
#include <QLineEdit>

IntegrationsCommitWatcher::IntegrationsCommitWatcher(QObject* parent, std::function<void()> commit)
    : QObject(parent)
    , commit(std::move(commit))
{
}

void IntegrationsCommitWatcher::watch(TextInput* input, std::function<void()> commit)
{
    QLineEdit* field = input->field();
    // Parented to the line edit, so the watcher and the callback it holds last exactly as long as
    // the field.
    auto* watcher = new IntegrationsCommitWatcher(field, std::move(commit));
    field->installEventFilter(watcher);
    connect(field, &QLineEdit::returnPressed, watcher, [watcher] { watcher->commit(); });
}

bool IntegrationsCommitWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // The field's own context menu takes focus only for a moment: not a commit.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        commit();
    // The base filter returns false, so the field still receives the event.
    return QObject::eventFilter(watched, event);
}
