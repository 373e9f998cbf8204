#pragma once

#include "AppView/Utils/ChatTemplateKwargEntry.h"

#include <QList>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <memory>

class EntryEditor;
class ListGroup;
class ModelSettingsScreenVM;
class QMenu;
class QVBoxLayout;
class ThemeText;
class VORNButton;
class VORNClient;

// The chat-template keywords of a model as one group: a header with their
// count and the add menu, then one editor per keyword in list order. Every
// change goes to the working profile, which saves it when editing pauses. A
// reload that reorders or adds rows keeps each row's editor (matched by its
// key), so the one being typed in keeps the focus and its caret.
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
    // For each row of the list, the index of the shown editor it keeps, or -1 for a new one.
    QList<qsizetype> matchEditors(const QList<QUuid>& ids, const QList<RowKey>& keys) const;
    void placeRows(const QList<QUuid>& ids, const QList<RowKey>& keys);
    void fillMenu();
    QList<QUuid> entryIDs() const;
    QList<RowKey> rowKeys() const;
    // What of the model the editors are built from: its id and reasoning-effort presets.
    QStringList modelShape() const;

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    QVBoxLayout* column;
    ListGroup* group = nullptr;
    QWidget* headerRow = nullptr;
    ThemeText* count = nullptr;
    VORNButton* add = nullptr;
    QMenu* menu;
    QList<EntryEditor*> entryEditors;
    QList<QWidget*> entryRows;  // the row of each editor, in the same order
    QList<QUuid> shownIDs;
    QList<RowKey> shownKeys;
    QStringList shownShape;
};
