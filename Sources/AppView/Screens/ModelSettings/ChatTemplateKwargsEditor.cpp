#include "AppView/Screens/ModelSettings/ChatTemplateKwargsEditor.h"

#include "AppView/Screens/ModelSettings/EntryEditor.h"
#include "AppView/ViewModels/ModelSettings/ChatTemplateKwargsEditing.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/VORNButton.h"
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

QList<ChatTemplateKwargsEditor::RowKey> ChatTemplateKwargsEditor::rowKeys() const
{
    QList<RowKey> keys;
    for (const ChatTemplateKwargEntry& entry : vm.chatTemplateEntries())
        keys.append({entry.kind, entry.kind == ChatTemplateKwargEntryKind::custom
                                     ? SettingsNumberText::trimmedBlanks(entry.customKey) : QString()});
    return keys;
}

QStringList ChatTemplateKwargsEditor::modelShape() const
{
    return QStringList{vm.model() ? vm.model()->id : QString()} + vm.reasoningEffortPresets();
}

void ChatTemplateKwargsEditor::follow()
{
    const QList<QUuid> ids = entryIDs();
    const QList<RowKey> keys = rowKeys();
    // Every load makes new ids: rows that still hold the same keys in the same
    // places keep their editors (and the focus of the one being typed in).
    if (ids != shownIDs && keys != shownKeys) {
        rebuild();
        return;
    }
    for (qsizetype i = 0; i < entryEditors.size(); ++i)
        entryEditors[i]->setEntryID(ids[i]);
    shownIDs = ids;
    shownKeys = keys;
    count->setText(ChatTemplateKwargsEditing::countText(vm));
}

void ChatTemplateKwargsEditor::rebuild()
{
    // Called from an editor's own remove button: the old rows go once that click is over.
    if (group) {
        group->hide();
        group->deleteLater();
    }
    entryEditors.clear();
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
    list->addRow(new FreeRow(false, 10, header));
    for (const QUuid& id : std::as_const(shownIDs)) {
        auto* editor = new EntryEditor(vm, client, id);
        entryEditors.append(editor);
        list->addRow(new FreeRow(id == shownIDs.last(), 10, editor));
    }
    group = list;
    column->addWidget(group);
    fillMenu();
}

void ChatTemplateKwargsEditor::fillMenu()
{
    menu->clear();
    for (const ChatTemplateKwargsEditing::MenuItem& item : ChatTemplateKwargsEditing::menuItems(vm))
        menu->addAction(item.title, this, [this, kind = item.kind] { vm.addKwarg(kind); });
}
