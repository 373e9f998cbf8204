/*
 * Runs a save callback when editing of a text input ends: on Return through the line edit's
 * signal, on loss of focus through an event filter. Return followed by leaving the field runs it
 * twice.
 */
#include "AppView/Screens/IntegrationsCommitWatcher.h"

#include "Theme/Components/TextInput.h"

#include <QEvent>
#include <QLineEdit>

IntegrationsCommitWatcher::IntegrationsCommitWatcher(QObject* parent, std::function<void()> commit)
    : QObject(parent)
    , commit(std::move(commit))
{
}

void IntegrationsCommitWatcher::watch(TextInput* input, std::function<void()> commit)
{
    QLineEdit* field = input->field();
    // The field is the parent, so watcher and callback live exactly as long as it does.
    auto* watcher = new IntegrationsCommitWatcher(field, std::move(commit));
    field->installEventFilter(watcher);
    connect(field, &QLineEdit::returnPressed, watcher, [watcher] { watcher->commit(); });
}

bool IntegrationsCommitWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        commit();
    return QObject::eventFilter(watched, event);
}
