/*
 * Lays out one model's acceleration settings as rows, each pairing an id from the row table with a
 * label and a control. The row set gets the row states from a callback over the view model, so
 * every row is created up front and that table decides which of them apply. Edits take two ways:
 * the profile helpers bind a control through the row set, while the per-field switches also carry
 * a save call that needs the client. Rows have to be added before their widgets go to the list
 * group, and the refresh comes last.
 */
#include "AppView/Screens/ModelSettings/AccelerationSection.h"

#include "AppView/Screens/ModelSettings/SettingsRowSet.h"
#include "AppView/ViewModels/ModelSettings/AccelerationSectionRows.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Rows = AccelerationSectionRows;
using P = ModelSettingsProperty;

namespace {

// Turns a Latin-1 constant from the row table into the string key the row set takes. Each byte
// becomes one character, so ids should stay ASCII.
QString id(const char* name)
{
    return QString::fromLatin1(name);
}

}

// The client parameter is moved into the member of the same name, so the code below must say
// this->client; the bare name would give the emptied pointer. The lambdas keep a reference to the
// view model, which therefore has to outlive their use.
AccelerationSection::AccelerationSection(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
    , rows(new SettingsRowSet(vm, [&vm] { return Rows::rows(vm); }, this))
{
    setObjectName(QStringLiteral("acceleration-section"));
    SettingsRowSet& set = *rows;
    // Returns a save call with its field already filled in. It captures this and the field by
    // value, so it stays usable after the constructor returns, and it reads the client when it
    // runs.
    const auto fieldSave = [this](ModelSettingsScreenVM::Field field) {
        return [this, field] { this->vm.save(field, this->client); };
    };

    set.addRow(id(Rows::mtp), localized("settings.acceleration.mtp.label", "Trellin MTP", "Row label"),
               set.profileSwitch(P::mtpEnabled));
    // The choices are passed as a function, not as a finished list, so the row set can ask for
    // them when it needs them. This one is static and uses no view model; the draft model popups
    // below read the view model's lists at the time of the call.
    set.addRow(id(Rows::mtpDepth),
               localized("settings.acceleration.mtp.depth.label", "Adaptive max depth", "Row label"),
               set.profilePopup(P::mtpAdaptiveMaxDepth,
                                [] { return popupOptions(ModelSettingsScreenVM::mtpDepthOptions()); }, 320));

    // While the import runs a spinner stands in the button's place, so it cannot be pressed twice.
    auto* importHost = new QWidget;
    auto* importLine = new QHBoxLayout(importHost);
    importLine->setContentsMargins(0, 0, 0, 0);
    const QString importTitle = localized("settings.acceleration.pellix_import.button", "Import Pellix Side-car",
                                          "Imports the MTP head into the checkpoint");
    auto* importButton = new VORNButton(importTitle, {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::small},
                                        [this] { this->vm.importPellixSidecar(this->client); });
    importButton->setObjectName(QStringLiteral("pellix-import"));
    auto* importSpinner = new Spinner(12, themeColor(&VORNTheme::textSecondary));
    importLine->addWidget(importSpinner, 0, Qt::AlignCenter);
    importLine->addWidget(importButton, 0, Qt::AlignCenter);
    // Both widgets live in the same host and swap on one flag: busy shows the spinner and hides
    // the button, idle does the opposite. The swap happens in a refresh, so the row set has to
    // refresh after the import starts and after it ends.
    set.onRefresh([this, importButton, importSpinner] {
        const bool busy = this->vm.isImportingPellixSidecar();
        importButton->setVisible(!busy);
        importSpinner->setVisible(busy);
    });
    // The host is what the row displays; the button is passed separately because the host is a
    // plain container and not the control itself.
    set.addRow(id(Rows::pellixImport),
               localized("settings.acceleration.pellix_import.label", "Pellix Side-car", "Row label"), importHost,
               importButton);

    set.addRow(id(Rows::dflash), localized("settings.experimental.dflash.label", "DFlash", "Row label"),
               set.profileSwitch(P::dflashEnabled));
    set.addRow(id(Rows::dflashDraft),
               localized("settings.experimental.dflash.draft.label", "DFlash Draft Model", "Row label"),
               set.profilePopup(P::dflashDraftModel, [this] { return popupOptions(this->vm.draftModelOptions()); },
                                320));
    set.addRow(id(Rows::dflashDraftQuant),
               localized("settings.experimental.dflash.draft_quant.label", "Draft Quantization", "Row label"),
               set.profileSwitch(P::dflashDraftQuantEnabled));
    set.addRow(id(Rows::dflashWeightBits),
               localized("settings.experimental.dflash.draft_quant_weight.label", "Weight Bits", "Row label"),
               set.profilePopup(P::dflashDraftQuantWeightBits,
                                [] { return popupOptions(ModelSettingsScreenVM::dflashDraftQuantWeightBitsOptions()); },
                                130));
    set.addRow(id(Rows::dflashGroupSize),
               localized("settings.experimental.dflash.draft_quant_group.label", "Group Size", "Row label"),
               set.profilePopup(P::dflashDraftQuantGroupSize,
                                [] { return popupOptions(ModelSettingsScreenVM::dflashDraftQuantGroupSizeOptions()); },
                                130));
    set.addRow(id(Rows::dflashVerifyMode),
               localized("settings.experimental.dflash.verify_mode.label", "Verify Mode", "Row label"),
               set.profilePopup(P::dflashVerifyMode,
                                [] { return popupOptions(ModelSettingsScreenVM::dflashVerifyModeOptions()); }, 220));
    // The DFlash window and block sizes are plain text inputs here, with no isNumeric, range or
    // step, unlike the prompt token field at the end.
    TextInput::Options window;
    window.placeholder = QStringLiteral("2048");
    window.width = 130;
    set.addRow(id(Rows::dflashWindowSize),
               localized("settings.experimental.dflash.window_size.label", "Draft Window Size", "Row label"),
               set.profileText(P::dflashDraftWindowSize, window));
    TextInput::Options block;
    block.placeholder = localized("settings.experimental.dflash.block_size.placeholder", "checkpoint",
                                  "Placeholder: the checkpoint's own block size applies");
    block.width = 130;
    set.addRow(id(Rows::dflashBlockSize),
               localized("settings.experimental.dflash.block_size.label", "Runtime Block Size", "Row label"),
               set.profileText(P::dflashBlockSize, block));

    set.addRow(id(Rows::vlmMtp), localized("settings.experimental.vlm_mtp.label", "VLM MTP", "Row label"),
               set.profileSwitch(P::vlmMtpEnabled));
    set.addRow(id(Rows::vlmMtpDraft),
               localized("settings.experimental.vlm_mtp.draft.label", "VLM Draft Model", "Row label"),
               set.profilePopup(P::vlmMtpDraftModel,
                                [this] {
                                    // The first entry has an empty value, so having no drafter is
                                    // a choice that can be shown and picked. The models that pass
                                    // the candidate test against this model's id follow in their
                                    // list order, with the id as both value and label. Three
                                    // models of which one passes give two entries; if none passes,
                                    // the placeholder stands alone.
                                    QList<PopupOption> options{
                                        {QString(), localized("settings.vlm_mtp.draft.placeholder",
                                                              "Select assistant drafter…",
                                                              "No VLM MTP drafter chosen")}};
                                    for (const ModelDTO& model : this->vm.allModels())
                                        if (ModelSettingsScreenVM::isVlmMtpDraftModelCandidate(model,
                                                                                               this->vm.modelID()))
                                            options.append({model.id, model.id});
                                    return options;
                                },
                                320));
    TextInput::Options vlmBlock;
    vlmBlock.placeholder = QStringLiteral("4");
    vlmBlock.width = 90;
    set.addRow(id(Rows::vlmMtpBlockSize),
               localized("settings.experimental.vlm_mtp.block_size.label", "Draft Block Size", "Row label"),
               set.profileText(P::vlmMtpDraftBlockSize, vlmBlock));

    // Builds a switch whose change goes through a binding that carries the field's own save call,
    // where profileSwitch gets no such call. The binding is made anew on each flip, and the save
    // closure is captured by value because it is used long after this constructor has ended.
    const auto perField = [this, &set, fieldSave](P property, ModelSettingsScreenVM::Field field) {
        auto save = fieldSave(field);
        return set.boundSwitch(property, [this, property, save](bool on) { this->vm.bind(property, save).set(on); });
    };
    set.addRow(id(Rows::cedPrefill),
               localized("settings.acceleration.ced_prefill.label", "CED Prefill Acceleration (DeepSeek V4.1)",
                         "Row label"),
               perField(P::deepseekV41CedPrefillEnabled, ModelSettingsScreenVM::Field::deepseekV41CedPrefillEnabled));
    set.addRow(id(Rows::qwen4WideDecode),
               localized("settings.acceleration.qwen4_wide_decode.label", "Qwen4 Extended Fused Decode", "Row label"),
               perField(P::qwen4GdnDecodeWideProj, ModelSettingsScreenVM::Field::qwen4GdnDecodeWideProj));
    set.addRow(id(Rows::a8Prefill),
               localized("settings.experimental.qwen_zq_a8.label", "INT8 Activation Prefill", "Row label"),
               set.profileSwitch(P::a8PrefillEnabled));
    // The range starts at 1, so 0 lies outside it, and a step of 64 matches the placeholder: 128
    // is two steps' worth.
    TextInput::Options minTokens;
    minTokens.placeholder = QStringLiteral("128");
    minTokens.isNumeric = true;
    minTokens.range = StepperNumber::Range{1, 262144};
    minTokens.step = 64;
    minTokens.width = 130;
    set.addRow(id(Rows::a8MinTokens),
               localized("settings.experimental.qwen_zq_a8.min_tokens.label", "Minimum Prompt Tokens", "Row label"),
               set.profileText(P::a8PrefillMinTokens, minTokens));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The list group receives the row widgets as they are at this point, so a new row has to be
    // added above this line to be in the list.
    column->addWidget(new ListGroup(set.rowWidgets()));
    // Runs last, when the rows and the import callback are all registered, so that the first state
    // shown already comes from the view model.
    set.refresh();
}
