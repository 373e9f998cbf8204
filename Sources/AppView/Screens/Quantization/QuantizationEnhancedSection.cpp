/*
 * Builds the card for the Zqe options and shows as much of it as the current choice allows. Each
 * control writes straight to the view model through its callback, and refresh() copies the stored
 * values back and decides which rows are visible. All rows are created once and afterwards only
 * shown or hidden, so pointers to them stay valid while the section lives. The Zqe switch governs
 * the other four rows; the Zqh row also needs a model that supports it.
 */
#include "AppView/Screens/Quantization/QuantizationEnhancedSection.h"

#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/TextInput.h"

#include <QVBoxLayout>

// The section keeps a reference to the view model, and the callbacks use it as well, so it must
// live longer than the widgets.
QuantizationEnhancedSection::QuantizationEnhancedSection(QuantizationScreenVM& vm, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(
        localized("quant.enhanced.title", "Enhanced quantization (Zqe)", "Heading of the enhanced options"),
        localized("quant.enhanced.subtitle",
                  "Use imatrix calibration to weight affine quantization by activation importance.",
                  "Subtitle of the enhanced options")));

    enableToggle = new RowSwitch(vm.enhanced(), [&vm](bool on) { vm.setEnhanced(on); });
    // Marked as last because it stands alone while Zqe is off; refresh() takes the mark away once
    // rows follow it.
    enable = new Row(localized("quant.enhanced.enable.label", "Enable Zqe", "Switch of the enhanced variant"),
                     localized("quant.enhanced.enable.sub",
                               "Collect activation importance and use it to reduce affine quantization error.",
                               "Sublabel of the enhanced variant switch"),
                     std::nullopt, true, enableToggle);
    hadamardToggle = new RowSwitch(vm.hadamard(), [&vm](bool on) { vm.setHadamard(on); });
    hadamard = new Row(localized("quant.enhanced.hadamard.label", "Rotated codes (Zqh)", "Switch of the Zqh variant"),
                       localized("quant.enhanced.hadamard.sub",
                                 "Same size as Zqe with lower error: weights are stored in a Hadamard-rotated basis "
                                 "with one scale per row. Needs the Zqh kernels to run.",
                                 "Sublabel of the Zqh variant switch"),
                       std::nullopt, false, hadamardToggle);
    reuseToggle = new RowSwitch(vm.imatrixReuseCache(), [&vm](bool on) { vm.setImatrixReuseCache(on); });
    reuse = new Row(localized("quant.enhanced.reuse.label", "Reuse imatrix cache", "Switch of the imatrix cache"),
                    localized("quant.enhanced.reuse.sub",
                              "Use a compatible cached imatrix when available; otherwise collect a new one.",
                              "Sublabel of the imatrix cache switch"),
                    std::nullopt, false, reuseToggle);
    TextInput::Options field;
    field.placeholder =
        localized("quant.enhanced.cache_path.placeholder", "Automatic", "Placeholder of the empty cache path");
    field.mono = true;
    field.width = 320;
    // The callback passes the text on as typed, with no trimming or check that the path exists. An
    // empty field is a valid value and shows the "Automatic" placeholder.
    cachePath = new TextInput(vm.imatrixCachePath(), field, [&vm](const QString& text) { vm.setImatrixCachePath(text); });
    path = new Row(localized("quant.enhanced.cache_path.label", "Imatrix cache path", "Field of the imatrix cache path"),
                   localized("quant.enhanced.cache_path.sub", "Leave empty to use an automatic cache location.",
                             "Sublabel of the imatrix cache path"),
                   std::nullopt, false, cachePath);
    strictToggle = new RowSwitch(vm.imatrixStrict(), [&vm](bool on) { vm.setImatrixStrict(on); });
    // Carries a fixed last mark: whenever this row is visible, no row comes after it.
    strict = new Row(localized("quant.enhanced.strict.label", "Strict imatrix coverage", "Switch of strict coverage"),
                     localized("quant.enhanced.strict.sub",
                               "Fail when a quantized tensor has no matching imatrix entry instead of falling back to "
                               "standard Zq.",
                               "Sublabel of the strict coverage switch"),
                     std::nullopt, true, strictToggle);
    column->addWidget(new ListGroup({enable, hadamard, reuse, path, strict}));
    // Applies the visibility rules at once; until then the rows have only their build-time state.
    refresh();
}

void QuantizationEnhancedSection::refresh()
{
    const bool on = vm.enhanced();
    enableToggle->setOn(on);
    // Keeps the end of the card right. With Zqe off, this is the one visible row and so the last;
    // with it on, the strict row takes that place.
    enable->setLast(!on);
    // Needs both conditions. If the selected model does not support Zqh, the row goes but the
    // stored choice stays, so code that reads hadamard() cannot take a hidden row to mean "off".
    hadamard->setVisible(on && vm.selectedSupportsZqh());
    hadamardToggle->setOn(vm.hadamard());
    reuse->setVisible(on);
    reuseToggle->setOn(vm.imatrixReuseCache());
    path->setVisible(on);
    // Writes the field only when the text differs. A refresh that comes while the user is typing
    // finds both sides equal and leaves the field, and the edit in progress, alone.
    if (cachePath->text() != vm.imatrixCachePath())
        cachePath->setText(vm.imatrixCachePath());
    strict->setVisible(on);
    strictToggle->setOn(vm.imatrixStrict());
}
