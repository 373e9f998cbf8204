/*
 * Builds the settings rows for the accelerations, each with a localized label and controls bound
 * to the working profile. The constructor does all the work: it makes the controls through one
 * SettingsRowSet, adds them in display order under the ids of ExperimentalSectionRows, puts the
 * finished rows in a ListGroup and then refreshes. Which rows apply is worked out from the view
 * model by Rows::rows, which the row set gets as a function so that it can ask again.
 */
#include "AppView/Screens/ModelSettings/ExperimentalSection.h"

#include "AppView/Screens/ModelSettings/ANESplitTuner.h"
#include "AppView/Screens/ModelSettings/SettingsRowSet.h"
#include "AppView/ViewModels/ModelSettings/ExperimentalSectionRows.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Rows = ExperimentalSectionRows;
using P = ModelSettingsProperty;

namespace {

QString id(const char* name)
{
    return QString::fromLatin1(name);
}

// The part of a text field's set-up that differs from row to row. With numeric false, lower, upper
// and step are not read, so such rows pass zeros.
struct Field {
    const char* placeholder;
    bool numeric;
    double lower;
    double upper;
    double step;
};

// Range and step are set only for numeric fields; the others keep the defaults of
// TextInput::Options, so the zeros in a Field never become a range of 0 to 0.
TextInput::Options options(const Field& field, int width = 130)
{
    TextInput::Options options;
    options.placeholder = QString::fromLatin1(field.placeholder);
    options.isNumeric = field.numeric;
    if (field.numeric) {
        options.range = StepperNumber::Range{field.lower, field.upper};
        options.step = field.step;
    }
    options.width = width;
    return options;
}

}

