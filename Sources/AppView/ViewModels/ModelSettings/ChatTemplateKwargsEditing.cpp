/*
 * Reads and edits the chat-template keyword entries held by the view model. The add menu offers
 * each built-in keyword only while the list has no entry of that kind, whereas the custom item is
 * offered regardless. An edit works on a copy of the list and writes it back only if the entry
 * really changed.
 */
#include "AppView/ViewModels/ModelSettings/ChatTemplateKwargsEditing.h"

#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"

#include <algorithm>

namespace {

bool hasKind(const ModelSettingsScreenVM& vm, ChatTemplateKwargEntryKind kind)
{
    const QList<ChatTemplateKwargEntry>& entries = vm.chatTemplateEntries();
    return std::any_of(entries.cbegin(), entries.cend(), [kind](const auto& entry) { return entry.kind == kind; });
}

}

QString ChatTemplateKwargsEditing::countText(const ModelSettingsScreenVM& vm)
{
    const qsizetype count = vm.chatTemplateEntries().size();
    if (count == 0)
        return localized("settings.advanced.chat_template.empty", "No chat-template kwargs.",
                         "Header of the keyword list when it is empty");
    return localized("settings.advanced.chat_template.count", "kwargs: ", "Header of the keyword list, before the count")
        + QString::number(count);
}

QList<ChatTemplateKwargsEditing::MenuItem> ChatTemplateKwargsEditing::menuItems(const ModelSettingsScreenVM& vm)
{
    QList<MenuItem> items;
    // For a diffusion model both built-in keywords are skipped, so the menu holds just the custom
    // item.
    const bool diffusion = vm.isDiffusionModel();
    // The keywords themselves: never translated.
    if (!diffusion && !vm.thinkingForced() && !hasKind(vm, ChatTemplateKwargEntryKind::enableThinking))
        items.append({ChatTemplateKwargEntryKind::enableThinking, QStringLiteral("enable_thinking")});
    // Forced thinking does not hide this item, unlike the one above.
    if (!diffusion && !hasKind(vm, ChatTemplateKwargEntryKind::reasoningEffort))
        items.append({ChatTemplateKwargEntryKind::reasoningEffort, QStringLiteral("reasoning_effort")});
    items.append({ChatTemplateKwargEntryKind::custom,
                  localized("settings.advanced.chat_template.add_custom", "custom…", "Menu item: a free keyword")});
    return items;
}

QString ChatTemplateKwargsEditing::typeLabel(ChatTemplateKwargEntryKind kind)
{
    switch (kind) {
    case ChatTemplateKwargEntryKind::enableThinking:
        return localized("settings.advanced.chat_template.type.enable_thinking", "ENABLE_THINKING", "Entry type");
    case ChatTemplateKwargEntryKind::reasoningEffort:
        return localized("settings.advanced.chat_template.type.reasoning_effort", "REASONING_EFFORT", "Entry type");
    case ChatTemplateKwargEntryKind::custom:
        break;
    }
    // Reached by the custom kind and by a value outside the enum, so a label is returned for any
    // input.
    return localized("settings.advanced.chat_template.type.custom", "CUSTOM", "Entry type");
}

ChatTemplateKwargEntry ChatTemplateKwargsEditing::entry(const ModelSettingsScreenVM& vm, const QUuid& id)
{
    for (const ChatTemplateKwargEntry& entry : vm.chatTemplateEntries())
        if (entry.id == id)
            return entry;
    return {};
}

void ChatTemplateKwargsEditing::edit(ModelSettingsScreenVM& vm, const QUuid& id,
                                     const std::function<void(ChatTemplateKwargEntry&)>& change)
{
    // A copy, so the callback does not touch the view model's own list and an early return leaves
    // that list as it was.
    QList<ChatTemplateKwargEntry> entries = vm.chatTemplateEntries();
    const auto found = std::find_if(entries.begin(), entries.end(), [&id](const auto& entry) { return entry.id == id; });
    if (found == entries.end())
        return;
    // Kept for the comparison below, because the callback edits in place and reports nothing back.
    const ChatTemplateKwargEntry before = *found;
    change(*found);
    if (*found == before)
        return;
    // The list goes in first, so that the dirty state is refreshed with the new entries in place.
    vm.setChatTemplateEntries(entries);
    vm.refreshProfileDirty();
}

bool ChatTemplateKwargsEditing::customEffortToggleEnabled(const ModelSettingsScreenVM& vm,
                                                          const ChatTemplateKwargEntry& entry)
{
    // A missing model, or one without the flag, counts as not accepting a custom effort.
    return entry.usesCustomReasoningEffort || (vm.model() && vm.model()->reasoningEffortCustom.value_or(false));
}
