/*
 * Builds the form that chooses what to quantize and starts the job. A pick in one of the three
 * pickers goes straight into the view model, and nothing is redrawn at that point. The display
 * changes when refresh() is called, which reads the view model again and rebuilds the picker
 * entries, the row visibility and the Start button. An empty path means that no model is chosen,
 * both in the picker entries and in the tests that show the sensitivity row and enable Start.
 */
#include "AppView/Screens/Quantization/QuantizationSourceSection.h"

#include "AppView/Screens/Quantization/QuantizationPickerSlot.h"
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/PopupOption.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The first entry carries an empty path, so picking it clears the choice. A model is labelled with
// its source repository when it has one, else with its name: repository "org/a" and size "14 GB"
// give "org/a (14 GB)".
QList<PopupOption> modelEntries(const char* key, const char* placeholder, const char* comment,
                                const QList<ZQModelInfo>& models)
{
    QList<PopupOption> options{{QString(), localized(key, placeholder, comment)}};
    for (const ZQModelInfo& model : models)
        options.append({model.path, model.sourceRepoId.value_or(model.name) + QStringLiteral(" (") +
                                        model.sizeFormatted + u')'});
    return options;
}

}

QuantizationSourceSection::QuantizationSourceSection(QuantizationScreenVM& vm, std::function<void()> onStart,
                                                     QWidget* parent)
    : QWidget(parent)
    , vm(vm)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    head = new SectionHeader(localized("quant.source.title", "Source Model", "Heading of the quantization form"),
                             subtitle());
    column->addWidget(head);

    // The parameter `vm` refers to the caller's view model, so the lambdas stay usable after the
    // constructor returns, for as long as that view model lives.
    sourceSlot = new QuantizationPickerSlot(320, [&vm](const QVariant& value) { vm.setSelectedModelPath(value.toString()); });
    sensitivitySlot = new QuantizationPickerSlot(
        320, [&vm](const QVariant& value) { vm.setSensitivityModelPath(value.toString()); });
    // The level travels as a double inside the QVariant, matching the values that levelOptions()
    // puts into its entries.
    levelSlot = new QuantizationPickerSlot(130, [&vm](const QVariant& value) { vm.setZqLevel(value.toDouble()); });
    auto* source = new Row(localized("quant.source.row.source.label", "Source", "Row of the source model picker"),
                           localized("quant.source.row.source.sub", "Only full-precision models can be quantized",
                                     "Sublabel of the source model picker"),
                           std::nullopt, false, sourceSlot);
    sensitivity = new Row(
        localized("quant.source.row.sensitivity.label", "Sensitivity model", "Row of the sensitivity model picker"),
        localized("quant.source.row.sensitivity.sub",
                  "Use a quantized variant to analyze layer sensitivity with ~4× less memory",
                  "Sublabel of the sensitivity model picker"),
        std::nullopt, false, sensitivitySlot);
    auto* level = new Row(localized("quant.source.row.level.label", "Zq level", "Row of the level picker"),
                          localized("quant.source.row.level.sub", "Lower bits = smaller, faster, less accurate",
                                    "Sublabel of the level picker"),
                          std::nullopt, false, levelSlot);

    // The stretch comes first and takes the spare width, which pushes the spinner and the button
    // to the right edge.
    auto* startBox = new QWidget;
    auto* startLine = new QHBoxLayout(startBox);
    startLine->setContentsMargins(0, 0, 0, 0);
    startLine->setSpacing(2);
    startLine->addStretch(1);
    spinner = new Spinner(12);
    startLine->addWidget(spinner);
    // Created without a label: showStart() sets text, symbol and enabled state through the
    // refresh() below.
    start = new VORNButton(QString(), {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular},
                           std::move(onStart));
    startLine->addWidget(start);
    column->addWidget(new ListGroup({source, sensitivity, level, new FreeRow(true, 6, startBox)}));
    // Has to come last, since it uses the heading, the three slots, the sensitivity row, the
    // spinner and the button, which must all exist by then.
    refresh();
}

void QuantizationSourceSection::refresh()
{
    head->subtitleText()->setText(subtitle());
    sourceSlot->showOptions(vm.selectedModelPath(), modelOptions());
    const QList<ZQModelInfo> candidates = vm.sensitivityCandidates();
    // The row needs both a chosen source model and at least one candidate. With two candidates but
    // no source chosen it stays hidden. Its picker is still refilled below, so the entries are
    // current when the row appears.
    sensitivity->setVisible(!candidates.isEmpty() && !vm.selectedModelPath().isEmpty());
    sensitivitySlot->showOptions(vm.sensitivityModelPath(), sensitivityOptions());
    levelSlot->showOptions(vm.zqLevel(), levelOptions());
    showStart();
}

Popup* QuantizationSourceSection::sourcePicker() const { return sourceSlot->picker(); }
Popup* QuantizationSourceSection::sensitivityPicker() const { return sensitivitySlot->picker(); }
Popup* QuantizationSourceSection::levelPicker() const { return levelSlot->picker(); }

QString QuantizationSourceSection::subtitle() const
{
    // Until the list has loaded, a count would read as a result; afterwards 0 is a real answer and
    // is shown as such.
    if (!vm.modelsLoaded())
        return localized("quant.source.subtitle.loading", "Loading…", "Subtitle while the model list loads");
    return localized("quant.source.subtitle.available", "Full-precision models available: %1",
                     "Subtitle of the source model section: how many models can be quantized")
        .arg(vm.models().size());
}

QList<PopupOption> QuantizationSourceSection::modelOptions() const
{
    return modelEntries("quant.source.option.select", "Select a model…", "First entry of the source model picker",
                        vm.models());
}

QList<PopupOption> QuantizationSourceSection::sensitivityOptions() const
{
    return modelEntries("quant.source.option.no_sensitivity", "None (use source model)",
                        "First entry of the sensitivity model picker", vm.sensitivityCandidates());
}

QList<PopupOption> QuantizationSourceSection::levelOptions() const
{
    // Read anew at each refresh, so the level labels follow the view model's current suffix. The
    // suffix changes only the text; the value of an entry stays the plain level.
    const QString suffix = vm.variantSuffix();
    QList<PopupOption> options;
    for (double level : QuantizationScreenVM::levelValues)
        options.append({level, QStringLiteral("Zq") + QuantizationScreenVM::levelText(level) + suffix});
    return options;
}

// Takes the whole look of the button from isStarting(). While a job starts, the spinner takes the
// place of the symbol and the button is disabled, so a second press cannot start another job.
void QuantizationSourceSection::showStart()
{
    const bool starting = vm.isStarting();
    spinner->setVisible(starting);
    start->setText(starting ? localized("quant.button.starting", "Starting…", "Start button while the job starts")
                            : localized("quant.button.start", "Start Quantization", "Starts a quantization job"));
    start->setSymbol(starting ? QString() : QStringLiteral("sparkles"));
    start->setEnabled(!starting && !vm.selectedModelPath().isEmpty());
}
