/*
 * Edits one preset through controls that hold no truth of their own: the draft in AskAIPresetsVM
 * does. A change in a control copies the draft, alters one field and hands the copy back with
 * setDraft(), while showState() carries the draft and the save error the other way. Save and
 * Cancel merely call the view model; the page that owns the editor replaces it when the editing
 * state changes. The tool rows are a separate part, made by a factory and swapped by showTools()
 * when the chosen model's ability to read images changes.
 */
#include "AppView/Screens/AskAISettings/AskAIPresetEditor.h"

#include "AppView/Screens/AskAISettings/AskAIPromptField.h"
#include "AppView/ViewModels/AskAISettings/AskAIPresetsVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ReadableColor.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The view model is held by reference and must outlive the editor. Its draft must already be the
// preset to edit, because the controls are created from it.
AskAIPresetEditor::AskAIPresetEditor(AskAIPresetsVM& presets, std::optional<QStringList> modelList,
                                     std::optional<QSet<QString>> vision, bool isLast, AskAIModelOptions options,
                                     AskAIToolRowsFactory toolRows, QWidget* parent)
    : QWidget(parent)
    , vm(presets)
    , models(std::move(modelList))
    , visionModels(std::move(vision))
    , modelOptions(std::move(options))
    , toolRowsFactory(std::move(toolRows))
{
    const AskAIPreset& draft = vm.draft();
    // The whole draft is written back with one field altered, so edits made in other controls
    // survive: typing a command keeps a model picked a moment ago. The copy is taken at the time
    // of the change, not when the control was made. The callbacks hold this helper by value, since
    // it is a local of the constructor.
    const auto change = [this](auto edit) {
        AskAIPreset copy = vm.draft();
        edit(copy);
        vm.setDraft(copy);
    };

    auto* commandBox = new QWidget;
    auto* commandLine = new QHBoxLayout(commandBox);
    commandLine->setContentsMargins(0, 0, 0, 0);
    commandLine->setSpacing(4);
    // The slash sits right before the field, both at the row's trailing end.
    auto* slash = new ThemeText(QStringLiteral("/"), themeFont(13, QFont::Medium, true),
                                themeColor(&VORNTheme::textSecondary));
    slash->setLines(ThemeText::Lines::single);
    // A fixed horizontal policy keeps the box at its hinted width; if it stretched, the slash
    // could drift away from the field.
    commandBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    commandLine->addWidget(slash, 0, Qt::AlignVCenter);
    TextInput::Options commandOptions;
    commandOptions.placeholder = localized("askai.preset.command.placeholder", "translate");
    commandOptions.mono = true;
    commandOptions.width = 220;
    // The inner lambda may capture by reference because change() runs it before returning.
    command = new TextInput(draft.command, commandOptions, [change](const QString& text) {
        change([&](AskAIPreset& p) { p.command = text; });
    });
    commandLine->addWidget(command);

    // The draft's model is passed as the current choice, and without a rule it is the sole option
    // offered.
    modelPopup = new Popup(draft.model, QString(),
                           askAIPopupOptions(askAIModelOptions(modelOptions, models, draft.model)),
                           [change](const QVariant& value) {
                               change([&](AskAIPreset& p) { p.model = value.toString(); });
                           },
                           320);
    thinking = new RowSwitch(draft.allowThinking, [change](bool on) {
        change([&](AskAIPreset& p) { p.allowThinking = on; });
    });
    autoCopy = new RowSwitch(draft.autoCopy, [change](bool on) { change([&](AskAIPreset& p) { p.autoCopy = on; }); });

    prompt = new AskAIPromptField(
        draft.systemPrompt,
        {localized("askai.row.system_prompt", "System Prompt"),
         localized("askai.prompt.preset.sub",
                   "Used instead of the default system prompt while this preset runs, so add the date or other "
                   "placeholders here if the preset needs them."),
         localized("askai.prompt.preset_placeholder",
                   "For example: Translate the text into English in a concise, professional Slack tone. Output only "
                   "the translation."),
         std::nullopt},
        [change](const QString& text) { change([&](AskAIPreset& p) { p.systemPrompt = text; }); });

    auto* actions = new QWidget;
    auto* actionLine = new QHBoxLayout(actions);
    actionLine->setContentsMargins(0, 0, 0, 0);
    actionLine->setSpacing(6);
    // Starts empty; showState() sets the message and hides the label when there is none.
    error = new ThemeText(QString(), themeFont(12), readableColor(&VORNTheme::redDot));
    actionLine->addWidget(error, 0, Qt::AlignVCenter);
    actionLine->addStretch(1);
    cancel = new VORNButton(localized("common.cancel", "Cancel"),
                            {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small}, [this] { vm.cancel(); });
    save = new VORNButton(localized("common.save", "Save"),
                          {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::small}, [this] { vm.save(); });
    actionLine->addWidget(cancel, 0, Qt::AlignVCenter);
    actionLine->addWidget(save, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Row(localized("askai.preset.command", "Command"),
                              localized("askai.preset.command.sub", "Letters in any language, digits, - and _. No spaces."),
                              std::nullopt, false, commandBox));
    column->addWidget(new Row(localized("askai.row.model", "Model"), std::nullopt, std::nullopt, false, modelPopup));
    column->addWidget(new Row(localized("askai.row.thinking", "Thinking"),
                              localized("askai.row.thinking.sub",
                                        "Off asks reasoning models to answer without a thinking pass."),
                              std::nullopt, false, thinking));
    column->addWidget(new Row(localized("askai.row.auto_copy", "Auto Copy"),
                              localized("askai.row.auto_copy.sub", "Copy the answer to the clipboard when it finishes."),
                              std::nullopt, false, autoCopy));
    // An empty layout reserves the place between Auto Copy and the prompt, so tool rows made later
    // still land there and not at the end of the form.
    toolsSlot = new QVBoxLayout;
    toolsSlot->setContentsMargins(0, 0, 0, 0);
    toolsSlot->setSpacing(0);
    column->addLayout(toolsSlot);
    column->addWidget(new FreeRow(false, 10, prompt));
    // The form spans several rows of the list, so the caller's isLast belongs to this bottom one
    // alone.
    column->addWidget(new FreeRow(isLast, 10, actions));
    // Must come after toolsSlot exists, because this call also makes the first set of tool rows.
    showState();
}

