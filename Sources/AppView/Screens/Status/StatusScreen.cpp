/*
 * Puts the sections of one screen in a column and connects them to a single view model. The view
 * model's signals lead to small refresh functions that copy its values into the existing widgets;
 * only the footer is made anew. Actions go the other way: a click reaches the view model directly
 * for the scope, and through confirm for the clears. The view model runs only while the screen is
 * shown, which showEvent, hideEvent and the shown flag keep track of.
 */
#include "AppView/Screens/Status/StatusScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Common/ServerHeroCard.h"
#include "AppView/Screens/Status/ActiveNowList.h"
#include "AppView/Screens/Status/AverageSpeedTilesRow.h"
#include "AppView/Screens/Status/GpuMemoryTrailing.h"
#include "AppView/Screens/Status/RuntimeCacheSection.h"
#include "AppView/Screens/Status/StatTilesRow.h"
#include "AppView/Screens/Status/StatusLendingBanner.h"
#include "AppView/Screens/Status/StatusUpdatesSection.h"
#include "AppView/Screens/Status/StatusUsageHistorySection.h"
#include "AppView/Screens/Status/SystemRamTrailing.h"
#include "AppView/Screens/Status/ThermalTrailing.h"
#include "AppView/ViewModels/Status/StatusScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Right-aligned and never elided, so a value shown this way needs setFitting to reserve its width.
ThemeText* monoText(const QString& text, ThemeColor color = themeColor(&VORNTheme::text))
{
    auto* made = new ThemeText(text, themeFont(12, QFont::Normal, true), std::move(color));
    made->setLines(ThemeText::Lines::single);
    made->setElideMode(Qt::ElideNone);
    made->setAlignment(Qt::AlignRight);
    return made;
}

// The text must be set before the measurement, as sizeHint depends on it. The minimum follows each
// value, so it also shrinks when a shorter one arrives.
void setFitting(ThemeText* text, const QString& value)
{
    text->setText(value);
    text->setMinimumWidth(text->sizeHint().width());
}

}

StatusScreen::StatusScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new StatusScreenVM(StatusScreenVM::defaultPollPeriod, nullptr, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* hero = new ServerHeroCard(services, nullptr);
    // The view model and the hero card are both children of this screen, and the view model was
    // created first, so it can be destroyed first. The guarded pointer then turns a late error
    // into a no-op.
    QPointer<StatusScreenVM> model = vm;
    hero->setErrorSink([model](const QString& error) {
        if (model)
            model->actionFailed(error);
    });
    column->addWidget(hero);
    column->addWidget(new StatusLendingBanner(services));

    // makeScopeControls also assigns scope and clearStats, which the refresh calls at the end of
    // this constructor use. It needs the view model, which exists by now.
    column->addWidget(new SectionHeader(localized("status.session_stats", "Serving Stats", "Section title"),
                                        std::nullopt, makeScopeControls()));
    tiles = new StatTilesRow;
    column->addWidget(tiles);
    column->addWidget(new SectionHeader(localized("status.speed.section_label", "Average Speed", "Section title")));
    speeds = new AverageSpeedTilesRow;
    column->addWidget(speeds);
    column->addWidget(new SectionHeader(localized("status.section.active_now", "Active Now", "Section title")));
    active = new ActiveNowList;
    column->addWidget(active);
    column->addWidget(new StatusUsageHistorySection(services));

    column->addWidget(new SectionHeader(localized("status.section.system", "System", "Section title"),
                                        vm->systemSubtitle()));
    // Creates the row widgets that refreshStats writes to, so it has to run before that function
    // is first called.
    column->addWidget(makeSystemGroup());
    // The section's buttons only ask the question here; the clear follows from the answer in
    // confirm.
    cache = new RuntimeCacheSection([this] { confirm(Clear::ssdCache); }, [this] { confirm(Clear::hotCache); });
    column->addWidget(cache);
    column->addWidget(new SectionHeader(localized("status.updates.title", "Updates", "Section title")));
    column->addWidget(new StatusUpdatesSection(services));

    // Takes up the spare height, so the footer sits at the bottom when the content is shorter than
    // the screen.
    column->addStretch(1);
    // A layout of its own marks the footer's place, so that rebuildFooter can swap the widget
    // without knowing its position in the column.
    footerSlot = new QVBoxLayout;
    footerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(footerSlot);

    connect(vm, &StatusScreenVM::statsChanged, this, &StatusScreen::refreshStats);
    connect(vm, &StatusScreenVM::maxConcurrentChanged, this, &StatusScreen::refreshUtilization);
    connect(vm, &StatusScreenVM::lastErrorChanged, this, &StatusScreen::rebuildFooter);
    // The tooltip changes even while the screen is hidden, but the poll is restarted only on
    // screen; otherwise showEvent starts it later. The member is reached through this because the
    // constructor's parameter of the same name is not captured.
    connect(vm, &StatusScreenVM::scopeChanged, this, [this] {
        refreshScope();
        // A new scope restarts the poll at once, as coming on screen does.
        if (shown)
            vm->start(&this->services.client());
    });
    connect(&vm->metrics(), &SystemMetricsPoller::changed, this,
            [this] { thermalRow->setState(vm->metrics().thermalState()); });
    // The signals above report changes only, so the first state is filled in by hand once all the
    // widgets exist.
    refreshStats();
    refreshScope();
    rebuildFooter();
}

