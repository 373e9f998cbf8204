/*
 * Lays out the context benchmark screen and ties its parts to the signals of the view model. The
 * form's actions go to the view model together with the current client, and its signals come back
 * to refresh the form, the progress card, the error banner and the result. The card and the result
 * live in layout slots that are refilled with new widgets at each change. Signals report later
 * changes alone, so the constructor draws the present state itself.
 */
#include "AppView/Screens/Benchmarks/ContextBenchScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Benchmarks/ContextBenchConfiguration.h"
#include "AppView/Screens/Benchmarks/ContextBenchViews.h"
#include "AppView/Screens/Common/LayoutSlot.h"
#include "AppView/ViewModels/Benchmarks/ContextBenchScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/ScreenHeader.h"

#include <QVBoxLayout>

// shownModelId starts as the model already selected, so the first selectionChanged with the same
// id does not clamp the target.
ContextBenchScreen::ContextBenchScreen(AppServices& services, ContextBenchScreenVM& vm, QWidget* parent)
    : QWidget(parent), services(services), vm(vm), shownModelId(vm.selectedModelId())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ScreenHeader(
        localized("bench.context.header.eyebrow", "Context Benchmark", "Eyebrow of the Context benchmark screen"),
        localized("bench.context.header.title", "Measure usable context", "Title of the Context benchmark screen"),
        localized("bench.context.header.subtitle",
                  "Finds the largest context window this machine can actually prefill for a model, then applies it "
                  "to the model's Context Window setting.",
                  "Subtitle of the Context benchmark screen")));
    // The client is asked from the services at each press instead of being kept, so an action uses
    // the one that is current then.
    config = new ContextBenchConfiguration(
        vm, {[this] { this->vm.runBenchmark(this->services.client()); },
             [this] { this->vm.cancelBenchmark(this->services.client()); },
             [this](const QString& value) { this->vm.setPrefillPriority(value, this->services.client()); }});
    column->addWidget(config);
    progressSlot = LayoutSlot::addTo(column);
    messages = new MessageBanner(std::nullopt, std::nullopt);
    messages->setDismiss([this] { this->vm.dismissError(); });
    column->addWidget(messages);
    resultSlot = LayoutSlot::addTo(column);
    column->addStretch(1);

    // These three signals need nothing but a refresh of the form. runChanged is connected again
    // below for the progress card.
    for (auto changed : {&ContextBenchScreenVM::modelsChanged, &ContextBenchScreenVM::prefillPriorityChanged,
                         &ContextBenchScreenVM::runChanged})
        connect(&vm, changed, config, &ContextBenchConfiguration::refresh);
    connect(&vm, &ContextBenchScreenVM::selectionChanged, this, &ContextBenchScreen::selectionChanged);
    connect(&vm, &ContextBenchScreenVM::runChanged, this, &ContextBenchScreen::showRun);
    connect(&vm, &ContextBenchScreenVM::resultChanged, this, &ContextBenchScreen::showResult);
    connect(&vm, &ContextBenchScreenVM::lastErrorChanged, this,
            [this] { messages->setMessages(this->vm.lastError(), std::nullopt); });
    // The view model may already hold a run, a result or an error when the screen is built, and no
    // signal would repeat it.
    showRun();
    showResult();
    messages->setMessages(vm.lastError(), std::nullopt);
}

void ContextBenchScreen::selectionChanged()
{
    // A newly chosen model keeps the target within the sizes it can hold.
    if (vm.selectedModelId() != shownModelId) {
        // Stored before the clamp: should clampTargetToModel() raise selectionChanged itself, the
        // nested call finds equal ids and does not clamp again.
        shownModelId = vm.selectedModelId();
        vm.clampTargetToModel();
    }
    // Also runs when the id is the same, since the signal can stand for a change of target.
    config->refresh();
}

void ContextBenchScreen::showRun()
{
    // The card has no link to the view model, so each runChanged builds a new one from the current
    // message and progress. Without a run, a null widget is passed.
    LayoutSlot::fill(progressSlot, vm.running() ? ContextBenchViews::progressCard(vm.message(), vm.progress()) : nullptr);
}

void ContextBenchScreen::showResult()
{
    LayoutSlot::fill(resultSlot, vm.result() ? ContextBenchViews::resultSection(*vm.result()) : nullptr);
}

void ContextBenchScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Called at each showing, not just the first, with the client that is current at that time.
    vm.start(&services.client());
}
