/*
 * Fills the voice, prompt and tool controls from the stored talk preferences and from what the
 * view model knows of the voice model. The widgets are built once; each `changed` signal runs
 * showState(), which writes the current values into them again. Edits travel the other way,
 * through the view model's setters. Only the tool rows are thrown away and rebuilt, when the
 * capabilities differ from the ones last shown.
 */
#include "AppView/Screens/AskAISettings/AskAIVoiceAdvancedPage.h"

#include "AppView/Screens/AskAISettings/AskAIModelOptions.h"
#include "AppView/Screens/AskAISettings/AskAIPromptField.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/TalkPrefs.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"

#include <QVBoxLayout>

namespace {

// Puts the model name in after translation, so a translated text may place %@ wherever its grammar
// wants. An empty name would leave a gap in the sentence, but showState() hides the row in that
// case.
QString modelCaption(const QString& model)
{
    return localized("talkai.prompt.model.sub",
                     "Used only with %@, before the general prompt. Reset to Default puts back the model's "
                     "recommended prompt.",
                     "Explains the voice model prompt; the argument is the model name")
        .replace(QStringLiteral("%@"), model);
}

}

AskAIVoiceAdvancedPage::AskAIVoiceAdvancedPage(AppServices& services, AskAIStore& store,
                                               AskAIVoiceAdvancedVM::EndpointSource endpoint,
                                               AskAIToolRowsFactory toolRowsFactory, QWidget* parent)
    : QWidget(parent)
    , toolRows(std::move(toolRowsFactory))
    , model(new AskAIVoiceAdvancedVM(services, store, std::move(endpoint), this))
{
    const TalkPrefs& talk = store.prefs().talk;
    voicePopup = new Popup(talk.voice, QString(), askAIPopupOptions(model->voiceOptions()),
                           [this](const QVariant& value) { model->setVoice(value.toString()); }, 130);
    voice = new Row(localized("talkai.row.voice", "Voice"), std::nullopt, std::nullopt, false, voicePopup);

    // The callback looks the model up in the store at the moment of the edit. The name read here
    // would go stale once another voice model is chosen, and the text would be filed under the
    // wrong one.
    modelPrompt = new AskAIPromptField(
        model->modelPrompt(talk.model),
        {localized("talkai.prompt.model", "Model Prompt"), modelCaption(talk.model), model->modelPromptPlaceholder(),
         model->modelDefault()},
        [this](const QString& text) { model->setModelPrompt(model->store().prefs().talk.model, text); });
    modelRow = new FreeRow(false, 10, modelPrompt);

    generalPrompt = new AskAIPromptField(
        talk.systemPrompt,
        {localized("talkai.prompt.general", "General Prompt"),
         localized("talkai.prompt.general.sub", "Used with every voice model, after the model prompt."),
         localized("talkai.prompt.placeholder", "Optional. For example: Keep answers short and friendly."),
         TalkPrefs::defaultSystemPrompt()},
        [this](const QString& text) { model->setSystemPrompt(text); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ListGroup({voice, modelRow, new FreeRow(true, 10, generalPrompt)}));

    // Holds the place between the prompts and the hint, so showTools() can add a group later
    // without working out an index.
    toolsSlot = new QVBoxLayout;
    toolsSlot->setContentsMargins(0, 14, 0, 0);
    toolsSlot->setSpacing(0);
    column->addLayout(toolsSlot);

    noTools = new HintLine(localized("talkai.tools.unsupported", "This voice model can't call tools."),
                           QStringLiteral("info.circle"));
    // The margins belong to a wrapper, and showTools() hides that wrapper, not the hint alone, so
    // its 8-pixel top gap goes too.
    auto* hintInset = new QWidget;
    auto* hintLayout = new QVBoxLayout(hintInset);
    hintLayout->setContentsMargins(28, 8, 28, 0);
    hintLayout->addWidget(noTools);
    column->addWidget(hintInset);
    column->addStretch(1);

    connect(model, &AskAIVoiceAdvancedVM::changed, this, &AskAIVoiceAdvancedPage::showState);
    showState();
    model->start();
}

void AskAIVoiceAdvancedPage::showState()
{
    const TalkPrefs& talk = model->store().prefs().talk;
    voice->setVisible(!model->voices().isEmpty());
    voicePopup->setOptions(askAIPopupOptions(model->voiceOptions()), talk.voice);

    modelRow->setVisible(!talk.model.isEmpty());
    modelPrompt->setCaption(modelCaption(talk.model));
    modelPrompt->setPlaceholder(model->modelPromptPlaceholder());
    modelPrompt->setDefaultText(model->modelDefault());
    modelPrompt->setText(model->modelPrompt(talk.model));
    generalPrompt->setText(talk.systemPrompt);
    showTools();
}

void AskAIVoiceAdvancedPage::showTools()
{
    const std::optional<RealtimeVoiceCapabilities>& capabilities = model->capabilities();
    noTools->parentWidget()->setVisible(capabilities && !capabilities->tools);
    // A change that leaves the capabilities as they were keeps the group already on the page.
    if (shownCapabilities == capabilities)
        return;
    shownCapabilities = capabilities;
    // deleteLater() waits for the event loop, so the old group is hidden first or it could show
    // beside the new one. The wait also keeps it alive if this call began in one of its own
    // switches.
    if (tools) {
        tools->hide();
        tools->deleteLater();
        tools = nullptr;
    }
    if (!capabilities || !capabilities->tools || !toolRows)
        return;
    AskAIVoiceAdvancedVM* vm = model;
    QWidget* rows = toolRows([vm] { return vm->store().prefs().talk.tools; },
                             [vm](const AskAIToolPrefs& value) { vm->setTools(value); }, capabilities->inputImage, true);
    tools = new ListGroup({rows});
    toolsSlot->addWidget(tools);
}