StatusScreen::~StatusScreen() = default;

// Returns the widget for the right end of the section header and keeps pointers to both controls,
// for refreshScope and refreshStats to update.
QWidget* StatusScreen::makeScopeControls()
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The options carry the view model's own scope values, so the chosen one can be passed
    // straight to setScope. The display follows from scopeChanged.
    scope = new Segmented(vm->scope(), QString(),
                          {{StatusScreenVM::sessionScope, localized("status.scope.session", "Session", "Scope option")},
                           {StatusScreenVM::alltimeScope, localized("status.scope.alltime", "All Time", "Scope option")}},
                          [this](const QVariant& value) { vm->setScope(value.toString()); });
    row->addWidget(scope, 0, Qt::AlignVCenter);
    clearStats = new VORNButton(QString(), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                [this] { confirm(Clear::stats); });
    clearStats->setSymbol(QStringLiteral("trash"));
    row->addWidget(clearStats, 0, Qt::AlignVCenter);
    return holder;
}

QWidget* StatusScreen::makeSystemGroup()
{
    gpuMemoryRow = new GpuMemoryTrailing;
    ramRow = new SystemRamTrailing(vm->metrics());
    utilization = monoText(QString());
    thermalRow = new ThermalTrailing(vm->metrics().thermalState());
    uptimeText = monoText(QString());
    versionText = monoText(QString(), themeColor(&VORNTheme::textSecondary));
    // Set once here; no refresh function touches the version.
    setFitting(versionText, vm->versionText());
    // Only the last row of the group passes true for isLast. A row added after the version has to
    // take that flag over.
    auto row = [](const char* key, const char* text, QWidget* trailing, bool isLast = false,
                  std::optional<QString> sublabel = std::nullopt) {
        return new Row(localized(key, text, "System row label"), sublabel, std::nullopt, isLast, trailing);
    };
    return new ListGroup(
        {row("status.row.gpu_memory", "GPU Wired Memory", gpuMemoryRow),
         row("status.row.system_ram", "System RAM", ramRow),
         row("status.row.gpu_utilization", "GPU Utilization", utilization, false,
             localized("status.row.gpu_utilization.sub", "Approximate · active request load",
                       "Explains that the figure is the share of request slots in use")),
         row("status.row.thermal_state", "Thermal State", thermalRow),
         row("status.row.server_uptime", "Server Uptime", uptimeText),
         row("status.row.version", "Vorn Version", versionText, true)});
}

// Hands one set of statistics to all the sections that depend on it, so they show the same
// reading. Without statistics each of them gets an empty value and shows its own placeholder.
void StatusScreen::refreshStats()
{
    const std::optional<StatsDTO>& stats = vm->stats();
    tiles->setStats(stats);
    speeds->setStats(stats);
    // No statistics and no models look the same in this list: both give the idle line.
    active->setModels(stats ? stats->activeModels.models : QList<ActiveModelDTO>{});
    gpuMemoryRow->setStats(stats);
    // The cache may be missing even when there are statistics, and the section treats both cases
    // alike. It skips the rebuild itself when nothing has changed.
    cache->setCache(stats ? stats->runtimeCache : std::nullopt);
    setFitting(uptimeText, vm->uptimeText());
    clearStats->setEnabled(stats.has_value());
    // Called from here as well as from maxConcurrentChanged, so the figure is refreshed when
    // either the statistics or the limit changes.
    refreshUtilization();
}

