/*
 * Builds the rows of the section once and then keeps them current through refresh, which runs at
 * the end of the constructor and again on each changed signal of the view model. Controls write to
 * the store through their callbacks, while refresh reads the preferences and the controller's
 * hotkey error back into the rows. The model popup is the exception to building once: it is
 * replaced when its list of options changes. The two navigation rows switch the settings page
 * through AppServices.
 */
#include "AppView/Screens/AskAISettings/AskAITextSection.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/AskAISettings/AskAIDesktopShortcutRow.h"
#include "AppView/Screens/AskAISettings/GPUPowerLimitRow.h"
#include "AppView/Screens/Common/GPUPowerGuideButton.h"
#include "AppView/Screens/Common/SettingsSection.h"
#include "AppView/ViewModels/AskAISettings/AskAIScreenVM.h"
#include "AskAI/AskAIController.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/Views/HotKeyRecorder.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/NavRow.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Squircle.h"
#include "Theme/Components/SquircleGradient.h"
#include "Theme/ReadableColor.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

AskAITextSection::AskAITextSection(AskAIScreenVM& vm, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
{
    setObjectName(QStringLiteral("askai-text-section"));
    AskAIStore& store = vm.store();
    // The first callback stores the new combination; the second passes the recording state to the
    // view model. this->vm is needed because the constructor's parameter has the same name and is
    // not captured.
    hotKey = new HotKeyRecorder(
        vm.prefs().hotKey, [&store](HotKeyCombo combo) { store.update([&](AskAIPrefs& p) { p.hotKey = combo; }); },
        [this](bool recording) { this->vm.setHotKeyRecording(recording); });
    auto* hotKeyRow = new Row(localized("askai.row.hotkey", "Hotkey"),
                              localized("askai.row.hotkey.sub", "Press it again or Esc to close the bar."),
                              std::nullopt, false, hotKey);

    auto* errorLine = new QWidget;
    auto* errorLayout = new QHBoxLayout(errorLine);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(6);
    errorLayout->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                          themeColor(&VORNTheme::redDot)),
                           0, Qt::AlignTop);
    hotKeyError = new ThemeText(QString(), themeFont(12), readableColor(&VORNTheme::redDot));
    errorLayout->addWidget(hotKeyError, 1);
    hotKeyErrorRow = new FreeRow(false, 10, errorLine);

    // This box holds the model popup's place in the row, so the popup can be swapped later without
    // building the row again.
    auto* modelBox = new QWidget;
    modelSlot = new QHBoxLayout(modelBox);
    modelSlot->setContentsMargins(0, 0, 0, 0);
    auto* modelRow = new Row(localized("askai.row.model", "Model"),
                             localized("askai.row.model.sub", "Used when a question does not start with a preset command."),
                             std::nullopt, false, modelBox);

    GPUPowerLimitRow::Binding limit{
        [&store] { return store.prefs().gpuPowerLimitEnabled; },
        [&store](bool on) { store.update([on](AskAIPrefs& p) { p.gpuPowerLimitEnabled = on; }); },
        [&store] { return store.prefs().gpuPowerLimitWatts; },
        [&store](qint64 watts) { store.update([watts](AskAIPrefs& p) { p.gpuPowerLimitWatts = watts; }); },
    };
    gpu = new GPUPowerLimitRow(limit, vm.gpuPowerLimitSupported(),
                               localized("askai.row.gpu_power_limit.sub",
                                         "Caps GPU power for the whole computer while Ask AI answers, to save battery (2 to "
                                         "1000 W). If the model also has a limit, the lower one applies."),
                               new GPUPowerGuideButton);

    AppServices& services = vm.services();
    presets = new NavRow(localized("askai.section.presets", "Presets"), std::nullopt, false, false,
                         [&services] { services.setAskAIPage(AskAIPage::presets); },
                         new Squircle(QStringLiteral("command"), 22, SquircleGradient::models()));
    advanced = new NavRow(localized("askai.section.advanced", "Advanced Settings",
                                    "Row and page title for the less used Ask AI text or voice settings"),
                          std::nullopt, true, false, [&services] { services.setAskAIPage(AskAIPage::textAdvanced); },
                          new Squircle(QStringLiteral("gearshape.fill"), 22, SquircleGradient::server()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QList<QWidget*> rows{hotKeyRow, hotKeyErrorRow};
    // make may return null, and then the group simply has no shortcut row.
    if (FreeRow* shortcut = AskAIDesktopShortcutRow::make(
            QStringLiteral("--ask"),
            localized("askai.hotkey.desktop_shortcut",
                      "To open Ask AI with a key, add a custom shortcut in the desktop's keyboard settings that runs "
                      "this command:",
                      "Under Wayland, above the command that opens the Ask AI bar")))
        rows.append(shortcut);
    rows << modelRow << gpu;
    column->addWidget(SettingsSection::make(new SectionHeader(localized("askai.section.text", "Ask via Text")),
                                            new ListGroup(rows)));
    column->addSpacing(14);
    column->addWidget(new ListGroup({presets, advanced}));

    connect(&vm, &AskAIScreenVM::changed, this, &AskAITextSection::refresh);
    // This first call also creates the model popup; until then model is null.
    refresh();
}

// Keeps the present popup while the options are the same and builds a new one otherwise. If a
// refresh finds an equal list, just the selection is set; a list with one more entry compares
// unequal, and the popup is replaced.
void AskAITextSection::rebuildModelPicker()
{
    const QList<QPair<QString, QString>> options = AskAIScreenVM::modelOptions(vm.models(), vm.prefs().defaultModel);
    // The test of model matters on the first run: an empty list equals the initial shownOptions,
    // and without the test setSelection would be called on a null pointer.
    if (model && options == shownOptions) {
        model->setSelection(vm.prefs().defaultModel);
        return;
    }
    shownOptions = options;
    QList<PopupOption> entries;
    for (const auto& [value, label] : options)
        entries.append({value, label});
    AskAIStore& store = vm.store();
    auto* picker = new Popup(vm.prefs().defaultModel, localized("askai.row.model", "Model"), entries,
                             [&store](const QVariant& value) {
                                 store.update([&](AskAIPrefs& p) { p.defaultModel = value.toString(); });
                             },
                             320);
    if (model) {
        modelSlot->replaceWidget(model, picker);
        // replaceWidget takes the old popup out of the layout but not out of its parent, so it is
        // hidden at once. deleteLater puts off the deletion to the event loop, which matters if
        // this runs from inside the old popup's own callback.
        model->hide();
        model->deleteLater();
    } else {
        modelSlot->addWidget(picker);
    }
    // modelPicker() returns the new popup from here on; a pointer taken before the swap goes
    // stale.
    model = picker;
}

void AskAITextSection::refresh()
{
    const AskAIPrefs& prefs = vm.prefs();
    // The recorder is left alone when it already holds the stored combination, so unrelated
    // changes do not reset it.
    if (!(hotKey->combo() == prefs.hotKey))
        hotKey->setCombo(prefs.hotKey);
    const std::optional<QString>& error = vm.controller().hotKeyError();
    // Without an error the row is hidden and its text cleared, so an old message does not linger.
    hotKeyErrorRow->setVisible(error.has_value());
    hotKeyError->setText(error.value_or(QString()));
    rebuildModelPicker();
    gpu->refresh(vm.gpuPowerLimitSupported());
    // An empty list shows no value rather than 0; three presets show "3".
    presets->setValue(prefs.presets.isEmpty() ? std::nullopt : std::optional(QString::number(prefs.presets.size())));
}
