/*
 * Builds the model's first settings as a column of seven rows and keeps their controls in step
 * with the view model. Input travels from a control through a setter into the view model; for some
 * properties it also starts a save with the client, while the others go to the working profile.
 * The way back is one route: a valueChanged signal runs refresh, which writes the current values
 * into the controls and the row states into the row set.
 */
#include "AppView/Screens/ModelSettings/BasicSection.h"

#include "AppView/ViewModels/ModelSettings/BasicSectionRows.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/TextInput.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using Field = ModelSettingsScreenVM::Field;
using Property = ModelSettingsProperty;

TextInput::Options monoField(int width, QString placeholder, std::optional<QString> suffix = std::nullopt)
{
    TextInput::Options options;
    options.placeholder = std::move(placeholder);
    options.mono = true;
    options.width = width;
    options.suffix = std::move(suffix);
    return options;
}

}

BasicSection::BasicSection(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
    , rowSet(vm)
{
    setObjectName(QStringLiteral("model-settings-basic"));
    // The client parameter has been moved into the member by now and is empty, so these lambdas
    // reach both members through this. The field is captured by value because the returned
    // function runs long after the constructor has ended.
    const auto saver = [this](Field field) {
        // Each change starts a save of its own; the screen may close before it ends.
        return [this, field] { this->vm.save(field, this->client); };
    };
    // Fits only properties whose value is a bool, since std::get asks for that type. The switch
    // keeps its own copy of the setter, so the local binding may go out of scope.
    const auto switchOn = [this](Property property, std::function<void()> save) {
        ModelSettingsBinding binding = this->vm.bind(property, std::move(save));
        return new RowSwitch(std::get<bool>(binding.get()), [set = binding.set](bool on) { set(on); });
    };
    // Takes no save function: a text edited here reaches the working profile alone, unlike that of
    // submittedText.
    const auto profileText = [this](Property property, TextInput::Options options) {
        options.field = ModelSettingsScreenVM::fieldKey(property);
        ModelSettingsBinding binding = this->vm.bindProfile(property);
        return new TextInput(std::get<QString>(binding.get()), std::move(options),
                             [set = binding.set](const QString& text) { set(text); });
    };
    // Saved on Return, and when the field is left with a text that differs from the last save.
    const auto submittedText = [this, saver](Property property, Field field, TextInput::Options options) {
        // Typing only sets the value in the view model; the two triggers for a save are this one,
        // through commitText, and Return, through the saver.
        options.onFocusLost = [this, field] { this->vm.commitText(field, this->client); };
        options.field = ModelSettingsScreenVM::fieldKey(property);
        auto* input = new TextInput(std::get<QString>(this->vm.value(property)), std::move(options),
                                    [this, property](const QString& text) { this->vm.setValue(property, text); });
        // With the input as context object, the connection ends when the input is destroyed.
        connect(input->field(), &QLineEdit::returnPressed, input, saver(field));
        return input;
    };

    alias = submittedText(Property::alias, Field::alias, monoField(220, vm.modelID()));
    ModelSettingsBinding typeBinding = vm.bind(Property::modelTypeOverride, saver(Field::modelTypeOverride));
    modelType = new Popup(std::get<QString>(typeBinding.get()), QString(),
                          popupOptions(ModelSettingsScreenVM::modelTypeOptions()),
                          [set = typeBinding.set](const QVariant& value) { set(value.toString()); }, 220);
    contextWindow = profileText(Property::contextLength, monoField(130, QString(), QStringLiteral("tk")));
    ttl = submittedText(Property::ttlSeconds, Field::ttlSeconds,
                        monoField(130, localized("settings.basic.ttl.placeholder", "No TTL", "Empty idle time-out"),
                                  QStringLiteral("s")));
    pin = switchOn(Property::isPinned, saver(Field::isPinned));
    favorite = switchOn(Property::isFavorite, saver(Field::isFavorite));
    // A model that always thinks shows the switch on and takes no write.
    thinking = new RowSwitch(vm.thinkingForced() || vm.enableThinking(), [this](bool on) {
        // The test is made at the moment of the click, so a model that becomes forced later is
        // covered too. With thinkingForced true and enableThinking false the switch shows true ||
        // false, which is on, and the profile's own value stays false.
        if (!this->vm.thinkingForced())
            this->vm.bindProfile(Property::enableThinking).set(on);
    });

    const QList<SettingsRowState> states = BasicSectionRows::rows(vm);
    // Every id passed here must occur in the list just fetched, because the result of find is
    // dereferenced directly.
    const auto state = [&states](const char* id) { return *SettingsRowState::find(states, QLatin1String(id)); };
    auto* group = new ListGroup;
    group->addRow(rowSet.addRow(state(BasicSectionRows::alias), alias));
    group->addRow(rowSet.addRow(state(BasicSectionRows::modelType), modelType));
    group->addRow(rowSet.addRow(state(BasicSectionRows::contextWindow), contextWindow));
    group->addRow(rowSet.addRow(state(BasicSectionRows::ttl), ttl));
    group->addRow(rowSet.addRow(state(BasicSectionRows::pin), pin));
    group->addRow(rowSet.addRow(state(BasicSectionRows::favorite), favorite));
    group->addRow(rowSet.addRow(state(BasicSectionRows::thinking), thinking));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(localized("settings.basic.section", "Basic Settings", "Section title")));
    column->addWidget(group);

    // Connected only after all controls and rows exist, since refresh uses them without null
    // checks.
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, &BasicSection::refresh);
    refresh();
}

// Ignores which property changed and writes everything again, so a new control needs its line here
// or it keeps the value it was built with.
void BasicSection::refresh()
{
    rowSet.apply(BasicSectionRows::rows(vm));
    alias->setText(vm.alias());
    // The id belongs to the model, so the placeholder has to follow it when another record
    // arrives; it is what an empty alias field displays.
    alias->field()->setPlaceholderText(vm.modelID());
    modelType->setSelection(vm.modelTypeOverride());
    contextWindow->setText(vm.contextLength());
    ttl->setText(vm.ttlSeconds());
    pin->setOn(vm.isPinned());
    favorite->setOn(vm.isFavorite());
    thinking->setOn(vm.thinkingForced() || vm.enableThinking());
}
