/*
 * Builds the controls for the engine launcher, its options and its served models once, then keeps
 * them in step with the view model. User input goes one way, from a control's callback into the
 * view model through edit, choose or save. State comes back the other way: the changed signal runs
 * refresh(), which rewrites each control from the current values and ends by rebuilding the model
 * rows if what they show is different. The constructor has to create every control before its
 * first refresh(), because refresh() uses them without null checks.
 */
#include "AppView/Screens/Integrations/IntegrationsEnginesSection.h"

#include "AppView/Utils/IntegrationsText.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using Field = IntegrationsScreenVM::Field;
using V = IntegrationsScreenVM::Values;
// Shared by the three pickers so that their edges line up down the group.
constexpr int popupWidth = 130;

// Uses each value as its own label, so technical names such as bf16 appear exactly as they are
// stored and are not translated.
QList<PopupOption> plainOptions(const QStringList& values)
{
    QList<PopupOption> options;
    for (const QString& value : values)
        options.append({value, value});
    return options;
}

// Gives nine options: Auto, whose value is an empty string, then 1 to 8 with the digit as both
// value and label. The values are strings because the view model keeps this setting as text.
QList<PopupOption> concurrencyOptions()
{
    QList<PopupOption> options {{QString(), localized("integrations.brumo.auto", "Auto",
                                                      "Placeholder for an automatic Brumo size")}};
    for (int n = 1; n <= 8; ++n)
        options.append({QString::number(n), QString::number(n)});
    return options;
}

// Makes one of the two memory size fields. The member pointer only supplies the field's key here;
// the caller's callback must edit that same member, or the key and the edited value would name
// different settings. A blank field shows the Auto placeholder.
TextInput* limitInput(const QString& text, QString IntegrationsScreenVM::Values::*member,
                      std::function<void(const QString&)> typed)
{
    TextInput::Options options;
    options.field = IntegrationsScreenVM::fieldKey(member);
    options.placeholder = localized("integrations.brumo.auto", "Auto", "Placeholder for an automatic Brumo size");
    options.suffix = QStringLiteral("GB");
    options.width = 90;
    return new TextInput(text, options, std::move(typed));
}

VORNButton* smallButton(const QString& title, VORNButtonStyle::Kind kind, std::function<void()> action)
{
    return new VORNButton(title, {kind, VORNButtonStyle::Size::small}, std::move(action));
}

}

