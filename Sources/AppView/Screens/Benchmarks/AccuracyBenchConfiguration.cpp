/*
 * Builds the rows of the configuration section once and afterwards pushes values into them. The
 * constructor creates the controls with starting values, and setChoices replaces these with the
 * ones from an AccuracyBenchChoices. Input takes the opposite way: a control's callback passes the
 * new value to a function in `actions`, and the owner is expected to answer with another
 * setChoices. The model popup is the one control that gets replaced: showModels builds a new one
 * when the model list differs from the list it was built from.
 */
#include "AppView/Screens/Benchmarks/AccuracyBenchConfiguration.h"

#include "AppView/Screens/Benchmarks/AccuracyBenchGrid.h"
#include "AppView/Screens/Benchmarks/GPUPowerBenchNotice.h"
#include "AppView/ViewModels/Benchmarks/AccuracyBenchText.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The selection is handed to the control as a qint64 in the constructor and in setChoices, and the
// callback reads the chosen value back with toLongLong, so the values listed here must be
// integers.
QList<PopupOption> batchOptions()
{
    QList<PopupOption> options;
    for (const auto& [value, label] : AccuracyBenchText::batchSizeOptions())
        options.append({QVariant::fromValue(value), label});
    return options;
}

}

// The callbacks call the functions in `actions` without testing them, and calling an empty
// std::function throws, so the owner has to fill in all six. They are looked up at the time of the
// call, through `this`.
AccuracyBenchConfiguration::AccuracyBenchConfiguration(AccuracyBenchChoiceActions givenActions, QWidget* parent)
    : QWidget(parent), actions(std::move(givenActions))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    sectionHeader = new SectionHeader(
        localized("bench.accuracy.section.configuration", "Configuration",
                  "Section header for the Accuracy Bench configuration block"),
        AccuracyBenchText::configurationSubtitle(false, 0));
    column->addWidget(sectionHeader);

    // The popup sits in a holder of its own, so showModels can swap it through modelSlot while the
    // row around it stays the same.
    auto* modelHolder = new QWidget;
    modelSlot = new QHBoxLayout(modelHolder);
    modelSlot->setContentsMargins(0, 0, 0, 0);
    auto* modelRow = new Row(localized("bench.accuracy.row.model.label", "Model", "Row label for the Accuracy Bench model picker"),
                             localized("bench.accuracy.row.model.sub", "Loaded models are listed first",
                                       "Sublabel under the Accuracy Bench model picker"),
                             std::nullopt, false, modelHolder);

    // Starts at 4, the same batch size a default AccuracyBenchChoices carries.
    batch = new Segmented(QVariant::fromValue(qint64(4)), QString(), batchOptions(),
                          [this](const QVariant& value) { actions.chooseBatchSize(value.toLongLong()); });
    auto* batchRow = new Row(localized("bench.accuracy.row.batch_size.label", "Batch size",
                                       "Row label for the Accuracy Bench batch-size selector"),
                             localized("bench.accuracy.row.batch_size.sub",
                                       "Higher batches finish faster but use more memory",
                                       "Sublabel under the Accuracy Bench batch-size selector"),
                             std::nullopt, false, batch);

    thinking = new RowSwitch(false, [this](bool on) { actions.chooseThinking(on); });
    auto* thinkingRow = new Row(localized("bench.accuracy.row.thinking.label", "Extended thinking",
                                          "Row label for the Accuracy Bench extended-thinking toggle"),
                                localized("bench.accuracy.row.thinking.sub",
                                          "Enable per-question reasoning traces (slower)",
                                          "Sublabel under the Accuracy Bench extended-thinking toggle"),
                                std::nullopt, false, thinking);

    auto* benchmarks = new QWidget;
    auto* stack = new QVBoxLayout(benchmarks);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    auto* title = new ThemeText(localized("bench.accuracy.benchmarks.title", "Benchmarks",
                                          "Inline label above the Accuracy Bench benchmark grid"),
                                themeFont(13, QFont::Medium), themeColor(&VORNTheme::text));
    title->setLines(ThemeText::Lines::single);
    benchmarksLine = new ThemeText(AccuracyBenchText::benchmarksSubtitle(0), themeFont(11.5),
                                   themeColor(&VORNTheme::textSecondary));
    benchmarksLine->setLines(ThemeText::Lines::single);
    titleLine->addWidget(title, 0, Qt::AlignVCenter);
    titleLine->addWidget(benchmarksLine, 1, Qt::AlignVCenter);
    stack->addLayout(titleLine);
    benchmarkGrid = new AccuracyBenchGrid([this](const QString& key) { actions.toggleBenchmark(key); },
                                          [this](const QString& key, qint64 count) {
                                              actions.chooseSampleSize(key, count);
                                          });
    stack->addWidget(benchmarkGrid);

    auto* buttonLine = new QWidget;
    auto* buttons = new QHBoxLayout(buttonLine);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addStretch(1);
    addingSpinner = new Spinner(12, themeColor(&VORNTheme::textSecondary));
    // An explicit hide keeps the spinner out of sight when the section itself is shown; setChoices
    // alone decides when it appears.
    addingSpinner->hide();
    // The button has no text until the first setChoices gives it one.
    add = new VORNButton(QString(), {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular},
                         [this] { actions.submit(); });
    buttons->addWidget(addingSpinner);
    buttons->addWidget(add);

    powerNotice = new GPUPowerBenchNotice(std::nullopt);
    column->addWidget(new ListGroup({modelRow, powerNotice, batchRow, thinkingRow, new FreeRow(false, 10, benchmarks),
                                     new FreeRow(true, 8, buttonLine)}));
    // Comes after modelSlot and powerNotice exist, because showModels uses both. shownModels is
    // still empty as an optional, which is not equal to an empty list, so this call builds a popup
    // and modelPopup() is not null once the constructor is done.
    showModels({}, QString());
}

