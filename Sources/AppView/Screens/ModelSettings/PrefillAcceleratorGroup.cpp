/*
 * Lets the user pick a helper computer and its number of layers, and shows the helper's live
 * status with buttons that act on it. Choices go into the view model and are saved through save();
 * the view model's values come back to the widgets through the row set's refresh callbacks.
 * Polling runs while the widget is shown: showEvent() starts it, hideEvent() stops it, and a
 * change of model restarts it. Each polling run has its own number, which lets a tick that is
 * still waiting for an answer notice that its run is over.
 */
#include "AppView/Screens/ModelSettings/PrefillAcceleratorGroup.h"

#include "AppView/Screens/Common/LayoutSlot.h"
#include "AppView/Screens/ModelSettings/SettingsRowSet.h"
#include "AppView/ViewModels/ModelSettings/PrefillAcceleratorModel.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <chrono>

namespace Model = PrefillAcceleratorModel;
using P = ModelSettingsProperty;

namespace {

// The switch has no default, so a compiler can warn when a new pill kind is not handled; stopped
// leaves the switch and shares the final return with values outside the enum.
StatusPill::Status pillStatus(Model::Pill pill)
{
    switch (pill) {
    case Model::Pill::running:
        return StatusPill::Status::running();
    case Model::Pill::starting:
        return StatusPill::Status::starting();
    case Model::Pill::paused:
        // The amber is taken from the theme in use at the time of this call; the next refresh asks
        // for it again.
        return StatusPill::Status::custom(VORNThemeBinder::instance().theme().amberDot, QString(), true);
    case Model::Pill::error:
        return StatusPill::Status::error();
    case Model::Pill::stopped:
        break;
    }
    return StatusPill::Status::stopped();
}

}

PrefillAcceleratorGroup::PrefillAcceleratorGroup(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client,
                                                 std::function<void()> openCluster, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
    , openCluster(std::move(openCluster))
    , rows(new SettingsRowSet(vm, [&vm] { return Model::rows(vm); }, this))
    , poller(kStatusPeriod, [this] { return pollOnce(); })
{
    setObjectName(QStringLiteral("prefill-accelerator-group"));
    SettingsRowSet& set = *rows;

    QWidget* macPicker = set.popup([this] { return QVariant(this->vm.prefillHelperNodeID()); },
                                   [this] { return popupOptions(Model::macOptions(this->vm)); },
                                   [this](const QVariant& value) {
                                       // The pick is written through the view model's binding,
                                       // with save() handed along as its callback, rather than by
                                       // setting the value and saving separately.
                                       this->vm.bind(P::prefillHelperNodeID, [this] { save(); }).set(value.toString());
                                   },
                                   320);
    // This hides the picker alone; whether its row is listed is decided apart from it, by
    // Model::rows().
    set.onRefresh([this, macPicker] { macPicker->setVisible(this->vm.prefillHelperAvailable()); });
    set.addRow(QString::fromLatin1(Model::pickerRow),
               localized("settings.acceleration.prefill_helper.label", "Prefill Accelerator", "Row label"), macPicker);

    auto* hintContent = new QWidget;
    auto* hintLine = new QHBoxLayout(hintContent);
    hintLine->setContentsMargins(0, 0, 0, 0);
    hintLine->setSpacing(10);
    auto* hint = new HintLine(localized("settings.acceleration.prefill_helper.needs_cluster",
                                        "In the web dashboard, turn on Global Settings > Advanced > Enable Distributed "
                                        "Inference on both computers and restart Vorn, then pair a computer in the "
                                        "Cluster tab.",
                                        "How to make helper computers available"),
                              QStringLiteral("info.circle"));
    hintLine->addWidget(hint, 1, Qt::AlignVCenter);
    hintLine->addSpacing(8);
    auto* clusterButton = new VORNButton(
        localized("settings.acceleration.prefill_helper.open_cluster", "Open Cluster Tab", "Opens the web dashboard"),
        {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small}, [this] {
            // The callback may have been left empty, and calling an empty std::function throws.
            if (this->openCluster)
                this->openCluster();
        });
    clusterButton->setObjectName(QStringLiteral("prefill-open-cluster"));
    hintLine->addWidget(clusterButton, 0, Qt::AlignVCenter);
    set.add(QString::fromLatin1(Model::clusterHintRow), new FreeRow(true, 10, hintContent), clusterButton);

    QWidget* layers = set.popup(
        [this] {
            // No chosen count travels through the popup as an invalid QVariant: a count of 12
            // becomes QVariant(12), a missing one QVariant().
            const std::optional<qint64>& count = this->vm.prefillHelperLayers();
            return count ? QVariant(*count) : QVariant();
        },
        [this] {
            QList<PopupOption> options;
            for (const auto& [value, label] : Model::layerOptions(this->vm))
                options.append({value, label});
            return options;
        },
        [this](const QVariant& value) {
            // The way back needs the isValid() test, because toLongLong() on an invalid QVariant
            // gives 0, which would be stored as a real count instead of no choice.
            const std::optional<qint64> count = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
            this->vm.bind(P::prefillHelperLayers, [this] { save(); }).set(count);
        },
        130);
    set.addRow(QString::fromLatin1(Model::layersRow),
               localized("settings.acceleration.prefill_helper.layers.label", "Layers on the helper", "Row label"),
               layers);

    auto* statusContent = new QWidget;
    auto* statusLine = new QHBoxLayout(statusContent);
    statusLine->setContentsMargins(0, 0, 0, 0);
    statusLine->setSpacing(10);
    // A starting state only; the refresh at the end of the constructor puts in the real one.
    pill = new StatusPill(StatusPill::Status::stopped(), true);
    statusLine->addWidget(pill, 0, Qt::AlignVCenter);
    statusText = new ThemeText(QString(), themeFont(11.5), themeColor(&VORNTheme::textSecondary));
    statusText->setObjectName(QStringLiteral("prefill-status-text"));
    statusLine->addWidget(statusText, 1, Qt::AlignVCenter);
    statusLine->addSpacing(8);
    buttonHost = new QWidget;
    buttonHost->setObjectName(QStringLiteral("prefill-status-buttons"));
    buttonLine = new QHBoxLayout(buttonHost);
    buttonLine->setContentsMargins(0, 0, 0, 0);
    buttonLine->setSpacing(6);
    statusLine->addWidget(buttonHost, 0, Qt::AlignVCenter);
    set.add(QString::fromLatin1(Model::statusRow), new FreeRow(true, 10, statusContent), buttonHost);
    // Text, pill and buttons are updated in one callback, so they are drawn from the same state of
    // the view model.
    set.onRefresh([this] {
        statusText->setText(Model::statusText(this->vm).value_or(QString()));
        pill->setStatus(pillStatus(Model::pill(this->vm)));
        refreshButtons();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ListGroup(set.rowWidgets()));
    // Comes after the callbacks above are registered, so the widgets start out with the view
    // model's values.
    set.refresh();

    // The once-per-run flags belong to one model, so a new model ID needs a fresh run to load
    // candidates and allow a check again. While the widget is hidden nothing is restarted; the
    // next showEvent() starts a run anyway.
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, [this](ModelSettingsProperty property) {
        if (property == P::modelID && poller.isRunning()) {
            stopPolling();
            startPolling();
        }
    });
}

void PrefillAcceleratorGroup::save()
{
    vm.save(ModelSettingsScreenVM::Field::prefillHelper, client);
}

void PrefillAcceleratorGroup::refreshButtons()
{
    // Refreshes come often while polling, so the buttons are made anew only when their titles
    // change; otherwise a button could vanish under the pointer or lose the focus. The titles "A"
    // and "B" give the key "A\nB". Since the key holds titles only, a button whose action or style
    // changes needs another title to be replaced.
    const QList<Model::Button> wanted = Model::buttons(vm);
    QStringList names;
    for (const Model::Button& button : wanted)
        names << button.title;
    const QString key = names.join(QLatin1Char('\n'));
    if (key != shownButtons) {
        shownButtons = key;
        LayoutSlot::clear(buttonLine);
        for (const Model::Button& button : wanted) {
            const VORNButtonStyle style{button.primary ? VORNButtonStyle::Kind::primary : VORNButtonStyle::Kind::normal,
                                        VORNButtonStyle::Size::small};
            auto* control = new VORNButton(button.title, style, [this, action = button.action] {
                // An action with a name is sent to the helper as a command; one without a name
                // saves the current choice again.
                if (const std::optional<QString> name = Model::actionName(action))
                    vm.prefillHelperAction(*name, client);
                else
                    save();
            });
            buttonLine->addWidget(control);
        }
    }
    buttonHost->setVisible(!wanted.isEmpty());
    // Done on every call, outside the title check, because the busy state changes while the titles
    // stay the same.
    for (int i = 0; i < buttonLine->count(); ++i)
        if (QWidget* button = buttonLine->itemAt(i)->widget())
            button->setEnabled(!vm.prefillHelperBusy());
}

void PrefillAcceleratorGroup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startPolling();
}