IntegrationsEnginesSection::IntegrationsEnginesSection(IntegrationsScreenVM& vm, VORNClient& client, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(client)
{
    const V& values = vm.values();
    // Builds a picker that reports its choice under the given field and member. The inner callback
    // copies both because it runs long after this helper has returned. It reaches the view model
    // and client through this-> since the bare names mean the constructor's parameters here, which
    // the lambda does not capture.
    const auto picker = [this](const QString& current, const QList<PopupOption>& options, Field field,
                               QString V::*member) {
        return new Popup(current, QString(), options,
                         [this, field, member](const QVariant& value) {
                             this->vm.choose(field, member, value.toString(), this->client);
                         },
                         popupWidth);
    };
    kvFormat = picker(values.brumoKvFormat, plainOptions({QStringLiteral("int8"), QStringLiteral("bf16")}),
                      Field::brumoKvFormat, &V::brumoKvFormat);
    activations = picker(values.brumoActivations, plainOptions({QStringLiteral("bf16"), QStringLiteral("auto")}),
                         Field::brumoActivations, &V::brumoActivations);
    concurrency = picker(values.brumoMaxConcurrentRequests, concurrencyOptions(), Field::brumoMaxConcurrentRequests,
                         &V::brumoMaxConcurrentRequests);
    // Passes the bool itself to choose, unlike the pickers, which convert their value to a string
    // first.
    prefill = new RowSwitch(values.brumoAnePrefill, [this](bool on) {
        this->vm.choose(Field::brumoAnePrefill, &V::brumoAnePrefill, on, this->client);
    });
    // Typing in either limit field only edits the view model. Nothing is saved until Apply, which
    // covers both fields in one save.
    memory = limitInput(values.brumoMaxMemoryGb, &V::brumoMaxMemoryGb, [this](const QString& typed) {
        this->vm.edit(&V::brumoMaxMemoryGb, typed);
    });
    ssdCache = limitInput(values.brumoSsdCacheGb, &V::brumoSsdCacheGb, [this](const QString& typed) {
        this->vm.edit(&V::brumoSsdCacheGb, typed);
    });

    const auto label = [](const char* key, const char* english, const char* comment) {
        return localized(key, english, comment);
    };
    // The titles are kept in variables because each is used twice, as the visible row label and as
    // the accessible name of a control that does not carry that text itself.
    const QString kvTitle = label("integrations.brumo.kv_format", "KV Cache Precision", "Row label for the Brumo KV cache format");
    const QString activationsTitle = label("integrations.brumo.activations", "Activation Precision",
                                           "Row label for the Brumo attention activation precision");
    const QString memoryTitle = label("integrations.brumo.max_memory", "Memory Limit", "Row label for the Brumo memory limit");
    const QString ssdTitle = label("integrations.brumo.ssd_cache", "SSD Cache", "Row label for the Brumo SSD cache size");
    const QString concurrencyTitle = label("integrations.brumo.max_concurrent", "Concurrent Requests",
                                           "Row label for the Brumo concurrent request limit");
    const QString prefillTitle = label("integrations.brumo.ane_prefill", "Neural Engine Prefill",
                                       "Row label for Brumo Neural Engine prefill");
    kvFormat->setAccessibleName(kvTitle);
    activations->setAccessibleName(activationsTitle);
    // For text inputs the name goes on the inner line edit, the widget that holds keyboard focus,
    // and not on the wrapper around it.
    memory->field()->setAccessibleName(memoryTitle);
    ssdCache->field()->setAccessibleName(ssdTitle);
    concurrency->setAccessibleName(concurrencyTitle);
    prefill->setAccessibleName(prefillTitle);

    launcher = new Row(localized("integrations.brumo.binary", "Brumo", "Row label for the Brumo launcher"),
                       std::nullopt, std::nullopt, false, makeLauncherControls());
    // The detected path and the form's explanation take turns beside controls
    // of other widths: the row keeps the sublabel's two lines in both, so
    // Change moves nothing below it.
    launcher->keepSublabelRoom(2);
    // Kept as a member because its last-row flag changes later: it starts as the last row of the
    // group and gives that up when model rows follow it.
    prefillRow = new Row(prefillTitle,
                         label("integrations.brumo.ane_prefill.sub",
                               "Let Brumo run part of long prompts on the Neural Engine when that is faster.",
                               "Sublabel for Brumo Neural Engine prefill"),
                         std::nullopt, true, prefill);
    auto* group = new ListGroup({
        launcher,
        new Row(kvTitle,
                label("integrations.brumo.kv_format.sub", "int8 holds about twice the context of bf16 in the same memory.",
                      "Sublabel for the Brumo KV cache format"),
                std::nullopt, false, kvFormat),
        new Row(activationsTitle,
                label("integrations.brumo.activations.sub",
                      "bf16 keeps attention in bf16 where the graphics hardware supports it; auto lets Brumo use int8 where "
                      "it is faster. "
                      "Applies to Brumo 1.6.1 and later.",
                      "Sublabel for the Brumo attention activation precision"),
                std::nullopt, false, activations),
        new Row(memoryTitle,
                label("integrations.brumo.max_memory.sub",
                      "Empty gives Brumo enough for the full context window; a larger limit gives its prefix cache "
                      "more room.",
                      "Sublabel for the Brumo memory limit"),
                std::nullopt, false, memory),
        new Row(ssdTitle,
                label("integrations.brumo.ssd_cache.sub",
                      "Brumo's prefix cache in the Vorn SSD cache folder. Empty uses the Vorn SSD cache size; 0 turns "
                      "it off.",
                      "Sublabel for the Brumo SSD cache size"),
                label("integrations.brumo.ssd_cache.warning",
                      "Applies to each Brumo model, and a model's cache stays after it unloads, so the total can grow "
                      "to this size times the number of Brumo models you use. Set a size when you use more than one.",
                      "Warning under the Brumo SSD cache size about its per-model limit"),
                false, ssdCache),
        new Row(concurrencyTitle,
                label("integrations.brumo.max_concurrent.sub",
                      "How many requests each Brumo model serves at once. Auto uses Brumo's default of 4. Applies to "
                      "Brumo 1.7.1 and later.",
                      "Sublabel for the Brumo concurrent request limit"),
                std::nullopt, false, concurrency),
        prefillRow,
    });
    // Model rows go at the end of the group, after the prefill row.
    auto* modelBox = new QWidget;
    // The model rows get a layout of their own, so refreshModels() can remove and add them without
    // disturbing the fixed rows above.
    modelSlot = new QVBoxLayout(modelBox);
    // No margins or spacing, so the model rows sit flush like the rows placed directly in the
    // group.
    modelSlot->setContentsMargins(0, 0, 0, 0);
    modelSlot->setSpacing(0);
    group->addRow(modelBox);

    // Saves under the combined limits field, so the memory limit and the SSD cache size go out
    // together even if only one was edited.
    applyLimits = new VORNButton(label("integrations.brumo.limits.apply", "Apply",
                                       "Apply button for the Brumo memory and SSD cache sizes"),
                                 {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular},
                                 [this] { this->vm.save(Field::brumoLimits, this->client); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(
        label("integrations.section.external_engines", "External Engines",
              "Section header for engines that serve models from their own process"),
        label("integrations.section.external_engines.sub",
              "Serve a model with another inference engine in its own process. Choose the engine per model in "
              "Model Settings \u2192 Advanced.",
              "Subtitle for the External Engines section")));
    column->addWidget(group);
    column->addWidget(new FooterBar(std::nullopt, std::nullopt, {applyLimits}));
    // Fills in what construction left blank, such as the launcher's sublabel and the pill's text,
    // and hides the launcher controls that do not apply, before any signal arrives.
    refresh();
    connect(&vm, &IntegrationsScreenVM::changed, this, &IntegrationsEnginesSection::refresh);
    // A theme change needs a full refresh because the pill's colour is read from the theme when
    // its status is set and would otherwise stay that of the old theme.
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &IntegrationsEnginesSection::refresh);
}

// Puts the controls of both launcher states on one line: the path form with its buttons, and the
// status pill with Change. refresh() then shows one set and hides the other, so switching state
// creates and destroys nothing. It runs from the constructor body, when the view model and client
// references are already bound.
QWidget* IntegrationsEnginesSection::makeLauncherControls()
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(7);
    TextInput::Options options;
    options.placeholder = QStringLiteral("~/.local/bin/brumo");
    options.mono = true;
    options.width = 220;
    options.field = IntegrationsScreenVM::fieldKey(&V::brumoPathDraft);
    path = new TextInput(vm.values().brumoPathDraft, options, [this](const QString& typed) {
        vm.edit(&V::brumoPathDraft, typed);
    });
    // 220 points where the row has room; while editing, the extra buttons
    // take their share from the field rather than widening the screen.
    path->setMinimumWidth(140);
    choose = smallButton(QString(), VORNButtonStyle::Kind::plain, [this] { vm.chooseBrumoLauncher(); });
    choose->setSymbol(QStringLiteral("folder"));
    // The button has a symbol and no title, so one text serves as both the tooltip and the
    // accessible name.
    const QString chooseHelp = localized("integrations.brumo.browse.help", "Choose launcher",
                                         "Tooltip for choosing the Brumo launcher");
    choose->setToolTip(chooseHelp);
    choose->setAccessibleName(chooseHelp);
    applyPath = smallButton(localized("integrations.brumo.apply", "Apply", "Apply button for the Brumo launcher path"),
                            VORNButtonStyle::Kind::primary, [this] { vm.save(Field::brumoPath, client); });
    detect = smallButton(localized("integrations.brumo.use_auto", "Detect Automatically",
                                   "Button that clears the Brumo path so the server detects the launcher"),
                         VORNButtonStyle::Kind::normal, [this] {
                             // The draft must be cleared before the save: save() is given only the
                             // field, not a value, so it works from what the view model holds at
                             // that moment.
                             vm.edit(&V::brumoPathDraft, QString());
                             vm.save(Field::brumoPath, client);
                         });
    cancel = smallButton(localized("integrations.brumo.cancel", "Cancel", "Cancel editing the Brumo launcher path"),
                         VORNButtonStyle::Kind::plain, [this] { vm.cancelEditingBrumoPath(); });
    // Made with no colour or text; refresh() supplies both before the section is shown.
    pill = new StatusPill(StatusPill::Status::custom(QColor(), QString(), true));
    change = smallButton(localized("integrations.brumo.change", "Change", "Button to edit the detected Brumo launcher path"),
                         VORNButtonStyle::Kind::normal, [this] { vm.beginEditingBrumoPath(); });
    // The casts give the list a single element type. The controls are of different classes, and a
    // braced list of mixed pointer types would not compile in a range for.
    for (QWidget* control : {static_cast<QWidget*>(path), static_cast<QWidget*>(choose),
                             static_cast<QWidget*>(applyPath), static_cast<QWidget*>(detect),
                             static_cast<QWidget*>(cancel), static_cast<QWidget*>(pill),
                             static_cast<QWidget*>(change)})
        line->addWidget(control, 0, Qt::AlignVCenter);
    return box;
}

