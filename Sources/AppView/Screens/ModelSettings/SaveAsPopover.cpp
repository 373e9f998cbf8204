/*
 * Lays out a single row on a card: a title, the scope switch, the name field, Cancel and Save.
 * Edits leave through the callbacks, and the page's values come in through setName and setScope.
 * refreshSave keeps the Save button in step with the field after typing, after setName and once at
 * the end of construction.
 */
#include "AppView/Screens/ModelSettings/SaveAsPopover.h"

#include "AppView/Screens/ModelSettings/ProfileSurface.h"
#include "Shared/Localized.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Counts only spaces and tabs as blank: "" and a lone tab are blank, " a" is not, and a no-break
// space passes as a name.
bool isBlank(const QString& text)
{
    for (QChar c : text)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

}

SaveAsPopover::SaveAsPopover(const QString& name, ProfileScope scope, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("save-as-panel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 0, 14, 12);
    auto* card = new ProfileSurface(themeColor(&VORNTheme::groupBg), themeColor(&VORNTheme::groupBorder),
                                    vornTheme().cornerRadius);
    outer->addWidget(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);

    row->addWidget(new ThemeText(localized("profile.save_as.title", "Save current profile as",
                                           "Lead label of the save-as panel"),
                                 themeFont(12, QFont::Medium), themeColor(&VORNTheme::textSecondary)));
    // The segments carry the scope's integer value, which is cast back in the callback. Preset is
    // not offered, as a profile cannot be saved into that group.
    scopes = new Segmented(QVariant::fromValue(int(scope)), QString(),
                           {{int(ProfileScope::global), localized("profile.scope.global", "Global")},
                            {int(ProfileScope::model), localized("profile.scope.model", "Model")}},
                           [this](const QVariant& value) {
                               if (this->callbacks.scopeChanged)
                                   this->callbacks.scopeChanged(ProfileScope(value.toInt()));
                           });
    row->addWidget(scopes);

    TextInput::Options options;
    options.placeholder = localized("profile.save_as.name.placeholder", "profile-name", "Placeholder of the new profile's name");
    options.mono = true;
    input = new TextInput(name, options, [this](const QString& text) {
        refreshSave();
        if (this->callbacks.nameChanged)
            this->callbacks.nameChanged(text);
    });
    input->setMinimumWidth(0);
    row->addWidget(input, 1);
    // Return commits even a blank name; the button's disabling is for clicks only.
    connect(input->field(), &QLineEdit::returnPressed, this, [this] {
        if (this->callbacks.onCommit)
            this->callbacks.onCommit();
    });

    const VORNButtonStyle::Size small = VORNButtonStyle::Size::small;
    cancel = new VORNButton(localized("common.cancel", "Cancel"), {VORNButtonStyle::Kind::normal, small}, [this] {
        if (this->callbacks.onCancel)
            this->callbacks.onCancel();
    });
    save = new VORNButton(localized("common.save", "Save"), {VORNButtonStyle::Kind::primary, small}, [this] {
        if (this->callbacks.onCommit)
            this->callbacks.onCommit();
    });
    row->addWidget(cancel);
    row->addWidget(save);
    // Has to come after both the field and the Save button are made, because it uses both.
    refreshSave();
}

void SaveAsPopover::setName(const QString& name)
{
    // TextInput reports typing only, so showing the page's value never calls back.
    input->setText(name);
    refreshSave();
}

void SaveAsPopover::setScope(ProfileScope scope)
{
    scopes->setSelection(QVariant::fromValue(int(scope)));
}

// The field is the timer's context object, so the queued call is dropped if the field is destroyed
// first.
void SaveAsPopover::focusName()
{
    // Queued: the field may only now be coming onto the screen.
    QTimer::singleShot(0, input->field(), [field = input->field()] {
        field->setFocus(Qt::OtherFocusReason);
        // With the whole name selected, the first key typed replaces the suggestion.
        field->selectAll();
    });
}

void SaveAsPopover::refreshSave()
{
    save->setEnabled(!isBlank(input->text()));
}
