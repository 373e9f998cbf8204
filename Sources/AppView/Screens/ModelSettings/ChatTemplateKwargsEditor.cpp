/*
 * Shows the keyword entries as a header row followed by one EntryEditor per entry, and follows the
 * view model as that list changes. Construction and a changed model shape go through rebuild,
 * which makes everything anew; changed entries go through follow, which moves existing editors to
 * their new places. The lists shownIDs, shownKeys, entryEditors and entryRows run in parallel: the
 * same index means the same row in each, and matching old rows to new ones relies on that.
 */
#include "AppView/Screens/ModelSettings/ChatTemplateKwargsEditor.h"

#include "AppView/Screens/ModelSettings/EntryEditor.h"
#include "AppView/ViewModels/ModelSettings/ChatTemplateKwargsEditing.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/FocusKeeper.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

ChatTemplateKwargsEditor::ChatTemplateKwargsEditor(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client,
                                                   QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
    , menu(new QMenu(this))
{
    setObjectName(QStringLiteral("chat-template-kwargs"));
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuild();
    new FocusKeeper(this);  // rows go and come back under the keys
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, [this](ModelSettingsProperty property) {
        // A reload brings the model's record again: only a change the editors show rebuilds them.
        if (property == ModelSettingsProperty::model && modelShape() != shownShape)
            rebuild();
        else if (property == ModelSettingsProperty::chatTemplateEntries)
            follow();
    });
}

QList<QUuid> ChatTemplateKwargsEditor::entryIDs() const
{
    QList<QUuid> ids;
    for (const ChatTemplateKwargEntry& entry : vm.chatTemplateEntries())
        ids.append(entry.id);
    return ids;
}

// Kinds other than custom get an empty key, so they match by kind alone. A custom entry named "
// foo " yields "foo", so blanks around the name don't cost the row its editor.
QList<ChatTemplateKwargsEditor::RowKey> ChatTemplateKwargsEditor::rowKeys() const
{
    QList<RowKey> keys;
    for (const ChatTemplateKwargEntry& entry : vm.chatTemplateEntries())
        keys.append({entry.kind, entry.kind == ChatTemplateKwargEntryKind::custom
                                     ? SettingsNumberText::trimmedBlanks(entry.customKey) : QString()});
    return keys;
}

// The id comes first and the presets after it: model m1 with presets low and high gives [m1, low,
// high]. Without a model the first item is an empty string, so a model arriving later with a real
// id counts as a change.
QStringList ChatTemplateKwargsEditor::modelShape() const
{
    return QStringList{vm.model() ? vm.model()->id : QString()} + vm.reasoningEffortPresets();
}

void ChatTemplateKwargsEditor::follow()
{
    const QList<QUuid> ids = entryIDs();
    const QList<RowKey> keys = rowKeys();
    // placeRows must run before the shown lists are overwritten, because matchEditors compares the
    // new rows with the old lists. When the ids are unchanged, as after typing in a field, no
    // widget moves, but shownKeys still takes the new name so that the next reload can match by
    // it.
    if (ids != shownIDs)
        placeRows(ids, keys);
    shownIDs = ids;
    shownKeys = keys;
    count->setText(ChatTemplateKwargsEditing::countText(vm));
}

QList<qsizetype> ChatTemplateKwargsEditor::matchEditors(const QList<QUuid>& ids, const QList<RowKey>& keys) const
{
    // A row keeps its editor by id (an add or a remove in the same load), then
    // by kind and key: every load makes new ids, and a save may sort the keys.
    QList<qsizetype> match(ids.size(), -1);
    // An editor can be taken once. Two rows with equal keys therefore get the first and the second
    // matching editor instead of sharing one.
    QList<bool> taken(entryEditors.size(), false);
    const auto take = [&](qsizetype row, auto same) {
        for (qsizetype shown = 0; shown < entryEditors.size() && match[row] < 0; ++shown) {
            if (!taken[shown] && same(shown)) {
                taken[shown] = true;
                match[row] = shown;
            }
        }
    };
    // The id pass covers all rows before the key pass starts; otherwise a row could take, by its
    // key, an editor whose id belongs to a later row.
    for (qsizetype row = 0; row < ids.size(); ++row)
        take(row, [&](qsizetype shown) { return shownIDs[shown] == ids[row]; });
    for (qsizetype row = 0; row < ids.size(); ++row)
        take(row, [&](qsizetype shown) { return shownKeys[shown] == keys[row]; });
    return match;
}

