#pragma once

#include "AppView/Utils/ChatTemplateKwargEntry.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

class ModelSettingsScreenVM;

// What the chat-template keyword editor offers and how its edits reach the
// working profile. The editor keeps no entries of its own: it reads and
// rewrites the view model's list.
namespace ChatTemplateKwargsEditing {

struct MenuItem {
    ChatTemplateKwargEntryKind kind;
    QString title;
    bool operator==(const MenuItem&) const = default;
};

// "kwargs: N", or the empty-list line.
QString countText(const ModelSettingsScreenVM& vm);
// The items of the add menu, in order; an item that does not apply is left out.
QList<MenuItem> menuItems(const ModelSettingsScreenVM& vm);
QString typeLabel(ChatTemplateKwargEntryKind kind);
// The entry with `id`, or an empty custom entry with a new id once it is gone.
ChatTemplateKwargEntry entry(const ModelSettingsScreenVM& vm, const QUuid& id);
// Rewrites the entry with `id` in place; a change marks the working profile
// dirty, an edit of an entry no longer listed is dropped.
void edit(ModelSettingsScreenVM& vm, const QUuid& id, const std::function<void(ChatTemplateKwargEntry&)>& change);
// A custom effort can be switched on only for models that accept one, and off always.
bool customEffortToggleEnabled(const ModelSettingsScreenVM& vm, const ChatTemplateKwargEntry& entry);

}