void StatusScreen::refreshUtilization()
{
    setFitting(utilization, vm->gpuUtilizationText());
}

// Brings the picker into line with the view model, which holds the actual scope, and matches the
// tooltip to what the trash button would clear.
void StatusScreen::refreshScope()
{
    scope->setSelection(vm->scope());
    clearStats->setToolTip(vm->isAlltime()
                               ? localized("status.clear.alltime.help", "Clear all-time stats", "Trash button tooltip")
                               : localized("status.clear.session.help", "Clear session stats", "Trash button tooltip"));
}

// Replaces the footer instead of updating it. The old one may be the sender of the click that led
// here, since dismissing an error can end in lastErrorChanged; deleteLater lets that click finish
// first, and the hide removes the old footer from view meanwhile.
void StatusScreen::rebuildFooter()
{
    if (footer) {
        footerSlot->removeWidget(footer);
        footer->hide();
        footer->deleteLater();
    }
    footer = new FooterBar(std::nullopt, vm->lastError());
    // The lambda holds a guarded pointer to the view model and not the screen, so a click after
    // the view model is gone does nothing.
    footer->setDismiss([vm = QPointer(vm)] {
        if (vm)
            vm->dismissError();
    });
    footerSlot->addWidget(footer);
}

// Returns a reference, so confirm can set and reset the flag of whichever clear is asked about
// with the same line.
bool& StatusScreen::flagOf(Clear what)
{
    switch (what) {
    case Clear::stats: return clearStatsAsked;
    case Clear::ssdCache: return clearSsdAsked;
    case Clear::hotCache: return clearHotAsked;
    }
    // Needed for a value outside the enumeration, as a reference has to refer to something.
    return clearStatsAsked;
}

// Opens the question and returns at once; the answer arrives later in the callback. The flag for
// this clear is true from just before the question opens until it is answered, whatever the answer
// is.
void StatusScreen::confirm(Clear what)
{
    // One question at a time: further clicks, even for another clear, are dropped until the
    // callback has reset asking.
    if (asking)
        return;
    QString title;
    switch (what) {
    case Clear::stats:
        // Named after the scope the picker shows when the question is asked.
        title = vm->isAlltime() ? localized("status.confirm.clear_alltime", "Clear all-time stats? This cannot be undone.",
                                            "Confirmation title")
                                : localized("status.confirm.clear_session", "Clear session stats?", "Confirmation title");
        break;
    case Clear::ssdCache:
        title = localized("status.confirm.clear_ssd",
                          "Clear all SSD cache files? Loaded models will rebuild their KV cache on next prefill.",
                          "Confirmation title");
        break;
    case Clear::hotCache:
        title = localized("status.confirm.clear_hot",
                          "Clear the in-memory KV cache for all loaded models? Subsequent requests will re-fault from "
                          "SSD or recompute.",
                          "Confirmation title");
        break;
    }
    flagOf(what) = true;
    const DestructiveConfirmation question {
        title, std::nullopt, localized("status.confirm.clear_button", "Clear", "Destructive button"), {}};
    asking = question.open(this, [this, what](bool confirmed) {
        // Both the flag and asking are reset before the answer is looked at, so a cancelled
        // question also makes room for the next one.
        flagOf(what) = false;
        asking = nullptr;
        if (!confirmed)
            return;
        // The clear runs on its own; the dialog is already gone.
        switch (what) {
        case Clear::stats: vm->clearStats(); break;
        case Clear::ssdCache: vm->clearSsdCache(); break;
        case Clear::hotCache: vm->clearHotCache(); break;
        }
    });
}

void StatusScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt can send show events to a widget already on screen, for example when a minimised window
    // is restored. The flag lets only a real change from hidden to shown start the poll.
    if (shown)
        return;
    shown = true;
    vm->start(&services.client());
}

// Mirrors showEvent: a hide without a show before it leaves the view model alone, so starts and
// stops from these two events alternate.
void StatusScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!shown)
        return;
    shown = false;
    vm->stop();
}