// Copies the view model's state into the controls. It can run at any time and any number of times,
// since it reads everything afresh and keeps no state apart from the model rows.
void IntegrationsEnginesSection::refresh()
{
    const V& values = vm.values();
    // Taken once, so the sublabel, the visible controls and the pill all follow the same snapshot
    // of the launcher's state.
    const IntegrationsScreenVM::BrumoLauncherRow row = vm.brumoLauncherRow();
    launcher->setSublabel(row.sublabel);
    // Text being typed survives this, because the path field passes each edit to the same draft
    // that is read back here.
    path->setText(values.brumoPathDraft);
    for (QWidget* control : {static_cast<QWidget*>(path), static_cast<QWidget*>(choose),
                             static_cast<QWidget*>(applyPath)})
        control->setVisible(row.pathForm);
    applyPath->setEnabled(row.applyEnabled);
    // Detect and Cancel have conditions of their own, but these count only while the path form is
    // up. With pathForm false and showsCancel true, Cancel stays hidden and only the pill and
    // Change are visible.
    detect->setVisible(row.pathForm && row.showsDetect);
    cancel->setVisible(row.pathForm && row.showsCancel);
    pill->setVisible(!row.pathForm);
    change->setVisible(!row.pathForm);
    // Built anew each time so that it picks up both the current text and the current theme's
    // green.
    pill->setStatus(StatusPill::Status::custom(vornTheme().greenDot, row.pillText, true));
    pill->setToolTip(plainToolTip(row.pillTooltip));

    kvFormat->setSelection(values.brumoKvFormat);
    activations->setSelection(values.brumoActivations);
    concurrency->setSelection(values.brumoMaxConcurrentRequests);
    prefill->setOn(values.brumoAnePrefill);
    memory->setText(values.brumoMaxMemoryGb);
    ssdCache->setText(values.brumoSsdCacheGb);
    // One check for both limits, matching the single save behind the button.
    applyLimits->setEnabled(vm.hasPendingBrumoLimits());
    refreshModels();
}

