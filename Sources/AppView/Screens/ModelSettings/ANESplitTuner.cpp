/*
 * Lets the user start, watch and cancel a tuning run, and take over its result. A menu of
 * permissions stays for the widget's lifetime, while the part below it is built anew by rebuild()
 * from the view model's state. Buttons only call the view model; its valueChanged signal then
 * brings the next state on screen. The menu reads its check marks from the view model each time it
 * opens, so it needs no update in between.
 */
#include "AppView/Screens/ModelSettings/ANESplitTuner.h"

#include "AppView/ViewModels/ModelSettings/ANERecommendationText.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using P = ModelSettingsProperty;

namespace {

// Ties a bool property of the view model to the localization key and default text of its menu
// entry.
struct Override {
    P property;
    const char* key;
    const char* text;
};

// The order is that of the menu, and the code that refreshes the menu pairs actions and entries by
// index. Each property must hold a bool.
const Override overridesTable[] = {
    {P::aneTuningAllowCPU, "settings.experimental.qwen_ane.tuner.allow_cpu_offload", "Allow CPU offload"},
    {P::aneTuningAllowCPUGate, "settings.experimental.qwen_ane.tuner.allow_cpu_gate", "Allow CPU gate/up"},
    {P::aneTuningAllowCPUDown, "settings.experimental.qwen_ane.tuner.allow_cpu_down", "Allow CPU down projection"},
    {P::aneTuningAllowANEGDN, "settings.experimental.qwen_ane.tuner.allow_ane_gdn", "Allow GDN on ANE"},
    {P::aneTuningAllowCPUGDN, "settings.experimental.qwen_ane.tuner.allow_cpu_gdn", "Allow GDN on CPU"},
    {P::aneTuningAllowCPUSharedResource, "settings.experimental.qwen_ane.tuner.allow_cpu_shared",
     "Allow performance-aware CPU scheduling"},
};

// A permission that depends on another is greyed while that one is off; it keeps its value.
bool overrideEnabled(const ModelSettingsScreenVM& vm, P property)
{
    // CPU work on GDN needs two permissions: with CPU offload on but GDN on ANE off, its entry is
    // still greyed. Entries not named here can always be changed.
    switch (property) {
    case P::aneTuningAllowCPUGate:
    case P::aneTuningAllowCPUDown:
    case P::aneTuningAllowCPUSharedResource:
        return vm.aneTuningAllowCPU();
    case P::aneTuningAllowCPUGDN:
        return vm.aneTuningAllowCPU() && vm.aneTuningAllowANEGDN();
    default:
        return true;
    }
}

// Wrapped, never cut in height, its lines aligned to the trailing edge.
QLabel* trailingText(const QString& text, qreal size, const QColor& color)
{
    auto* line = new QLabel(text);
    // Shows messages literally, so characters such as "<" are not taken for markup.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->setFont(themeFont(size));
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

}

ANESplitTuner::ANESplitTuner(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
{
    setObjectName(QStringLiteral("ane-split-tuner"));
    setMinimumWidth(285);
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    overrides = new QToolButton;
    overrides->setObjectName(QStringLiteral("ane-tuner-overrides"));
    overrides->setText(localized("settings.experimental.qwen_ane.tuner.menu", "Tuner overrides",
                                 "Menu of what a tuning run may try"));
    overrides->setAutoRaise(true);
    overrides->setPopupMode(QToolButton::InstantPopup);
    overrides->setFont(themeFont(12));
    auto* menu = new QMenu(overrides);
    for (const Override& entry : overridesTable) {
        QAction* action = menu->addAction(localized(entry.key, entry.text, "Tuner override"));
        action->setCheckable(true);
        const P property = entry.property;
        // Not a profile setting: written straight to the view model, used by the next run only.
        connect(action, &QAction::toggled, this, [this, property](bool on) { this->vm.setValue(property, on); });
    }
    // A permission can change which others are enabled, so marks and greying are both worked out
    // at every opening. The blocker stops setChecked() from firing toggled, which would write the
    // value just read back to the view model.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const QList<QAction*> actions = menu->actions();
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const QSignalBlocker blocker(actions[i]);
            // std::get throws if the property holds something other than a bool, so only bool
            // properties may go in the table.
            actions[i]->setChecked(std::get<bool>(this->vm.value(overridesTable[i].property)));
            actions[i]->setEnabled(overrideEnabled(this->vm, overridesTable[i].property));
        }
    });
    overrides->setMenu(menu);
    column->addWidget(overrides, 0, Qt::AlignRight);

    rebuild();
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, [this](ModelSettingsProperty property) {
        // These are the properties rebuild() reads. The permissions are left out because the menu
        // fetches them when it opens.
        if (property == P::aneTuningIsRunning || property == P::aneTuningStatus || property == P::model)
            rebuild();
    });
    // Label colours are fixed in palettes when the labels are made, so a theme change needs new
    // labels.
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &ANESplitTuner::rebuild);
}

