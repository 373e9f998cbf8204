/*
 * Builds the advanced settings page: a main group, then chat template, LoRA and audio blocks that
 * can be hidden as a whole. The constructor creates every control once and registers its row with
 * the row set, while the row table decides from the view model which rows show and which is last.
 * Edits leave through bindings or setters of the view model; its change signal then brings every
 * control up to date through refresh. Controls are found again through two maps, keyed by row id
 * or by property number, so a control must be registered under the key that refresh looks up.
 */
#include "AppView/Screens/ModelSettings/AdvancedPage.h"

#include "AppView/Screens/Common/GPUPowerGuideButton.h"
#include "AppView/Screens/ModelSettings/ChatTemplateKwargsEditor.h"
#include "AppView/Screens/ModelSettings/ExternalEngineRow.h"
#include "AppView/Screens/ModelSettings/GrammarEditor.h"
#include "AppView/ViewModels/Common/GPUPowerGuideTable.h"
#include "AppView/ViewModels/ModelSettings/AdvancedPageRows.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/TextInput.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using Field = ModelSettingsScreenVM::Field;
using Property = ModelSettingsProperty;
namespace Rows = AdvancedPageRows;

constexpr int fieldWidth = 130;

// The id has to be in the list, because the result of find is dereferenced directly. The returned
// reference points into the list and is valid just as long as the list is.
const SettingsRowState& stateOf(const QList<SettingsRowState>& states, const char* id)
{
    return *SettingsRowState::find(states, QLatin1String(id));
}

// Puts a section's header and body into one host widget, so that a single setVisible call hides or
// shows both.
QWidget* block(QWidget* header, QWidget* body)
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(body);
    return host;
}

}