void ChatTemplateKwargsEditor::placeRows(const QList<QUuid>& ids, const QList<RowKey>& keys)
{
    const QList<qsizetype> match = matchEditors(ids, keys);
    QList<EntryEditor*> editors;
    QList<QWidget*> rows{headerRow};
    for (qsizetype row = 0; row < ids.size(); ++row) {
        EntryEditor* editor = match[row] >= 0 ? entryEditors[match[row]] : new EntryEditor(vm, client, ids[row]);
        // An editor matched by key still holds the id of the former load; without the new one its
        // edits would aim at an entry that is no longer listed.
        editor->setEntryID(ids[row]);
        editors.append(editor);
        rows.append(match[row] >= 0 ? entryRows[match[row]] : new FreeRow(false, 10, editor));
    }
    // Replaced only after the loop, as the indexes in match refer to the old lists.
    entryEditors = editors;
    // Drops the header, which has no editor, so that the rows line up with the editors again.
    entryRows = rows.mid(1);
    group->setRows(rows);
    // Rows kept across a reorder keep their place in the focus chain unless told.
    FocusKeeper::orderTabs(this);
}

void ChatTemplateKwargsEditor::rebuild()
{
    // Called from an editor's own remove button: the old rows go once that click is over.
    if (group) {
        // Deletion waits for the event loop, so the old group is hidden at once and doesn't show
        // beside the new one.
        group->hide();
        group->deleteLater();
    }
    // These pointers belong to the group that is going away and must not be matched or focused any
    // more.
    entryEditors.clear();
    entryRows.clear();
    shownIDs = entryIDs();
    shownKeys = rowKeys();
    shownShape = modelShape();

    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    count = new ThemeText(ChatTemplateKwargsEditing::countText(vm), themeFont(12), themeColor(&VORNTheme::textSecondary));
    add = new VORNButton(localized("settings.advanced.chat_template.add_kwarg", "Add kwarg", "Menu button"),
                         {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small}, [this] {
                             fillMenu();
                             menu->popup(add->mapToGlobal(QPoint(0, add->height())));
                         });
    add->setObjectName(QStringLiteral("chat-template-add"));
    add->setSymbol(QStringLiteral("plus"));
    line->addWidget(count, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(add, 0, Qt::AlignVCenter);

    auto* list = new ListGroup;
    // The first argument is true for the row that ends the group: the header when there are no
    // entries, otherwise the row with the last id.
    headerRow = new FreeRow(shownIDs.isEmpty(), 10, header);
    list->addRow(headerRow);
    for (const QUuid& id : std::as_const(shownIDs)) {
        auto* editor = new EntryEditor(vm, client, id);
        entryEditors.append(editor);
        entryRows.append(new FreeRow(id == shownIDs.last(), 10, editor));
        list->addRow(entryRows.last());
    }
    group = list;
    column->addWidget(group);
    fillMenu();
}

void ChatTemplateKwargsEditor::fillMenu()
{
    menu->clear();
    for (const ChatTemplateKwargsEditing::MenuItem& item : ChatTemplateKwargsEditing::menuItems(vm))
        menu->addAction(item.title, this, [this, kind = item.kind] {
            // A copy, because adding replaces shownIDs. If it was [a] and the editors now hold a
            // and b, only b is new. The loop relies on the view model having announced the entry
            // before addKwarg returns; editors without a key field are passed over.
            const QList<QUuid> before = shownIDs;
            vm.addKwarg(kind);
            // A free keyword is named first: its key field takes the keys.
            for (EntryEditor* editor : std::as_const(entryEditors))
                if (!before.contains(editor->entryID()) && editor->keyInput())
                    editor->keyInput()->setFocus(Qt::OtherFocusReason);
        });
}
