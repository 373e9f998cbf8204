/*
 * Builds the form that picks a model, a target size and a long-prompt mode and starts or cancels a
 * context run, with the view model as the one holder of the choices. Presses go out through the
 * view model's setters or the Actions callbacks, and refresh() reads the result back into the
 * controls. The model picker and the target segments depend on lists that can change, so each sits
 * in a slot where it is replaced when its list differs. The constructor builds the fixed parts
 * first and ends with refresh(), which creates those two. After that, refresh() has to run
 * whenever the view model changes.
 */
#include "AppView/Screens/Benchmarks/ContextBenchConfiguration.h"

#include "AppView/Screens/Benchmarks/ContextBenchViews.h"
#include "AppView/Screens/Benchmarks/GPUPowerBenchNotice.h"
#include "AppView/ViewModels/Benchmarks/ContextBenchScreenVM.h"
#include "AppView/ViewModels/Benchmarks/ContextBenchText.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A row's trailing control whose content is replaced when its options change.
QWidget* holder(QVBoxLayout*& slot)
{
    // The box starts without a parent and is meant to be handed straight to a Row. Its layout goes
    // back through the reference, so the rebuild methods can put a new widget in the same place
    // later.
    auto* box = new QWidget;
    slot = new QVBoxLayout(box);
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setSpacing(0);
    return box;
}

// A count of zero reads as still loading, which is also what the constructor passes before the
// first refresh; a count of 3 gives "Models available: 3".
QString modelsSubtitle(qsizetype count)
{
    return count == 0 ? localized("bench.context.subtitle.loading_models", "Loading models…",
                                  "Context benchmark before its models arrive")
                      : localized("bench.context.subtitle.model_count", "Models available: %1",
                                  "Context benchmark model count")
                            .arg(count);
}

}

// The parameter vm hides the member of the same name in this body, so the lambdas, which capture
// this alone, have to write this->vm. The same holds for actions.
ContextBenchConfiguration::ContextBenchConfiguration(ContextBenchScreenVM& vm, Actions actions, QWidget* parent)
    : QWidget(parent), vm(vm), actions(std::move(actions))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header = new SectionHeader(localized("bench.context.section.configuration", "Configuration",
                                         "Section header of the context benchmark form"),
                               modelsSubtitle(0));
    column->addWidget(header);

    auto* modelRow = new Row(localized("bench.context.row.model.label", "Model", "Context benchmark model row"),
                             localized("bench.context.row.model.sub", "Loaded or unloaded — server will load on demand",
                                       "Sublabel of the context benchmark model row"),
                             std::nullopt, false, holder(modelSlot));
    // The notice starts with the current model, and refresh() gives it the new one after each
    // change of selection.
    powerNotice = new GPUPowerBenchNotice(vm.selectedModel());
    auto* targetRow = new Row(localized("bench.context.row.target.label", "Maximum context to test",
                                        "Context benchmark target row"),
                              localized("bench.context.row.target.sub",
                                        "The search stops at this size; larger targets take longer to verify",
                                        "Sublabel of the context benchmark target row"),
                              std::nullopt, false, holder(targetSlot));
    // The option values "context" and "speed" are compared with the view model's prefillPriority()
    // and are also the strings sent to choosePriority, so they must stay in step with it whatever
    // the labels say.
    priority = new Segmented(vm.prefillPriority(), QString(),
                             {{QStringLiteral("context"),
                               localized("prefill_priority.option.max_context", "Max Context", "Long-prompt handling")},
                              {QStringLiteral("speed"),
                               localized("prefill_priority.option.speed", "Full Speed", "Long-prompt handling")}},
                             [this](const QVariant& value) {
                                 // The control shows the view model's value, saved or rolled back.
                                 priority->setSelection(this->vm.prefillPriority());
                                 // The request goes out after the control was set back to the
                                 // stored value. A new mode therefore shows when the view model
                                 // has taken it and a refresh reads it.
                                 this->actions.choosePriority(value.toString());
                             },
                             QStringList{QStringLiteral("arrow.up.left.and.arrow.down.right"),
                                         QStringLiteral("speedometer")});
    auto* priorityRow = new Row(localized("bench.context.row.priority.label", "Long Prompt Handling",
                                          "Context benchmark long-prompt row"),
                                localized("bench.context.row.priority.sub",
                                          "Mirrors the global setting and saves immediately — serving uses the same "
                                          "mode, so the measured value stays valid",
                                          "Sublabel of the context benchmark long-prompt row"),
                                std::nullopt, false, priority);

    auto* buttons = new QWidget;
    auto* buttonLine = new QHBoxLayout(buttons);
    buttonLine->setContentsMargins(0, 0, 0, 0);
    buttonLine->addStretch(1);
    // One button serves both actions. The run state is read at the moment of the press, so the
    // callback need not be changed when refresh() switches the label between start and cancel.
    action = new VORNButton(QString(), {}, [this] {
        if (this->vm.running())
            this->actions.cancel();
        else
            this->actions.run();
    });
    buttonLine->addWidget(action, 0, Qt::AlignVCenter);

    column->addWidget(new ListGroup({modelRow, powerNotice, targetRow, priorityRow,
                                     new FreeRow(false, 10, ContextBenchViews::warningCallout()),
                                     new FreeRow(true, 10, buttons)}));
    // Creates the picker and the target segments and gives the button its text and style. It must
    // come last, since it uses the header, the notice, both slots, the priority control and the
    // button.
    refresh();
}

