/*
 * Edits one keyword entry, which it finds in the view model by id each time instead of keeping a
 * copy. The constructor builds the controls that suit the entry's kind; user input goes through
 * ChatTemplateKwargsEditing::edit, and a chatTemplateEntries change brings refresh, which writes
 * the entry back into the controls. The id may be exchanged during the editor's life, but the set
 * of controls is fixed, so a new id has to name an entry of the same kind.
 */
#include "AppView/Screens/ModelSettings/EntryEditor.h"

#include "AppView/Screens/ModelSettings/FirstFitLayout.h"
#include "AppView/ViewModels/ModelSettings/ChatTemplateKwargsEditing.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/FocusKeeper.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using Kind = ChatTemplateKwargEntryKind;
// Shared by the popups and the custom effort field, so that swapping one for the other leaves the
// line's width alone.
constexpr int controlWidth = 130;

TextInput::Options monoOptions(QString placeholder, std::optional<int> width = std::nullopt)
{
    TextInput::Options options;
    options.placeholder = std::move(placeholder);
    options.mono = true;
    options.width = width;
    return options;
}

// Shows a state that comes from the view model without emitting toggled; otherwise the checkbox's
// handler would write the value straight back as if the user had clicked. A null box is accepted
// and ignored.
void showChecked(QCheckBox* box, bool on)
{
    if (!box || box->isChecked() == on)
        return;
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

}

EntryEditor::EntryEditor(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, const QUuid& entryID,
                         QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
    , id(entryID)
{
    setObjectName(QStringLiteral("kwarg-entry"));
    const ChatTemplateKwargEntry entry = ChatTemplateKwargsEditing::entry(vm, id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    type = new ThemeText(ChatTemplateKwargsEditing::typeLabel(entry.kind), themeFont(11, QFont::DemiBold),
                         themeColor(&VORNTheme::textSecondary));
    // The lambda reads the id when clicked, so it removes the right entry even after setEntryID
    // has changed it.
    remove = new VORNButton(QString(), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                            [this] { this->vm.removeKwarg(id); });
    remove->setSymbol(QStringLiteral("xmark"));
    remove->setLabelColor(themeColor(&VORNTheme::textSecondary));
    remove->setFixedSize(22, 22);
    const QString removeText = localized("settings.advanced.chat_template.remove", "Remove kwarg", "Button tooltip");
    remove->setToolTip(removeText);
    remove->setAccessibleName(removeText);
    FocusKeeper::markRemover(remove);
    header->addWidget(type, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(remove, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(makeValueRow());
    // Runs after makeValueRow because visibility and enabled state are set only here, on controls
    // that must already exist.
    refresh();
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, [this](ModelSettingsProperty property) {
        if (property == ModelSettingsProperty::chatTemplateEntries)
            refresh();
    });
}

QCheckBox* EntryEditor::checkbox(const QString& text)
{
    auto* box = new QCheckBox(text);
    box->setFont(themeFont(11));
    // A palette holds fixed colours, so they are set again whenever the theme changes. With the
    // box as context object, the connection ends when the box is destroyed.
    const auto follow = [box] {
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, vornTheme().textSecondary);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, vornTheme().textTertiary);
        box->setPalette(palette);
    };
    follow();
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, box, follow);
    return box;
}

