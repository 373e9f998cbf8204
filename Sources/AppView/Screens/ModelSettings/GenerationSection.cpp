/*
 * Builds the sampling and token limit fields from a table, plus a switch and a header button, and
 * keeps them in step with the view model. Edits go out through the setter of a profile binding;
 * any valueChanged comes back through refresh(), which rewrites the rows, fields, switch and
 * loading state. The hashes inputs and properties share the row id as key, which is how refresh()
 * finds the property behind a field.
 */
#include "AppView/Screens/ModelSettings/GenerationSection.h"

#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using Property = ModelSettingsProperty;
namespace Rows = GenerationSectionRows;

// One line of the field table. An empty placeholder shows no hint, and suffix is set only where a
// unit follows the value.
struct FieldRow {
    const char* id;
    Property property;
    int width;
    QString placeholder;
    std::optional<QString> suffix;
};

}

GenerationSection::GenerationSection(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
    , rowSet(vm)
{
    setObjectName(QStringLiteral("model-settings-generation"));
    // The result of find() is dereferenced below, so Rows::rows() has to return a state for each
    // id in the table and for the switch.
    const QList<SettingsRowState> states = Rows::rows(vm);
    auto* group = new ListGroup;
    const QList<FieldRow> fields{
        {Rows::contextWindow, Property::contextLength, 130, QString(), QStringLiteral("tk")},
        {Rows::maxTokens, Property::maxTokens, 130,
         localized("settings.basic.max_tokens.placeholder", "Default", "Empty token limit"), std::nullopt},
        // The placeholder is only a hint and never saved; it is a number, not a word.
        {Rows::temperature, Property::temperature, 90, QStringLiteral("0.7"), std::nullopt},
        {Rows::topP, Property::topP, 90, QString(), std::nullopt},
        {Rows::topK, Property::topK, 90, QString(), std::nullopt},
        {Rows::minP, Property::minP, 90, QString(), std::nullopt},
        {Rows::repetitionPenalty, Property::repetitionPenalty, 90, QString(), std::nullopt},
        {Rows::presencePenalty, Property::presencePenalty, 90, QString(), std::nullopt},
    };
    for (const FieldRow& field : fields) {
        TextInput::Options options;
        options.placeholder = field.placeholder;
        options.mono = true;
        options.width = field.width;
        options.suffix = field.suffix;
        options.field = ModelSettingsScreenVM::fieldKey(field.property);
        // The binding is local to this pass of the loop, so the callback holds its own copy of the
        // setter. Reading it with std::get requires the property to hold a QString, also for
        // numbers.
        const ModelSettingsBinding binding = vm.bindProfile(field.property);
        auto* input = new TextInput(std::get<QString>(binding.get()), options,
                                    [set = binding.set](const QString& text) { set(text); });
        const QString id = QLatin1String(field.id);
        inputs.insert(id, input);
        // Stored as int and cast back to Property in refresh(). A new field needs an entry in both
        // hashes.
        properties.insert(id, int(field.property));
        group->addRow(rowSet.addRow(*SettingsRowState::find(states, id), input));
    }
    const ModelSettingsBinding force = vm.bindProfile(Property::forceSampling);
    forceSampling = new RowSwitch(std::get<bool>(force.get()), [set = force.set](bool on) { set(on); });
    group->addRow(rowSet.addRow(*SettingsRowState::find(states, QLatin1String(Rows::forceSampling)), forceSampling));

    auto* actions = new QWidget;
    auto* actionLine = new QHBoxLayout(actions);
    actionLine->setContentsMargins(0, 0, 0, 0);
    actionLine->setSpacing(6);
    spinner = new Spinner(12);
    // The callback goes through this for the client, because the constructor parameter was moved
    // from.
    loadDefaults = new VORNButton(localized("settings.generation.load_defaults", "Load Defaults", "Header button"),
                                  {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                  [this] { this->vm.loadGenerationDefaults(this->client); });
    loadDefaults->setObjectName(QStringLiteral("model-settings-load-defaults"));
    actionLine->addWidget(spinner, 0, Qt::AlignVCenter);
    actionLine->addWidget(loadDefaults, 0, Qt::AlignVCenter);

    // Only language-like models get the section; the rest keep an empty one.
    body = new QWidget;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(localized("settings.generation.section", "Generation Defaults", "Section title"),
                                        localized("settings.generation.subtitle", "Leave empty to use global defaults",
                                                  "Section explanation"),
                                        actions));
    column->addWidget(group);

    // Connected without a filter, so a change to one property refreshes the whole section. This
    // comes after all the controls are built, as refresh() uses each of them.
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, &GenerationSection::refresh);
    refresh();
}

void GenerationSection::refresh()
{
    body->setVisible(Rows::shown(vm));
    rowSet.apply(Rows::rows(vm));
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
        it.value()->setText(std::get<QString>(vm.value(Property(properties.value(it.key())))));
    forceSampling->setOn(vm.forceSampling());
    // The button is disabled while defaults are loading, so a second load can't be started from
    // it.
    const bool loading = vm.isLoadingGenerationDefaults();
    spinner->setVisible(loading);
    loadDefaults->setEnabled(!loading);
}

// Asks whether body was hidden explicitly. isVisible() would also be false while the window or a
// parent is not shown, even for a model that has the section.
bool GenerationSection::isShown() const
{
    return !body->isHidden();
}