void AskAIPresetEditor::showState()
{
    const AskAIPreset& draft = vm.draft();
    command->setText(draft.command);
    // The options are worked out again for the draft's current model, so the picker follows a
    // model changed from outside it.
    modelPopup->setOptions(askAIPopupOptions(askAIModelOptions(modelOptions, models, draft.model)), draft.model);
    thinking->setOn(draft.allowThinking);
    autoCopy->setOn(draft.autoCopy);
    prompt->setText(draft.systemPrompt);
    error->setText(vm.editError().value_or(QString()));
    error->setVisible(vm.editError().has_value());
    showTools();
}

void AskAIPresetEditor::showTools()
{
    const bool readsImages = AskAIPresetsVM::modelReadsImages(visionModels, vm.draft().model);
    // toolsReadImages starts without a value, which equals neither true nor false, so the first
    // call gets past this test and builds the rows. After that, moving between two models that
    // both read images keeps the existing rows. Without a factory nothing is built and toolRows()
    // stays null.
    if (toolsReadImages == readsImages || !toolRowsFactory)
        return;
    toolsReadImages = readsImages;
    if (tools) {
        // Hidden at once so the old and new rows don't show together; deletion waits for the event
        // loop, as one of the old rows may still be handling an event.
        tools->hide();
        tools->deleteLater();
    }
    // The callbacks capture the view model rather than the editor. The getter reads the draft when
    // called, so it gives the tools of that moment, not those from when the rows were made.
    AskAIPresetsVM* presets = &vm;
    tools = toolRowsFactory([presets] { return presets->draft().tools; },
                            [presets](const AskAIToolPrefs& value) {
                                // Only the tools are replaced in the copy; the command, model and
                                // prompt stay as drafted.
                                AskAIPreset copy = presets->draft();
                                copy.tools = value;
                                presets->setDraft(copy);
                            },
                            readsImages, false);
    toolsSlot->addWidget(tools);
}