AdvancedPage::AdvancedPage(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
    , rowSet(vm)
{
    setObjectName(QStringLiteral("model-settings-advanced"));
    // These states serve to create the rows; refresh asks for them anew at the end of the
    // constructor and after each change.
    const QList<SettingsRowState> main = Rows::mainRows(vm);

    auto* group = new ListGroup;
    // The external engine row opens this group; it keeps its own switch and picker.
    engineRow = new ExternalEngineRow(vm, this->client,
                                      vm.model() ? vm.model()->externalEngines.value_or(QList<ExternalEngineOption>{})
                                                 : QList<ExternalEngineOption>{});
    group->addRow(engineRow);
    // Passing a field makes the binding save that setting with the client; the switches below that
    // pass nullopt are bound to the profile instead.
    RowSwitch* trust = boundSwitch(Property::trustRemoteCode, Field::trustRemoteCode);
    trust->setTint(themeColor(&VORNTheme::redDot));
    group->addRow(rowSet.addRow(stateOf(main, Rows::trustRemoteCode), trust));
    group->addRow(rowSet.addRow(stateOf(main, Rows::activationFp16),
                                boundSwitch(Property::activationFp16Enabled, Field::activationFp16Enabled)));

    RowSwitch* budget = boundSwitch(Property::thinkingBudgetEnabled, std::nullopt);
    TextInput* budgetTokens = profileInput(Property::thinkingBudgetTokens, QString(), QStringLiteral("tk"));
    // profileInput has already stored this input under its property number, which refresh uses.
    // The second entry under the row id is the one that rowInput finds.
    inputs.insert(QLatin1String(Rows::thinkingBudget), budgetTokens);
    // The switch is passed as the row's control next to the host that holds it, so that rowSwitch
    // can return it; a cast of the host to RowSwitch would give null.
    group->addRow(rowSet.addRow(stateOf(main, Rows::thinkingBudget), fieldAndSwitch(budgetTokens, nullptr, budget),
                                budget));

    // Set up by hand and not through profileInput because it needs a numeric range, 2 to 1000
    // watts in steps of 1. It is stored under its row id alone, so refresh updates it apart from
    // the other inputs.
    TextInput::Options watts;
    watts.placeholder = QStringLiteral("2-1000");
    watts.mono = true;
    watts.isNumeric = true;
    watts.range = StepperNumber::Range{2, 1000};
    watts.step = 1;
    watts.suffix = QStringLiteral("W");
    watts.width = fieldWidth;
    watts.field = ModelSettingsScreenVM::fieldKey(Property::gpuPowerLimitWatts);
    const ModelSettingsBinding wattsBinding = vm.bindProfile(Property::gpuPowerLimitWatts);
    auto* wattsInput = new TextInput(vm.gpuPowerLimitWatts(), watts,
                                     [set = wattsBinding.set](const QString& text) { set(text); });
    inputs.insert(QLatin1String(Rows::gpuPowerLimit), wattsInput);
    RowSwitch* power = boundSwitch(Property::limitGpuPower, std::nullopt);
    // The power guide's button stands between the field and the switch.
    auto* guide = new GPUPowerGuideButton([this] { return GPUPowerGuideTable::unsupportedNote(this->vm.model()); });
    group->addRow(rowSet.addRow(stateOf(main, Rows::gpuPowerLimit), fieldAndSwitch(wattsInput, guide, power), power));

    RowSwitch* tools = boundSwitch(Property::limitToolResults, std::nullopt);
    TextInput* toolTokens = profileInput(Property::toolResultLimitTokens, QStringLiteral("4096"), QStringLiteral("tk"));
    inputs.insert(QLatin1String(Rows::toolResultLimit), toolTokens);
    group->addRow(rowSet.addRow(stateOf(main, Rows::toolResultLimit), fieldAndSwitch(toolTokens, nullptr, tools),
                                tools));

    // Turning this on or off goes through the row table's function and not through a plain
    // binding, so boundSwitch does not fit, and the switch is stored under its row id.
    auto* grammarSwitch = new RowSwitch(vm.guidedGrammarEnabled(),
                                        [this](bool on) { Rows::setGuidedGrammarEnabled(this->vm, on); });
    switches.insert(QLatin1String(Rows::guidedGrammar), grammarSwitch);
    group->addRow(rowSet.addRow(stateOf(main, Rows::guidedGrammar), grammarSwitch));
    const ModelSettingsBinding grammarText = vm.bindProfile(Property::guidedGrammar);
    grammar = new GrammarEditor(vm.guidedGrammar(), [set = grammarText.set](const QString& text) { set(text); });
    // The editor needs a free row, which the row set does not create here; registering it with add
    // still lets apply control it together with the other rows.
    auto* grammarRow = new FreeRow(stateOf(main, Rows::grammarEditor).isLast, 10, grammar);
    rowSet.add(QLatin1String(Rows::grammarEditor), grammarRow, grammar);
    group->addRow(grammarRow);

    TextInput* parser = profileInput(Property::reasoningParser, QStringLiteral("auto"), std::nullopt);
    inputs.insert(QLatin1String(Rows::reasoningParser), parser);
    group->addRow(rowSet.addRow(stateOf(main, Rows::reasoningParser), parser));

    kwargs = new ChatTemplateKwargsEditor(vm, this->client);
    chatTemplateBlock = block(
        new SectionHeader(localized("settings.advanced.chat_template.section", "Chat Template Kwargs", "Section title"),
                          localized("settings.advanced.chat_template.subtitle",
                                    "Forwarded to the model's chat template. Toggle Force to override per-request "
                                    "values.",
                                    "Section explanation")),
        kwargs);

    auto* loraGroup = new ListGroup;
    // The slot starts empty. refreshLoRAOptions puts the popup into it and can replace the popup
    // later without touching the row.
    auto* loraSlot = new QWidget;
    loraHost = new QHBoxLayout(loraSlot);
    loraHost->setContentsMargins(0, 0, 0, 0);
    // The temporary list lives until the end of this full expression, so the reference from
    // stateOf is valid during addRow. Binding that reference to a variable first would leave it
    // dangling.
    Row* loraRow = rowSet.addRow(stateOf(Rows::loraRows(vm), Rows::loraAdapter), loraSlot);
    loraGroup->addRow(loraRow);
    loraBlock = block(new SectionHeader(localized("settings.advanced.lora_adapter.section", "LoRA Adapter", "Section title"),
                                        localized("settings.advanced.lora_adapter.subtitle",
                                                  "Apply a LoRA adapter from the model folders on top of these weights.",
                                                  "Section explanation")),
                      loraGroup);

    const QList<SettingsRowState> audio = Rows::audioRows(vm);
    auto* audioGroup = new ListGroup;
    audioGroup->addRow(rowSet.addRow(stateOf(audio, Rows::audioInput),
                                     boundSwitch(Property::embeddingAudioEnabled, Field::embeddingAudioEnabled)));
    TextInput::Options seconds;
    seconds.placeholder = QStringLiteral("30");
    seconds.mono = true;
    seconds.suffix = QStringLiteral("s");
    seconds.width = fieldWidth;
    seconds.field = ModelSettingsScreenVM::fieldKey(Property::embeddingAudioMaxSeconds);
    // Saved on Return and when the field is left with a changed text.
    seconds.onFocusLost = [this] { this->vm.commitText(Field::embeddingAudioMaxSeconds, this->client); };
    // Typing updates just the view model. The save calls take no text, only the field, so the view
    // model must already hold the current text when one of them runs.
    auto* maxSeconds = new TextInput(vm.embeddingAudioMaxSeconds(), seconds,
                                     [this](const QString& text) { this->vm.setEmbeddingAudioMaxSeconds(text); });
    connect(maxSeconds->field(), &QLineEdit::returnPressed, maxSeconds,
            [this] { this->vm.save(Field::embeddingAudioMaxSeconds, this->client); });
    inputs.insert(QLatin1String(Rows::maxAudioLength), maxSeconds);
    audioGroup->addRow(rowSet.addRow(stateOf(audio, Rows::maxAudioLength), maxSeconds));
    audioBlock = block(new SectionHeader(localized("settings.advanced.embedding_audio.section", "Audio", "Section title")),
                       audioGroup);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(0);
    column->addWidget(group);
    column->addWidget(chatTemplateBlock);
    column->addWidget(loraBlock);
    column->addWidget(audioBlock);

    // The signal's argument is dropped, so any change refreshes the whole page. The first refresh
    // has to stay at the end, since it uses the blocks, map entries and editors created above.
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, &AdvancedPage::refresh);
    refresh();
}

