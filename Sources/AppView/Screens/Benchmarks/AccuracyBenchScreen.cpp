/*
 * Connects the accuracy benchmark view model to the widgets of the screen. User actions go to the
 * view model through callbacks; its change signals come back to four show methods, which read the
 * current values and hand them to the sections. showResults also creates and deletes the text
 * export, which exists only while there are results. Clearing takes a longer path: the button
 * opens a question, and only its "Clear all" answer resets the results. The constructor must
 * create the sections before the first show call, as these use them unchecked.
 */
#include "AppView/Screens/Benchmarks/AccuracyBenchScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchConfiguration.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchQueue.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchResults.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchTextExport.h"
#include "AppView/ViewModels/Benchmarks/AccuracyBenchScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/ScreenHeader.h"
#include "Theme/VORNThemeBinder.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

AccuracyBenchScreen::AccuracyBenchScreen(AppServices& services, AccuracyBenchScreenVM& vm, QWidget* parent)
    : QWidget(parent), services(services), vm(vm)
{
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ScreenHeader(
        localized("bench.accuracy.header.eyebrow", "Accuracy Benchmark", "Eyebrow label above the Accuracy Bench screen header"),
        localized("bench.accuracy.header.title", "Measure model accuracy", "Accuracy Bench screen primary header"),
        localized("bench.accuracy.header.subtitle",
                  "Queue benchmarks across models. Results accumulate until you reset them. Resume across app "
                  "launches via the server-side queue.",
                  "Accuracy Bench screen subtitle explaining queueing behavior")));

    // Each action reads the client when the user acts.
    config = new AccuracyBenchConfiguration({
        [this](const QString& id) { this->vm.setSelectedModelId(id); },
        [this](qint64 size) { this->vm.setBatchSize(size); },
        [this](bool on) { this->vm.setEnableThinking(on); },
        [this](const QString& key) { this->vm.toggleBenchmark(key); },
        [this](const QString& key, qint64 count) { this->vm.setSampleSize(key, count); },
        [this] { this->vm.addToQueue(this->services.client()); },
    });
    // The this-> is needed: a bare vm or services would name the constructor's parameter, which
    // the lambdas do not capture.
    queueSection = new AccuracyBenchQueue([this] { this->vm.cancelRunning(this->services.client()); },
                                          [this](qint64 index) { this->vm.removeFromQueue(this->services.client(), index); });
    messages = new MessageBanner(std::nullopt, std::nullopt);
    messages->setDismiss([this] { this->vm.dismissError(); });
    resultsSection = new AccuracyBenchResults([this] { confirmClear(); });
    column->addWidget(config);
    column->addWidget(queueSection);
    column->addWidget(messages);
    column->addWidget(resultsSection);
    column->addStretch(1);

    // The list compiles only while these signals share one signature, since the loop variable has
    // a single type. A signal with other parameters needs its own connect.
    for (auto changed : {&AccuracyBenchScreenVM::selectedModelIdChanged, &AccuracyBenchScreenVM::selectedBenchmarksChanged,
                         &AccuracyBenchScreenVM::sampleSizesChanged, &AccuracyBenchScreenVM::batchSizeChanged,
                         &AccuracyBenchScreenVM::enableThinkingChanged, &AccuracyBenchScreenVM::modelsChanged,
                         &AccuracyBenchScreenVM::isAddingChanged})
        connect(&vm, changed, this, &AccuracyBenchScreen::showChoices);
    connect(&vm, &AccuracyBenchScreenVM::statusChanged, this, &AccuracyBenchScreen::showStatus);
    connect(&vm, &AccuracyBenchScreenVM::resultsChanged, this, &AccuracyBenchScreen::showResults);
    connect(&vm, &AccuracyBenchScreenVM::lastErrorChanged, this, &AccuracyBenchScreen::showError);
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, [this] {
        showStatus();
        showResults();
    });
    // Signals tell only of later changes, and the view model may already hold a queue, results or
    // an error from before, so each section is filled once here.
    showChoices();
    showStatus();
    showResults();
    showError();
}

void AccuracyBenchScreen::showChoices()
{
    AccuracyBenchChoices choices;
    choices.models = vm.models();
    choices.modelId = vm.selectedModelId();
    choices.batchSize = vm.batchSize();
    choices.enableThinking = vm.enableThinking();
    choices.selected = vm.selectedBenchmarks();
    choices.sampleSizes = vm.sampleSizes();
    choices.defaultSampleSize = AccuracyBenchScreenVM::defaultSampleSize;
    choices.isAdding = vm.isAdding();
    choices.canSubmit = vm.canSubmit();
    config->setChoices(choices);
}

void AccuracyBenchScreen::showStatus()
{
    queueSection->setStatus(vm.status(), vm.serverUnreachable());
}

void AccuracyBenchScreen::showResults()
{
    resultsSection->setResults(vm.results());
    if (vm.results().isEmpty()) {
        // Deleting the widget also takes it out of the layout. The pointer must be cleared with
        // it, because textExport() hands it out and the next call tests it.
        delete exportSection;
        exportSection = nullptr;
        return;
    }
    if (!exportSection) {
        exportSection = new AccuracyBenchTextExport;
        // With header, configuration, queue, banner and results at 0 to 4, the export goes in at 5
        // and the closing stretch moves to 6.
        column->insertWidget(column->indexOf(resultsSection) + 1, exportSection);
    }
    exportSection->setResults(vm.results());
}

void AccuracyBenchScreen::showError()
{
    messages->setMessages(vm.lastError(), std::nullopt);
}

// Erasing every result cannot be undone: it is asked first, with Cancel the
// answer of Return and Escape.
void AccuracyBenchScreen::confirmClear()
{
    // While a question is open, a further press does nothing, so asking refers to one box at most.
    if (asking)
        return;
    const QString title = localized("bench.accuracy.results.clear_confirm", "Clear all results?",
                                    "Question before the Accuracy Bench results are erased");
    asking = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    asking->setInformativeText(localized("bench.accuracy.results.clear_confirm_detail",
                                         "This cannot be undone.",
                                         "Detail of the question before the Accuracy Bench results are erased"));
    asking->setWindowModality(Qt::WindowModal);
    // The box deletes itself after closing, so nothing else may delete it, and asking has to be
    // cleared in the finished handler.
    asking->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* clear = asking->addButton(localized("bench.accuracy.results.clear_all", "Clear all",
                                                     "Button in the Accuracy Bench results header that resets the "
                                                     "result list"),
                                           QMessageBox::DestructiveRole);
    QPushButton* cancel = asking->addButton(localized("common.cancel", "Cancel", "Generic Cancel button label"),
                                            QMessageBox::RejectRole);
    asking->setDefaultButton(cancel);
    asking->setEscapeButton(cancel);
    QMessageBox* box = asking;
    connect(box, &QMessageBox::finished, this, [this, box, clear] {
        asking = nullptr;
        // Compared by button, because with added buttons the number that finished carries does not
        // reliably name the choice. Any other way of closing leaves the results alone.
        if (box->clickedButton() == clear)
            vm.resetResults(services.client());
    });
    // Returns at once rather than waiting for the answer, so everything that depends on it lives
    // in the finished handler.
    box->open();
}

void AccuracyBenchScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on every show, also when a minimised window comes back, so start must bear being called
    // again while it is already polling.
    vm.start(&services.client());
}
