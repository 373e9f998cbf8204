/*
 * Binds two switches to the view model in both directions. A flip goes out through
 * setTextEnabled() or setVoiceEnabled(), and the view model's changed signal comes back through
 * refresh(), which copies the stored preferences into the switches.
 */
#include "AppView/Screens/AskAISettings/AskAIModesSection.h"

#include "AppView/Screens/Common/SettingsSection.h"
#include "AppView/ViewModels/AskAISettings/AskAIScreenVM.h"
#include "AppView/ViewModels/AskAISettings/AskAISettingsTexts.h"
#include "AskAI/AskAIPrefs.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"

#include <QVBoxLayout>

AskAIModesSection::AskAIModesSection(AskAIScreenVM& vm, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
{
    setObjectName(QStringLiteral("askai-modes-section"));
    // The constructor's parameter hides the member of the same name and is not captured, so the
    // callbacks must say this->vm.
    text = new RowSwitch(vm.prefs().enabled, [this](bool on) { this->vm.setTextEnabled(on); });
    voice = new RowSwitch(vm.prefs().talk.enabled, [this](bool on) { this->vm.setVoiceEnabled(on); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(SettingsSection::make(
        new SectionHeader(localized("askai.section.general", "Ask AI")),
        new ListGroup({
            new Row(localized("askai.row.enabled", "Enable Text"),
                    AskAISettingsTexts::textModeSubtitle(),
                    std::nullopt, false, text),
            new Row(localized("talkai.row.enabled", "Enable Voice"),
                    AskAISettingsTexts::voiceModeSubtitle(),
                    std::nullopt, true, voice),
        })));
    // The switches start from the preferences read above, so no first refresh() is needed; later
    // changes made elsewhere arrive here.
    connect(&vm, &AskAIScreenVM::changed, this, &AskAIModesSection::refresh);
}

void AskAIModesSection::refresh()
{
    text->setOn(vm.prefs().enabled);
    voice->setOn(vm.prefs().talk.enabled);
}
