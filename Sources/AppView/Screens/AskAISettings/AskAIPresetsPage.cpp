/*
 * Keeps the list of presets in step with AskAIPresetsVM. The view model's changed signal leads to
 * showState(), which compares a snapshot from layout() with the last one shown: a difference
 * rebuilds the group of rows, while an equal snapshot just refreshes the open editor. Row buttons
 * call the view model and do not touch the list themselves. A delete request passes through
 * askDelete(), whose answer goes back to the view model.
 */
#include "AppView/Screens/AskAISettings/AskAIPresetsPage.h"

#include "AppView/Screens/AskAISettings/AskAIPresetEditor.h"
#include "AppView/Screens/AskAISettings/AskAIPresetRow.h"
#include "AppView/ViewModels/AskAISettings/AskAIPresetsVM.h"
#include "AskAI/AskAIStore.h"
#include "Shared/Localized.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QJsonDocument>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The question asked before a preset goes: Escape or Cancel keeps the preset.
void askInBox(QWidget* over, const QString& title, std::function<void(bool)> answer)
{
    const DestructiveConfirmation question {title, std::nullopt,
                                            localized("askai.presets.delete.confirm", "Delete"), {}};
    question.open(over, std::move(answer));
}

QWidget* emptyRow()
{
    auto* text = new ThemeText(localized("askai.presets.empty", "No presets yet."), themeFont(12),
                               themeColor(&VORNTheme::textTertiary));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 14, 0, 14);
    column->addWidget(text, 0, Qt::AlignHCenter);
    return new FreeRow(true, 10, content);
}

}

AskAIPresetsPage::AskAIPresetsPage(AskAIStore& store, AskAIModelOptions options, AskAIToolRowsFactory rows,
                                   QWidget* parent)
    : QWidget(parent)
    , model(new AskAIPresetsVM(store, this))
    , modelOptions(std::move(options))
    , toolRows(std::move(rows))
    , confirm([this](const QString& title, std::function<void(bool)> answer) {
        askInBox(this, title, std::move(answer));
    })
{
    addButton = new VORNButton(localized("askai.presets.new", "New"),
                               {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                               [this] { model->startNew(); });
    addButton->setSymbol(QStringLiteral("plus"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(localized("askai.section.presets", "Presets"),
                                        localized("askai.section.presets.sub",
                                                  "Type /command in the Ask AI bar to use a preset's model and "
                                                  "system prompt."),
                                        addButton));
    slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(slot);
    column->addStretch(1);

    // Connected before the first showState(), which finds no earlier snapshot and so builds the
    // list.
    connect(model, &AskAIPresetsVM::changed, this, &AskAIPresetsPage::showState);
    showState();
}

void AskAIPresetsPage::setModels(const std::optional<QStringList>& newModels,
                                 const std::optional<QSet<QString>>& newVisionModels)
{
    // Equal lists return early, since going on would replace an open editor and take the focus
    // from its fields.
    if (newModels == models && newVisionModels == visionModels)
        return;
    models = newModels;
    visionModels = newVisionModels;
    // The snapshot does not include the model lists, so without this reset the comparison in
    // showState() would miss the change.
    shown.reset();  // an open editor takes the new lists
    showState();
}

AskAIPresetsPage::Layout AskAIPresetsPage::layout() const
{
    Layout result;
    // The compact JSON makes an edit to a stored preset show up as a difference even when its id
    // is the same. The draft is left out, so typing in the editor does not count as a new layout
    // and the field keeps its cursor.
    for (const AskAIPreset& preset : model->presets())
        result.rows.append({preset.id, QJsonDocument(preset.toJson()).toJson(QJsonDocument::Compact)});
    result.editing = model->editingID();
    return result;
}

void AskAIPresetsPage::showState()
{
    addButton->setEnabled(model->isIdle());
    const Layout now = layout();
    if (shown != now) {
        shown = now;
        rebuild();
    } else if (openEditor) {
        openEditor->showState();
    }
    // The flag stops a change that arrives while the question is open from opening a second one.
    if (model->pendingDelete() && !asking)
        askDelete();
}

QWidget* AskAIPresetsPage::makeEditor(bool isLast)
{
    openEditor = new AskAIPresetEditor(*model, models, visionModels, isLast, modelOptions, toolRows);
    return openEditor;
}

void AskAIPresetsPage::rebuild()
{
    if (group) {
        // A button of the old list may be the caller: it leaves now and goes later.
        group->hide();
        group->deleteLater();
    }
    // The old editor goes with the old group; clearing the pointer keeps showState() from reaching
    // it when the new list has no editor.
    openEditor = nullptr;
    group = new ListGroup;
    const QList<AskAIPreset>& presets = model->presets();
    const bool locked = !model->isIdle();
    // A new preset's form goes on top, ahead of the stored rows. With two presets stored, the list
    // is the editor, then two locked rows, the second marked as last; with none, the editor itself
    // is last. The empty message appears just when nothing is stored and nothing is being created.
    if (model->isCreating())
        group->addRow(makeEditor(presets.isEmpty()));
    else if (presets.isEmpty())
        group->addRow(emptyRow());
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const AskAIPreset& preset = presets[i];
        const bool isLast = i + 1 == presets.size();
        // The form takes the place of the edited preset's row, so the order of the list stays the
        // same.
        if (model->editingID() == preset.id) {
            group->addRow(makeEditor(isLast));
            continue;
        }
        // The callbacks keep a copy of the id, as the reference into the preset list may no longer
        // be valid by the time a button is clicked.
        const QUuid id = preset.id;
        group->addRow(new AskAIPresetRow(preset, isLast, locked, [this, id] { model->edit(id); },
                                         [this, id] { model->requestDelete(id); }));
    }
    slot->addWidget(group);
}

void AskAIPresetsPage::askDelete()
{
    // Set before the question is asked, so it already holds if the answer comes back at once.
    asking = true;
    // The page may be destroyed while the question is open; the guarded pointer is then null and
    // the answer is dropped.
    QPointer<AskAIPresetsPage> self = this;
    confirm(model->deleteTitle(), [self](bool confirmed) {
        if (!self)
            return;
        // Cleared before the view model is told, because its change may lead straight back to
        // showState() with another request to ask about. A refusal is passed on as well: a request
        // left pending would raise the question again at the next change.
        self->asking = false;
        if (confirmed)
            self->model->confirmDelete();
        else
            self->model->dismissDelete();
    });
}