// Replaces the model rows, but only when something they display has changed. It compares the
// displayed text, not the raw byte counts, so a change in memory use that formats to the same
// string leaves the rows alone.
void IntegrationsEnginesSection::refreshModels()
{
    // The engine's state can be absent, and its model list can be absent within it. Both cases
    // count as no models, so the code below needs no further checks.
    const QList<GlobalSettingsBrumoModel> served =
        vm.brumo() ? vm.brumo()->models.value_or(QList<GlobalSettingsBrumoModel> {}) : QList<GlobalSettingsBrumoModel> {};
    // One string per model, joining the id, log path and memory text with line breaks. A model
    // without a log path leaves an empty middle part. The order counts too, so the same models in
    // another order also cause a rebuild. Anything else a row comes to show must be added here, or
    // its changes will not appear.
    QStringList shown;
    for (const GlobalSettingsBrumoModel& model : served)
        shown << model.id + QLatin1Char('\n') + model.logPath.value_or(QString()) + QLatin1Char('\n')
                     + IntegrationsText::brumoModelMemory(model.memoryBytes, model.memoryBudgetBytes);
    // refresh() runs on every change signal, so this spares the rows from being rebuilt each time.
    // On the first call with no models both lists are empty and it returns here, which is right
    // because the prefill row was already made as the last one.
    if (shown == shownModels)
        return;
    shownModels = shown;
    for (Row* old : models) {
        // The old row leaves the layout at once, but is destroyed only when control returns to the
        // event loop.
        modelSlot->removeWidget(old);
        old->deleteLater();
    }
    // Emptied before the new rows are added, so modelRows() never mixes live rows with those
    // awaiting deletion.
    models.clear();
    for (qsizetype i = 0; i < served.size(); ++i) {
        const GlobalSettingsBrumoModel& model = served[i];
        auto* memoryText = new ThemeText(IntegrationsText::brumoModelMemory(model.memoryBytes, model.memoryBudgetBytes),
                                         themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textSecondary));
        // Keeps the memory figures on one line beside the model's id and log path.
        memoryText->setLines(ThemeText::Lines::single);
        // Only the final model is marked as the group's last row: with three models that is index
        // 2, and with one it is index 0.
        auto* made = new Row(model.id, model.logPath, std::nullopt, i == served.size() - 1, memoryText);
        modelSlot->addWidget(made);
        models.append(made);
    }
    // The prefill row is last only while no model rows follow it. Going from no models to one
    // clears the flag, and going back to none sets it again.
    prefillRow->setLast(served.isEmpty());
}