RowSwitch* AdvancedPage::rowSwitch(const QString& id) const
{
    return qobject_cast<RowSwitch*>(rowSet.control(id));
}

// Gives null for an id that has no input. The ids are the row ids under which the constructor
// stored the inputs.
TextInput* AdvancedPage::rowInput(const QString& id) const
{
    return inputs.value(id);
}

// Asks isHidden and not isVisible, because a widget counts as visible only once its ancestors are
// shown too. This way the answer is right even before the page is on screen.
bool AdvancedPage::showsChatTemplateSection() const
{
    return !chatTemplateBlock->isHidden();
}

bool AdvancedPage::showsLoRASection() const
{
    return !loraBlock->isHidden();
}

bool AdvancedPage::showsAudioSection() const
{
    return !audioBlock->isHidden();
}

// With a field, the setter also saves that field; without one it writes to the profile. The
// property has to hold a bool, or std::get throws. The lambda copies the field out of the
// optional, since the parameter is gone by the time the switch is used.
RowSwitch* AdvancedPage::boundSwitch(ModelSettingsProperty property, std::optional<ModelSettingsScreenVM::Field> field)
{
    const ModelSettingsBinding binding =
        field ? vm.bind(property, [this, field = *field] { vm.save(field, client); }) : vm.bindProfile(property);
    auto* toggle = new RowSwitch(std::get<bool>(binding.get()), [set = binding.set](bool on) { set(on); });
    switches.insert(QString::number(int(property)), toggle);
    return toggle;
}

// Makes a text input bound to the profile and stores it under its property number. The property
// has to hold a string, or std::get throws; a suffix of nullopt means none.
TextInput* AdvancedPage::profileInput(ModelSettingsProperty property, const QString& placeholder,
                                      std::optional<QString> suffix)
{
    TextInput::Options options;
    options.placeholder = placeholder;
    options.mono = true;
    options.suffix = std::move(suffix);
    options.width = fieldWidth;
    options.field = ModelSettingsScreenVM::fieldKey(property);
    const ModelSettingsBinding binding = vm.bindProfile(property);
    auto* input = new TextInput(std::get<QString>(binding.get()), options,
                                [set = binding.set](const QString& text) { set(text); });
    inputs.insert(QString::number(int(property)), input);
    return input;
}

