/*
 * Shows the optional quantization settings as a collapsible group and keeps it in step with the
 * view model. User input goes one way, from a switch or the picker through its callback into a
 * setter of the view model. The other way is refresh(), which reads the view model again and
 * writes the result to the widgets. The section keeps no settings of its own, so whoever changes
 * the view model has to see that refresh() runs afterwards.
 */
#include "AppView/Screens/Quantization/QuantizationAdvancedSection.h"

#include "AppView/Screens/Common/BenchDisclosure.h"
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/PopupOption.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/Segmented.h"
#include "Theme/ThemeFont.h"

#include <QVBoxLayout>

namespace {

// Only the selected source model's type carries Engram tables.
bool hasEngram(const ZQModelInfo* model) { return model && model->modelType == QStringLiteral("deepseek_v41"); }

// Chooses the sublabel by whether the source model has MTP heads, so that the disabled switch
// explains itself.
QString mtpSublabel(bool available)
{
    return available ? localized("quant.advanced.preserve_mtp.sub.available",
                                 "Keep multi-token prediction heads in the quantized output",
                                 "Sublabel of Preserve MTP for a model with MTP heads")
                     : localized("quant.advanced.preserve_mtp.sub.unavailable",
                                 "Unavailable — source model has no MTP heads",
                                 "Sublabel of Preserve MTP for a model without MTP heads");
}

}

// The callbacks capture the view model by reference, not this widget, so the view model has to
// outlive the section.
QuantizationAdvancedSection::QuantizationAdvancedSection(QuantizationScreenVM& vm, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString title = localized("quant.advanced.title", "Advanced settings", "Disclosure of the advanced options");
    header = new BenchDisclosure(title, title, vm.advancedOpen(), [&vm](bool open) { vm.setAdvancedOpen(open); });
    header->setFont(themeCapsFont(11, QFont::DemiBold, 0.6));
    // The whole header line is the hit area.
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* headerLine = new QVBoxLayout;
    headerLine->setContentsMargins(14, 10, 14, 6);
    headerLine->addWidget(header);
    column->addLayout(headerLine);

    textToggle = new RowSwitch(vm.textOnly(), [&vm](bool on) { vm.setTextOnly(on); });
    textOnly = new Row(localized("quant.advanced.text_only.label", "Text only", "Switch of the text-only output"),
                       localized("quant.advanced.text_only.sub",
                                 "Exclude vision encoder weights (~2-3% smaller, text-only output)",
                                 "Sublabel of the text-only switch"),
                       std::nullopt, false, textToggle);
    mtpToggle = new RowSwitch(vm.preserveMtp(), [&vm](bool on) { vm.setPreserveMtp(on); });
    // Built with the "unavailable" text as a start value; refresh() at the end of the constructor
    // replaces it if the source model has MTP heads.
    preserveMtp = new Row(localized("quant.advanced.preserve_mtp.label", "Preserve MTP", "Switch of the MTP heads"),
                          mtpSublabel(false), std::nullopt, false, mtpToggle);
    engramToggle = new RowSwitch(vm.preserveNgram(), [&vm](bool on) { vm.setPreserveNgram(on); });
    engram = new Row(localized("quant.advanced.preserve_ngram.label", "Keep original Engram tables",
                               "Switch of the Engram tables"),
                     localized("quant.advanced.preserve_ngram.sub",
                               "Keep the Engram tables in FP8 instead of 4-bit (larger on disk)",
                               "Sublabel of the Engram tables switch"),
                     std::nullopt, false, engramToggle);
    // Each name is both the stored value and the visible label, so the picker hands the view model
    // exactly the text it shows.
    const QString bf16 = QStringLiteral("bfloat16"), f16 = QStringLiteral("float16");
    dtype = new Segmented(vm.dtype(), QString(), {{bf16, bf16}, {f16, f16}},
                          [&vm](const QVariant& value) { vm.setDtype(value.toString()); });
    // Kept in a local variable because refresh() never hides or relabels this row; being always
    // visible, it can also stay marked as the last one.
    auto* precision =
        new Row(localized("quant.advanced.dtype.label", "Non-quant dtype", "Picker of the unquantized precision"),
                localized("quant.advanced.dtype.sub", "Precision for tensors that stay un-quantized (norms, scales)",
                          "Sublabel of the unquantized precision picker"),
                std::nullopt, true, dtype);
    rows = new ListGroup({textOnly, preserveMtp, engram, precision});
    column->addWidget(rows);
    refresh();
}

// Safe to call without a source model: the rows that depend on one are then hidden, and the MTP
// switch is disabled.
void QuantizationAdvancedSection::refresh()
{
    const ZQModelInfo* source = vm.sourceModel();
    const bool hasMtp = source && source->hasMtpHeads;
    header->setChecked(vm.advancedOpen());
    rows->setVisible(vm.advancedOpen());
    // Visibility and value are set apart from each other. The switch takes the stored value even
    // in a hidden row, so it is right when a vision model is chosen again.
    textOnly->setVisible(source && source->isVlm);
    textToggle->setOn(vm.textOnly());
    preserveMtp->setSublabel(mtpSublabel(hasMtp));
    mtpToggle->setOn(vm.preserveMtp());
    // This row stays visible and is merely disabled, unlike the text-only and Engram rows. A
    // stored "on" therefore still shows as on while the model has no MTP heads.
    mtpToggle->setEnabled(hasMtp);
    engram->setVisible(hasEngram(source));
    engramToggle->setOn(vm.preserveNgram());
    dtype->setSelection(vm.dtype());
}
