/*
 * Builds the rows for saving memory in one constructor and keeps their controls in step with the
 * view model. The SSD switch writes to the view model itself and starts its own save with the
 * client; the other controls come ready-made from the row set, tied to a profile property, and no
 * save is called for them here. Which rows apply is answered by MemorySavingRows through the
 * callback given to the row set. Rows and refresh callbacks are registered before the group is
 * built and refreshed.
 */
#include "AppView/Screens/ModelSettings/MemorySavingSection.h"

#include "AppView/Screens/ModelSettings/SettingsRowSet.h"
#include "AppView/ViewModels/ModelSettings/MemorySavingRows.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/RowSwitch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Rows = MemorySavingRows;
using P = ModelSettingsProperty;

MemorySavingSection::MemorySavingSection(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
    , rows(new SettingsRowSet(vm, [&vm] { return Rows::rows(vm); }, this))
{
    setObjectName(QStringLiteral("memory-saving-section"));
    SettingsRowSet& set = *rows;

    // One switch for the Qwen4 PLE or the DeepSeek V4.1 engram offload, whichever the model has.
    auto* ssd = new RowSwitch(vm.ssdNgramOffload(), [this](bool on) {
        // Saving depends on the value read back from the view model, not on the switch position:
        // if the setter leaves the value as it was, nothing is sent.
        const bool before = this->vm.ssdNgramOffload();
        this->vm.setSsdNgramOffload(on);
        if (this->vm.ssdNgramOffload() != before)
            this->vm.save(ModelSettingsScreenVM::Field::ssdNgramOffload, this->client);
    });
    // Brings the switch back to the view model's value when that changed by some other way than a
    // click here.
    set.onRefresh([this, ssd] { ssd->setOn(this->vm.ssdNgramOffload()); });
    set.addRow(QString::fromLatin1(Rows::ssdOffload),
               localized("settings.memory.ssd_ngram_offload.label", "SSD N-gram Offload", "Row label"), ssd);

    set.addRow(QString::fromLatin1(Rows::moeOffload),
               localized("settings.memory.moe_offload.label", "MoE Expert Offload", "Row label"),
               set.profileSwitch(P::moeExpertOffloadEnabled));
    TextInput::Options resident;
    resident.placeholder = QStringLiteral("25");
    resident.suffix = QStringLiteral("%");
    resident.width = 130;
    set.addRow(QString::fromLatin1(Rows::moeResident),
               localized("settings.memory.moe_offload.resident.label", "Resident Experts", "Row label"),
               set.profileText(P::moeExpertOffloadResidentPercent, resident));

    // The KV cache row holds three controls side by side, so they share one host widget; the
    // switch is also handed to addRow on its own.
    auto* kvHost = new QWidget;
    auto* kvLine = new QHBoxLayout(kvHost);
    kvLine->setContentsMargins(0, 0, 0, 0);
    kvLine->setSpacing(8);
    // The scheme labels are names, not translated.
    scheme = set.profilePopup(P::turboquantKvScheme,
                              [] {
                                  return QList<PopupOption>{
                                      {QStringLiteral("turboquant"), QStringLiteral("TurboQuant")},
                                      {QStringLiteral("affine4"), QStringLiteral("Affine4 \u00B7 4-bit")},
                                      {QStringLiteral("affine8"), QStringLiteral("Affine8 \u00B7 8-bit")}};
                              },
                              220);
    bits = set.profilePopup(P::turboquantKvBits,
                            [] { return popupOptions(ModelSettingsScreenVM::turboquantKvBitsOptions()); }, 130);
    RowSwitch* kvSwitch = set.profileSwitch(P::turboquantKvEnabled);
    kvLine->addWidget(scheme, 0, Qt::AlignVCenter);
    kvLine->addWidget(bits, 0, Qt::AlignVCenter);
    kvLine->addWidget(kvSwitch, 0, Qt::AlignVCenter);
    // A hidden widget takes no room in a box layout, so the switch stays in the row while either
    // picker is away.
    set.onRefresh([this] {
        scheme->setVisible(Rows::showsSchemePicker(this->vm));
        bits->setVisible(Rows::showsBitsPicker(this->vm));
    });
    set.addRow(QString::fromLatin1(Rows::turboquant),
               localized("settings.experimental.turboquant.label", "TurboQuant KV Cache", "Row label"), kvHost, kvSwitch);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The row widgets are read once here, so a new row has to be added above this line to be part
    // of the group.
    column->addWidget(new ListGroup(set.rowWidgets()));
    set.refresh();
}