// Lines up the field, an optional widget and the switch in that order. A null middle is left out,
// and the layout makes the host the parent of all of them.
QWidget* AdvancedPage::fieldAndSwitch(TextInput* input, QWidget* middle, RowSwitch* toggle)
{
    auto* host = new QWidget;
    auto* line = new QHBoxLayout(host);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(input, 0, Qt::AlignVCenter);
    if (middle)
        line->addWidget(middle, 0, Qt::AlignVCenter);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return host;
}

void AdvancedPage::refresh()
{
    const QList<SettingsRowState> main = Rows::mainRows(vm);
    // The engine row is not part of the row set, so its visibility and its place as last row are
    // applied by hand.
    engineRow->setVisible(stateOf(main, Rows::externalEngine).shown);
    engineRow->row()->setLast(stateOf(main, Rows::externalEngine).isLast);
    rowSet.apply(main);
    rowSet.apply(Rows::loraRows(vm));
    rowSet.apply(Rows::audioRows(vm));
    chatTemplateBlock->setVisible(Rows::showsChatTemplate(vm));
    loraBlock->setVisible(Rows::showsLoRA(vm));
    audioBlock->setVisible(Rows::showsAudio(vm));

    // A property without a registered switch is passed over. The grammar switch is stored under
    // its row id instead, so it is looked up directly below and must exist.
    const auto showSwitch = [this](Property property, bool on) {
        if (RowSwitch* toggle = switches.value(QString::number(int(property))))
            toggle->setOn(on);
    };
    showSwitch(Property::trustRemoteCode, vm.trustRemoteCode());
    showSwitch(Property::activationFp16Enabled, vm.activationFp16Enabled());
    showSwitch(Property::thinkingBudgetEnabled, vm.thinkingBudgetEnabled());
    showSwitch(Property::limitGpuPower, vm.limitGpuPower());
    showSwitch(Property::limitToolResults, vm.limitToolResults());
    showSwitch(Property::embeddingAudioEnabled, vm.embeddingAudioEnabled());
    switches.value(QLatin1String(Rows::guidedGrammar))->setOn(vm.guidedGrammarEnabled());

    // Without a value for shown, the visibility stays as it is, as for the reasoning parser. The
    // token fields follow their switch: with the thinking budget off, its field is hidden and the
    // switch stays in the row.
    const auto showInput = [this](Property property, const QString& text, std::optional<bool> shown = std::nullopt) {
        if (TextInput* input = inputs.value(QString::number(int(property)))) {
            input->setText(text);
            if (shown)
                input->setVisible(*shown);
        }
    };
    showInput(Property::thinkingBudgetTokens, vm.thinkingBudgetTokens(), vm.thinkingBudgetEnabled());
    showInput(Property::toolResultLimitTokens, vm.toolResultLimitTokens(), vm.limitToolResults());
    showInput(Property::reasoningParser, vm.reasoningParser());
    TextInput* wattsInput = inputs.value(QLatin1String(Rows::gpuPowerLimit));
    wattsInput->setText(vm.gpuPowerLimitWatts());
    wattsInput->setVisible(vm.limitGpuPower());
    inputs.value(QLatin1String(Rows::maxAudioLength))->setText(vm.embeddingAudioMaxSeconds());
    grammar->setText(vm.guidedGrammar());
    refreshLoRAOptions();
}

// Rebuilds the popup when the list of adapters has changed and otherwise just moves the selection,
// so an ordinary refresh leaves the popup in place.
void AdvancedPage::refreshLoRAOptions()
{
    const QList<SettingsOption> options = vm.loraAdapterOptions();
    // The null test forces the first build even if there are no options, when the empty list would
    // equal the initial one.
    if (!lora || options != loraOptions) {
        loraOptions = options;
        // Deletion waits for the event loop, so a refresh reached from the popup's own change
        // handler does not destroy the popup while its code is still running.
        if (lora)
            lora->deleteLater();
        QList<PopupOption> shown;
        for (const SettingsOption& option : options)
            shown.append({option.value, option.label});
        const ModelSettingsBinding binding = vm.bindProfile(Property::loraAdapter);
        lora = new Popup(vm.loraAdapter(), QString(), shown,
                         [set = binding.set](const QVariant& value) { set(value.toString()); }, 320);
        loraHost->addWidget(lora);
    }
    lora->setSelection(vm.loraAdapter());
}