// Keeps the popup while the list is unchanged and only moves its selection; a different list means
// a new popup, since the options are passed at construction.
void AccuracyBenchConfiguration::showModels(const QList<ModelDTO>& list, const QString& selection)
{
    // Done before the early return, because the selected model can change while the list stays the
    // same.
    powerNotice->setModel(list, selection);
    if (shownModels == list) {
        models->setSelection(selection);
        return;
    }
    shownModels = list;
    // Deleting the popup also takes it out of modelSlot, and on the first call the pointer is
    // null, which delete ignores. A pointer obtained earlier from modelPopup() is dangling from
    // here on, so callers must ask again after the list has changed.
    delete models;
    QList<PopupOption> options;
    for (const auto& [value, label] : AccuracyBenchText::modelOptions(list))
        options.append({value, label});
    models = new Popup(selection, QString(), options,
                       [this](const QVariant& value) { actions.chooseModel(value.toString()); }, 320);
    modelSlot->addWidget(models);
}

// Can be called as often as needed: it sets every control from `choices` and depends on no earlier
// call.
void AccuracyBenchConfiguration::setChoices(const AccuracyBenchChoices& choices)
{
    sectionHeader->subtitleText()->setText(
        AccuracyBenchText::configurationSubtitle(!choices.models.isEmpty(), choices.selected.size()));
    showModels(choices.models, choices.modelId);
    batch->setSelection(QVariant::fromValue(choices.batchSize));
    thinking->setOn(choices.enableThinking);
    benchmarksLine->setText(AccuracyBenchText::benchmarksSubtitle(choices.selected.size()));
    benchmarkGrid->setSelection(choices.selected, choices.sampleSizes, choices.defaultSampleSize);
    // With canSubmit and isAdding both true the button is disabled and the spinner shows, so a
    // second press cannot queue the run twice while the first request is under way.
    add->setEnabled(choices.canSubmit && !choices.isAdding);
    addingSpinner->setVisible(choices.isAdding);
    if (choices.isAdding) {
        add->setText(localized("bench.accuracy.button.adding", "Adding…",
                               "Accuracy Bench add-to-queue button label while the request is in flight"));
        // The same button serves both states, so each branch sets text and symbol; without this
        // line the play symbol would stay beside the adding label.
        add->setSymbol(QString());
    } else {
        add->setText(localized("bench.accuracy.button.add", "Add to Queue & Run",
                               "Accuracy Bench primary button that adds the configured run to the queue"));
        add->setSymbol(QStringLiteral("play.fill"));
    }
    // The two labels differ in width, so the layout has to ask the button for its size again.
    add->updateGeometry();
}