// The rows function refers to the caller's view model itself, not to a local of the constructor,
// so it stays usable after construction. The view model must outlive this widget.
ExperimentalSection::ExperimentalSection(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
    , rows(new SettingsRowSet(vm, [&vm] { return Rows::rows(vm); }, this))
{
    setObjectName(QStringLiteral("experimental-section"));
    SettingsRowSet& set = *rows;
    const QString sequenceLabel = localized("settings.experimental.qwen_ane.sequence.label", "ANE Prompt Block",
                                            "Row label");
    const Field sequence{"2048", true, 1024, 262144, 64};
    // Makes the option source of an ANE fraction popup. The returned function may run after the
    // constructor's locals are gone, so it holds the property and the pointer to member by value,
    // and it reads the model on each call instead of keeping a copy. presets is auto because the
    // callers name different ModelDTO lists.
    const auto fractionOptions = [this](P property, auto presets) {
        return [this, property, presets] {
            const std::optional<ModelDTO>& model = this->vm.model();
            // Unary * binds tighter than .*, so this reads the list from the loaded model. With no
            // model, or a model without that list, the presets are empty and only the current
            // value is passed on.
            const QList<double> list = model ? (*model.*presets).value_or(QList<double>{}) : QList<double>{};
            return popupOptions(
                ModelSettingsScreenVM::aneFractionOptions(std::get<QString>(this->vm.value(property)), list));
        };
    };

    // The K2 rows and the Qwen rows further down edit the same properties for the switch, the
    // block length and the fraction, so changing how one of these is handled concerns both groups.
    set.addRow(id(Rows::k2Ane), localized("settings.experimental.k2_ane.label", "K2 ANE Prompt Processing", "Row label"),
               set.profileSwitch(P::qwen35AnePrefillEnabled));
    set.addRow(id(Rows::k2Sequence), sequenceLabel, set.profileText(P::qwen35AnePrefillSequenceLength, options(sequence)));
    set.addRow(id(Rows::k2Dense), localized("settings.experimental.k2_ane.dense", "Dense MLP on ANE", "Row label"),
               set.profilePopup(P::qwen35AnePrefillFraction,
                                fractionOptions(P::qwen35AnePrefillFraction, &ModelDTO::anePrefillMlpFractions), 130));
    set.addRow(id(Rows::k2Shared), localized("settings.experimental.k2_ane.shared", "Shared MLP on ANE", "Row label"),
               set.profilePopup(P::qwen35AnePrefillSharedFraction,
                                fractionOptions(P::qwen35AnePrefillSharedFraction, &ModelDTO::anePrefillSharedFractions),
                                130));
    set.addRow(id(Rows::qwenAne), localized("settings.experimental.qwen_ane.label", "Qwen ANE Prefill", "Row label"),
               set.profileSwitch(P::qwen35AnePrefillEnabled));
    // The constructor parameter client was moved into the member, so the bare name is an empty
    // pointer here and the member has to be passed.
    splitTuner = new ANESplitTuner(vm, this->client);
    set.addRow(id(Rows::tuner), localized("settings.experimental.qwen_ane.tuner.label", "Tune ANE Split", "Row label"),
               splitTuner);

    const auto text = [&set](const char* rowID, const char* key, const char* label, P property, const Field& field) {
        set.addRow(id(rowID), localized(key, label, "Row label"), set.profileText(property, options(field)));
    };
    const auto toggle = [&set](const char* rowID, const char* key, const char* label, P property) {
        set.addRow(id(rowID), localized(key, label, "Row label"), set.profileSwitch(property));
    };
    set.addRow(id(Rows::qwenSequence), sequenceLabel,
               set.profileText(P::qwen35AnePrefillSequenceLength, options(sequence)));
    // The upper limit is 262143, one below the largest block length of 262144 that the sequence
    // field accepts.
    text(Rows::tailPadding, "settings.experimental.qwen_ane.tail_padding.label", "Pad Intermediate Tails From",
         P::qwen35AnePrefillTailPaddingMinTokens, {"0", true, 0, 262143, 1});
    // The same property as the K2 dense popup, but typed: 0.05 to 0.9 in steps of 0.005, so the
    // hint 0.53 lies on a step (0.05 + 96 * 0.005).
    text(Rows::mlpFraction, "settings.experimental.qwen_ane.mlp_fraction.label", "MLP on ANE",
         P::qwen35AnePrefillFraction, {"0.53", true, 0.05, 0.9, 0.005});
    text(Rows::mlpLayers, "settings.experimental.qwen_ane.mlp_layers.label", "MLP Layer Limit",
         P::qwen35AnePrefillMaxLayers, {"64", true, 1, 256, 1});
    toggle(Rows::dualAne, "settings.experimental.qwen_ane.dual.label", "Use Both ANEs", P::qwen35AnePrefillDualAne);
    toggle(Rows::cpuShare, "settings.experimental.qwen_ane.cpu.label", "Share MLP Work with CPU",
           P::qwen35AnePrefillCpuEnabled);
    text(Rows::cpuFraction, "settings.experimental.qwen_ane.cpu_fraction.label", "MLP on CPU",
         P::qwen35AnePrefillCpuFraction, {"0.135", true, 0, 0.25, 0.005});
    text(Rows::cpuThreads, "settings.experimental.qwen_ane.cpu_threads.label", "CPU Workers",
         P::qwen35AnePrefillCpuThreads, {"8", true, 0, 64, 1});
    text(Rows::cpuDownFraction, "settings.experimental.qwen_ane.cpu_down_fraction.label", "Down Projection on CPU",
         P::qwen35AnePrefillCpuDownFraction, {"0", true, 0, 0.5, 0.005});
    text(Rows::cpuGdnFraction, "settings.experimental.qwen_ane.cpu_gdn_fraction.label", "GDN on CPU",
         P::qwen35AnePrefillCpuGdnFraction, {"0", true, 0, 0.5, 0.005});
    toggle(Rows::cpuScheduler, "settings.experimental.qwen_ane.cpu_scheduler.label", "Performance-Aware Scheduling",
           P::qwen35AnePrefillCpuSharedResource);
    toggle(Rows::gdn, "settings.experimental.qwen_ane.gdn.label", "Accelerate GDN", P::qwen35AnePrefillGdn);
    text(Rows::gdnFraction, "settings.experimental.qwen_ane.gdn_fraction.label", "GDN on ANE",
         P::qwen35AnePrefillGdnFraction, {"0.5", true, 0.05, 0.9, 0.005});
    text(Rows::gdnLayers, "settings.experimental.qwen_ane.gdn_layers.label", "GDN Layer Limit",
         P::qwen35AnePrefillGdnMaxLayers, {"48", true, 0, 256, 1});

    // The frequency field shows left of the switch while IndexCache is on.
    auto* indexHost = new QWidget;
    auto* indexLine = new QHBoxLayout(indexHost);
    indexLine->setContentsMargins(0, 0, 0, 0);
    indexLine->setSpacing(8);
    // Not numeric, so the three zeros are unused; 90 replaces the default width of 130.
    TextInput* frequency = set.profileText(P::indexCacheFreq, options({"4", false, 0, 0, 0}, 90));
    RowSwitch* indexSwitch = set.profileSwitch(P::indexCacheEnabled);
    indexLine->addWidget(frequency, 0, Qt::AlignVCenter);
    indexLine->addWidget(indexSwitch, 0, Qt::AlignVCenter);
    // The field has no row id of its own, so Rows::rows can't hide it; this hook ties its
    // visibility to the IndexCache setting instead.
    set.onRefresh([this, frequency] { frequency->setVisible(this->vm.indexCacheEnabled()); });
    set.addRow(id(Rows::indexCache), localized("settings.experimental.indexcache.label", "IndexCache", "Row label"),
               indexHost);

    toggle(Rows::loopcd, "settings.experimental.loopcd.label", "LoopCD", P::loopcdEnabled);
    toggle(Rows::loopcdSkipThinking, "settings.experimental.loopcd.skip_thinking.label", "Exclude Thinking Blocks",
           P::loopcdSkipThinking);
    toggle(Rows::specprefill, "settings.experimental.specprefill.label", "SpecPrefill", P::specprefillEnabled);
    set.addRow(id(Rows::specprefillDraft),
               localized("settings.experimental.specprefill.draft.label", "Draft Model", "Row label"),
               set.profilePopup(P::specprefillDraftModel, [this] { return popupOptions(this->vm.draftModelOptions()); },
                                320));
    set.addRow(id(Rows::specprefillKeep),
               localized("settings.experimental.specprefill.keep_rate.label", "Keep Rate", "Row label"),
               set.profilePopup(P::specprefillKeepPct,
                                [] { return popupOptions(ModelSettingsScreenVM::specprefillKeepPctOptions()); }, 320));
    TextInput::Options threshold = options({"8192", false, 0, 0, 0});
    threshold.suffix = QStringLiteral("tk");
    set.addRow(id(Rows::specprefillThreshold),
               localized("settings.experimental.specprefill.threshold.label", "Threshold", "Row label"),
               set.profileText(P::specprefillThreshold, threshold));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ListGroup(set.rowWidgets()));
    // Comes last, so that the first refresh finds the rows and the IndexCache hook already
    // registered.
    set.refresh();
}