// Reads the kind once and creates only the controls it needs. Of the members set here, force
// exists for every kind; refresh tests the others for null to learn which ones this editor has.
QWidget* EntryEditor::makeValueRow()
{
    const ChatTemplateKwargEntry entry = ChatTemplateKwargsEditing::entry(vm, id);
    // Captures this and not the id, so handlers made now keep working on the current entry after
    // the editor is given another id.
    const auto edit = [this](std::function<void(ChatTemplateKwargEntry&)> change) {
        ChatTemplateKwargsEditing::edit(vm, id, change);
    };
    // Made ahead of the switch because each case puts it at a different place in its own layout,
    // which also gives it a parent.
    force = checkbox(localized("settings.advanced.chat_template.force", "Force", "Checkbox of a keyword"));
    force->setToolTip(localized("settings.advanced.chat_template.force.help",
                                "Add this key to forced_ct_kwargs so the request body can't override it.",
                                "Tooltip of the Force checkbox"));
    connect(force, &QCheckBox::toggled, this, [edit](bool on) { edit([on](auto& e) { e.force = on; }); });

    auto* host = new QWidget;
    switch (entry.kind) {
    case Kind::enableThinking: {
        auto* line = new QHBoxLayout(host);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        // The values themselves, as the template reads them.
        choice = new Popup(entry.value, QString(),
                           {{QStringLiteral("true"), QStringLiteral("true")}, {QStringLiteral("false"), QStringLiteral("false")}},
                           [edit](const QVariant& value) { edit([text = value.toString()](auto& e) { e.value = text; }); },
                           controlWidth);
        line->addWidget(choice, 0, Qt::AlignVCenter);
        line->addWidget(force, 0, Qt::AlignVCenter);
        line->addStretch(1);
        break;
    }
    case Kind::reasoningEffort: {
        customEffort = checkbox(localized("settings.advanced.chat_template.reasoning_effort.custom", "Custom",
                                          "Checkbox: type a reasoning effort of one's own"));
        // Changes only the flag. The preset lives in value and the typed text in
        // reasoningEffortCustomValue, so this handler overwrites neither when Custom goes on or
        // off.
        connect(customEffort, &QCheckBox::toggled, this,
                [edit](bool on) { edit([on](auto& e) { e.usesCustomReasoningEffort = on; }); });
        // The effort control: the model's presets, or the custom value while Custom is on.
        auto* effort = new QWidget;
        // Popup and text field share this fixed-width holder, and refresh shows one of them at a
        // time; the controls beside it therefore stay put.
        effort->setFixedWidth(controlWidth);
        auto* stack = new QHBoxLayout(effort);
        stack->setContentsMargins(0, 0, 0, 0);
        QList<PopupOption> presets;
        for (const QString& preset : vm.reasoningEffortPresets())
            presets.append({preset, preset});
        choice = new Popup(entry.value, QString(), presets,
                           [edit](const QVariant& value) { edit([text = value.toString()](auto& e) { e.value = text; }); },
                           controlWidth);
        effortText = new TextInput(entry.reasoningEffortCustomValue, monoOptions(QStringLiteral("0.9"), controlWidth),
                                   [edit](const QString& text) {
                                       edit([text](auto& e) { e.reasoningEffortCustomValue = text; });
                                   });
        stack->addWidget(choice);
        stack->addWidget(effortText);
        effortLine = new FirstFitLayout(2, 8, 6, host);
        effortLine->addWidget(customEffort);
        effortLine->addWidget(effort);
        effortLine->addWidget(force);
        break;
    }
    case Kind::custom: {
        auto* lines = new QVBoxLayout(host);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        // The name is stored as typed, blanks included; this handler does no trimming.
        key = new TextInput(entry.customKey,
                            monoOptions(localized("settings.advanced.chat_template.key_placeholder", "key",
                                                  "Placeholder of a keyword's name")),
                            [edit](const QString& text) { edit([text](auto& e) { e.customKey = text; }); });
        valueText = new TextInput(entry.value,
                                  monoOptions(localized("settings.advanced.chat_template.value_placeholder", "value",
                                                        "Placeholder of a keyword's value")),
                                  [edit](const QString& text) { edit([text](auto& e) { e.value = text; }); });
        auto* valueLine = new QHBoxLayout;
        valueLine->setSpacing(8);
        valueLine->addWidget(valueText, 1, Qt::AlignVCenter);
        valueLine->addWidget(force, 0, Qt::AlignVCenter);
        lines->addWidget(key);
        lines->addLayout(valueLine);
        break;
    }
    }
    return host;
}

// Called for kept rows as well as new ones, so the usual case is an unchanged id, which returns
// early. For another id the refresh is needed at once, as the controls still show the former
// entry.
void EntryEditor::setEntryID(const QUuid& entryID)
{
    if (entryID == id)
        return;
    id = entryID;
    refresh();
}

void EntryEditor::refresh()
{
    const ChatTemplateKwargEntry entry = ChatTemplateKwargsEditing::entry(vm, id);
    showChecked(force, entry.force);
    // Serves two kinds: the true or false popup and the effort presets, both of which keep their
    // choice in value.
    if (choice)
        choice->setSelection(entry.value);
    if (key)
        key->setText(entry.customKey);
    if (valueText)
        valueText->setText(entry.value);
    // The effort field and the popup are created in the same case as this checkbox, so its
    // presence vouches for both and they need no tests of their own.
    if (customEffort) {
        showChecked(customEffort, entry.usesCustomReasoningEffort);
        customEffort->setEnabled(ChatTemplateKwargsEditing::customEffortToggleEnabled(vm, entry));
        effortText->setText(entry.reasoningEffortCustomValue);
        // The two visibilities are opposites: with Custom on, the text field shows and the popup
        // hides; with it off, the popup returns with the preset held in value.
        effortText->setVisible(entry.usesCustomReasoningEffort);
        choice->setVisible(!entry.usesCustomReasoningEffort);
    }
}