// Shows one of three states: a run under way, a finished run with a recommendation, or only the
// button that starts one. The running state is tested first, so an earlier recommendation cannot
// be applied during a run.
void ANESplitTuner::rebuild()
{
    if (state) {
        column->removeWidget(state);
        delete state;
    }
    state = new QWidget;
    auto* lines = new QVBoxLayout(state);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    const VORNTheme& theme = VORNThemeBinder::instance().theme();
    const QColor secondary = theme.textSecondary;
    const VORNButtonStyle small{VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small};
    const auto start = [this] { vm.startANETuning(client); };

    const bool running = vm.aneTuningIsRunning();
    const std::optional<ANETuningStatusResponse>& status = vm.aneTuningStatus();
    // The model may be absent, so it is tested before its backend is read. With the "k2" backend
    // the permissions menu is hidden, but tuning can still be started.
    const bool k2 = vm.model() && vm.model()->anePrefillBackend == QLatin1String("k2");
    overrides->setVisible(!running && !k2);

    if (running) {
        if (status) {
            lines->addWidget(trailingText(status->message, 11, secondary));
            // A total below 1 counts as 1 to avoid dividing by zero. Step 3 of 12 gives 0.25, and
            // 0 of 0 gives 0.
            const double total = status->total < 1 ? 1.0 : double(status->total);
            auto* bar = new ProgressBar(double(status->current) / total);
            bar->setFixedWidth(190);
            lines->addWidget(bar, 0, Qt::AlignRight);
        } else {
            // A run without a status yet has no progress to measure, so a spinner stands in for
            // the bar.
            lines->addWidget(new Spinner(14), 0, Qt::AlignRight);
        }
        auto* cancel = new VORNButton(localized("common.cancel", "Cancel", "Stops the tuning run"),
                                      {VORNButtonStyle::Kind::destructive, VORNButtonStyle::Size::small},
                                      [this] { vm.cancelANETuning(client); });
        cancel->setObjectName(QStringLiteral("ane-tuner-cancel"));
        lines->addWidget(cancel, 0, Qt::AlignRight);
    } else if (status && status->recommendation) {
        // The result is only displayed here; the settings take it over when "Use result" is
        // pressed.
        auto* summary = trailingText(ANERecommendationText::text(*status->recommendation), 11, secondary);
        summary->setObjectName(QStringLiteral("ane-tuner-result"));
        lines->addWidget(summary);
        auto* use = new VORNButton(localized("settings.experimental.qwen_ane.tuner.use_result", "Use result",
                                             "Copies the tuning result into the settings"),
                                   {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::small},
                                   [this] { vm.applyANETuningRecommendation(); });
        use->setObjectName(QStringLiteral("ane-tuner-use"));
        lines->addWidget(use, 0, Qt::AlignRight);
        auto* again = new VORNButton(localized("settings.experimental.qwen_ane.tuner.tune_again", "Tune again",
                                               "Runs the tuning again"),
                                     small, start);
        again->setObjectName(QStringLiteral("ane-tuner-again"));
        lines->addWidget(again, 0, Qt::AlignRight);
    } else {
        auto* tune = new VORNButton(localized("settings.experimental.qwen_ane.tuner.tune_for_mac",
                                              "Tune for this computer", "Starts a tuning run on this computer"),
                                    small, start);
        tune->setObjectName(QStringLiteral("ane-tuner-start"));
        lines->addWidget(tune, 0, Qt::AlignRight);
    }
    // Comes after the branches so that the reason appears under either set of buttons once the run
    // is over. A missing or empty reason adds no line.
    if (!running && status && status->terminationReason && !status->terminationReason->isEmpty()) {
        // Only the "error" status turns the text red; a run that ended in another way gives its
        // reason in the secondary colour.
        const bool failed = status->status == QLatin1String("error");
        auto* reason = trailingText(*status->terminationReason, 10,
                                    failed ? theme.redDot : secondary);
        reason->setObjectName(QStringLiteral("ane-tuner-termination"));
        lines->addWidget(reason);
    }
    column->addWidget(state);
}
