#pragma once

#include "AppView/Screens/AskAISettings/AskAIModelOptions.h"
#include "AppView/Screens/AskAISettings/AskAIToolRowsFactory.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AskAIPresetEditor;
class AskAIPresetsVM;
class AskAIStore;
class ListGroup;
class QVBoxLayout;
class VORNButton;

// The Presets page of the Ask AI settings: the header with New, then the
// stored presets in their order, one of them (or a new one, at the top) open
// in the inline editor, and a confirmation before a preset is deleted.
//
// Takes the store, the screen's model-picker rule and tool rows; the screen
// passes its chat models and vision models in with setModels(). `confirm`
// asks the delete question (a window-modal box by default; tests answer it).
class AskAIPresetsPage : public QWidget {
    Q_OBJECT
public:
    using Confirm = std::function<void(const QString& title, std::function<void(bool confirmed)> answer)>;

    AskAIPresetsPage(AskAIStore& store, AskAIModelOptions modelOptions, AskAIToolRowsFactory toolRows,
                     QWidget* parent = nullptr);

    AskAIPresetsVM& vm() const { return *model; }
    void setModels(const std::optional<QStringList>& models, const std::optional<QSet<QString>>& visionModels);
    void setConfirm(Confirm confirm) { this->confirm = std::move(confirm); }

    VORNButton* newButton() const { return addButton; }
    ListGroup* list() const { return group; }
    AskAIPresetEditor* editor() const { return openEditor; }

private:
    // What the list shows, apart from the working copy inside an open editor.
    struct Layout {
        QList<QPair<QUuid, QByteArray>> rows;  // each stored preset as shown
        std::optional<QUuid> editing;
        bool operator==(const Layout&) const = default;
    };
    Layout layout() const;
    void showState();
    void rebuild();
    void askDelete();
    QWidget* makeEditor(bool isLast);

    AskAIPresetsVM* model;
    AskAIModelOptions modelOptions;
    AskAIToolRowsFactory toolRows;
    std::optional<QStringList> models;
    std::optional<QSet<QString>> visionModels;
    Confirm confirm;
    VORNButton* addButton;
    QVBoxLayout* slot;
    ListGroup* group = nullptr;
    AskAIPresetEditor* openEditor = nullptr;
    std::optional<Layout> shown;
    bool asking = false;
};