void PrefillAcceleratorGroup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopPolling();
}

void PrefillAcceleratorGroup::startPolling()
{
    // A second show while polling goes on must not reset the flags, or the candidates would be
    // loaded twice in one run.
    if (poller.isRunning())
        return;
    candidatesLoaded = false;
    checkSent = false;
    poller.start();
}

void PrefillAcceleratorGroup::stopPolling()
{
    poller.stop();
    ++pollRun;  // a tick still under way sends nothing more
}

// One tick: load the candidates if this run has not done so, fetch the status, then send at most
// one check per run. The view may be hidden, switched to another model or destroyed during each
// wait, so the tick tests whether it is still current before it touches members again.
QCoro::Task<> PrefillAcceleratorGroup::pollOnce()
{
    QPointer<PrefillAcceleratorGroup> self(this);
    // The number is copied before the first wait. If this is run 4 and the widget hides meanwhile,
    // stopPolling() makes pollRun 5, the comparison fails and the tick ends. The QPointer is
    // tested first, since pollRun cannot be read once the object is gone.
    const quint64 run = pollRun;
    const auto current = [&self, run] { return self && self->pollRun == run; };
    if (!candidatesLoaded) {
        // Set before the wait, so the load is asked for once per run whatever it brings, and a
        // late tick cannot mark the flag of a newer run.
        candidatesLoaded = true;
        co_await vm.loadPrefillHelperCandidates(client);
        if (!current())
            co_return;
    }
    co_await vm.refreshPrefillHelperStatus(client);
    if (!current())
        co_return;
    const std::optional<PrefillHelperStatusDTO>& status = vm.prefillHelperStatus();
    // The check goes out only for an unloaded helper with a computer chosen; a status that has not
    // arrived or an empty node ID leaves checkSent false, so a later tick can still send it.
    if (!checkSent && status && status->state == QLatin1String("unloaded") && !vm.prefillHelperNodeID().isEmpty()) {
        checkSent = true;
        // No member is used after this wait, so it needs no further test of the run.
        co_await vm.prefillHelperAction(QStringLiteral("check"), client);
    }
}