// Replaces the model picker when the list of ids, or their order, is no longer the one it was
// built from.
void ContextBenchConfiguration::rebuildModels()
{
    QList<PopupOption> options{{QString(), localized("bench.context.model.placeholder", "Select a model…",
                                                     "Placeholder of the context benchmark model picker")}};
    // The ids are collected beside the options, with the placeholder's empty id first, because
    // they are what the next call compares.
    QList<QVariant> values{QString()};
    for (const ModelDTO& model : vm.models()) {
        options.append({model.id, model.loaded ? localized("bench.context.model.loaded_badge", "%1 • loaded",
                                                           "A loaded model in the context benchmark picker")
                                                     .arg(model.id)
                                               : model.id});
        values << model.id;
    }
    // Keeping the picker for an equal list also matters for its own callback: a choice sets the
    // model id, and the resulting selectionChanged can lead back here while that callback is still
    // running. Deleting the picker then would destroy it under its own feet.
    if (models && values == modelValues)
        return;
    modelValues = values;
    // On the first call models is null and the delete does nothing. Later it takes the old picker
    // out of the slot, so the new one does not end up below it.
    delete models;
    models = new Popup(vm.selectedModelId(), QString(), options,
                       [this](const QVariant& v) { vm.setSelectedModelId(v.toString()); }, 320);
    modelSlot->addWidget(models);
}

// Replaces the target segments when the view model offers other sizes, for instance when another
// model is chosen. If {8192, 16384} becomes {8192, 16384, 32768}, the lists differ and the control
// is built anew with three segments.
void ContextBenchConfiguration::rebuildTargets()
{
    const QList<qint64> offered = vm.availableTargetOptions();
    if (targets && offered == targetValues)
        return;
    targetValues = offered;
    QList<PopupOption> options;
    for (qint64 size : offered)
        options.append({QVariant::fromValue(size), ContextBenchText::targetLabel(size)});
    delete targets;
    // Selection and options are both wrapped from qint64, so the variants have the same type when
    // compared, and toLongLong reads the choice back without loss.
    targets = new Segmented(QVariant::fromValue(vm.targetTokens()), QString(), options,
                            [this](const QVariant& v) { vm.setTargetTokens(v.toLongLong()); });
    targetSlot->addWidget(targets);
}

// Safe to call repeatedly: it copies state from the view model to the controls and rebuilds a list
// control when its options differ.
void ContextBenchConfiguration::refresh()
{
    const bool running = vm.running();
    header->subtitleText()->setText(modelsSubtitle(vm.models().size()));
    // Must come before the selection is set, since the first call creates the picker that the next
    // line uses.
    rebuildModels();
    // A picker that was kept still needs the current id; a new one already got it when it was
    // built.
    models->setSelection(vm.selectedModelId());
    powerNotice->setModel(vm.selectedModel());
    rebuildTargets();
    // Follows rebuildTargets() for the same reason, and also picks up a target that was clamped
    // without a change in the offered sizes.
    targets->setSelection(QVariant::fromValue(vm.targetTokens()));
    targets->setEnabled(!running);
    priority->setSelection(vm.prefillPriority());
    priority->setEnabled(!running);
    if (running) {
        action->setText(localized("common.cancel", "Cancel", "Generic Cancel button label"));
        action->setSymbol(QStringLiteral("stop.fill"));
        action->setButtonStyle({VORNButtonStyle::Kind::destructive, VORNButtonStyle::Size::regular});
        // Cancel stays available for the whole run; enabling it here undoes a start button that
        // canRun() had disabled.
        action->setEnabled(true);
    } else {
        action->setText(localized("bench.context.button.run", "Start Benchmark", "Context benchmark start button"));
        action->setSymbol(QStringLiteral("play.fill"));
        action->setButtonStyle({VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular});
        // Whether a run may start is the view model's decision, so the form checks neither model
        // nor target itself.
        action->setEnabled(vm.canRun());
    }
}
