#pragma once

#include "AppView/Utils/ChatTemplateKwargEntry.h"

#include <QList>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <memory>

class EntryEditor;
class ModelSettingsScreenVM;
class QMenu;
class QVBoxLayout;
class ThemeText;
class VORNButton;
class VORNClient;

// The chat-template keywords of a model as one group: a header with their
// count and the add menu, then one editor per keyword in list order. Every
// change goes to the working profile, which saves it when editing pauses.
class ChatTemplateKwargsEditor : public QWidget {
    Q_OBJECT
public:
    ChatTemplateKwargsEditor(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent = nullptr);

    ThemeText* countText() const { return count; }
    VORNButton* addButton() const { return add; }
    QMenu* addMenu() const { return menu; }
    const QList<EntryEditor*>& editors() const { return entryEditors; }

private:
    // What places a row: its kind, and the trimmed key of a custom one.
    struct RowKey {
        ChatTemplateKwargEntryKind kind;
        QString key;
        bool operator==(const RowKey&) const = default;
    };

    void rebuild();
    void follow();
    void fillMenu();
    QList<QUuid> entryIDs() const;
    QList<RowKey> rowKeys() const;
    // What of the model the editors are built from: its id and reasoning-effort presets.
    QStringList modelShape() const;

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    QVBoxLayout* column;
    QWidget* group = nullptr;
    ThemeText* count = nullptr;
    VORNButton* add = nullptr;
    QMenu* menu;
    QList<EntryEditor*> entryEditors;
    QList<QUuid> shownIDs;
    QList<RowKey> shownKeys;
    QStringList shownShape;
};
