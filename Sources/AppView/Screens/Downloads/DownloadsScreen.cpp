/*
 * Wires the view model to the widgets in both directions. User actions reach the view model
 * through the callbacks handed to the sections, mostly with the client taken from the services at
 * the moment of the call; its change signals then lead back to the show functions, which read the
 * current state afresh and push it into the widgets. The widgets here therefore keep no second
 * copy of the download state. Child widgets must exist before the first showSource(), since it
 * also refreshes the tasks and the suggestions.
 */
#include "AppView/Screens/Downloads/DownloadsScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Common/ModelCardSheet.h"
#include "AppView/Screens/Downloads/DownloadsHubForm.h"
#include "AppView/Screens/Downloads/DownloadsSuggestedSection.h"
#include "AppView/Screens/Downloads/DownloadsTaskSection.h"
#include "AppView/ViewModels/Downloads/DownloadsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/Segmented.h"
#include "Theme/FocusKeeper.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// Gives the slot in the two-element forms array: ms is 1 and everything else 0, so a further
// source would share slot 0 until the array and this mapping grow together.
int indexOf(DownloadSource source) { return source == DownloadSource::ms ? 1 : 0; }

}

DownloadsScreen::DownloadsScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new DownloadsScreenVM(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeSwitcher());
    // Both forms are built once and stay in the column; showSource() merely toggles their
    // visibility, so switching hubs does not rebuild a form.
    for (DownloadSource source : allDownloadSources) {
        forms[indexOf(source)] = new DownloadsHubForm(source, *vm, services);
        column->addWidget(forms[indexOf(source)]);
    }
    // Inside these lambdas `this->services` names the member. A bare `services` would mean the
    // constructor's parameter, which is not captured.
    const DownloadsTaskActions actions{
        [this](const QString& id) { vm->cancel(id, this->services.client()); },
        [this](const QString& id) { vm->retry(id, this->services.client()); },
        [this](const QString& id) { vm->remove(id, this->services.client()); },
        [this](const QString& repoId) { vm->showCard(repoId); },
    };
    active = new DownloadsTaskSection(DownloadsTaskRow::Kind::active, actions);
    column->addWidget(active);
    recent = new DownloadsTaskSection(DownloadsTaskRow::Kind::recent, actions);
    column->addWidget(recent);
    suggested = new DownloadsSuggestedSection({
        [this](SuggestedSort sort) { vm->setRecommendedSort(sort); },
        [this](HFModelFormat format) { formatChosen(int(format)); },
        [this](const QString& repoId) { vm->requestDownload(repoId, this->services.client()); },
        [this] { vm->loadRecommended(&this->services.client()); },
        [this](const QString& repoId) { vm->showCard(repoId); },
    });
    column->addWidget(suggested);
    column->addStretch(1);
    // An empty layout that keeps the footer's place below the stretch, so showError() can add and
    // remove the bar without touching the rest of the column.
    footerSlot = new QVBoxLayout;
    footerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(footerSlot);

    connect(vm, &DownloadsScreenVM::sourceChanged, this, &DownloadsScreen::showSource);
    connect(vm, &DownloadsScreenVM::msAvailableChanged, this, &DownloadsScreen::showSource);
    connect(vm, &DownloadsScreenVM::tasksChanged, this, &DownloadsScreen::showTasks);
    connect(vm, &DownloadsScreenVM::recommendedChanged, this, &DownloadsScreen::showSuggested);
    connect(vm, &DownloadsScreenVM::lastErrorChanged, this, &DownloadsScreen::showError);
    connect(vm, &DownloadsScreenVM::modelCardTargetChanged, this, &DownloadsScreen::showCardSheet);
    // Every change of a repository field, a pick's included, drives the live search.
    connect(vm, &DownloadsScreenVM::repoTextChanged, this, [this](DownloadSource source) {
        vm->updateSearch(source, vm->hub(source).repoText, this->services.client());
    });
    // Signals report only later changes, so the state the view model starts with is shown by hand.
    showSource();
    showError();
    new FocusKeeper(this);  // task rows come and go and the suggestions rebuild under the keys
}

DownloadsScreen::~DownloadsScreen()
{
    // The view model is a child of this widget and outlives this body; stopping it here ends its
    // work while the screen's own members are still intact.
    vm->stop();
    // A card over a screen that is gone has nobody to download for.
    delete sheet.data();
}

QWidget* DownloadsScreen::makeSwitcher()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 4, 14, 8);
    column->setSpacing(6);
    // The options carry the enum values as ints, and the callback casts them back to
    // DownloadSource. The selection given here is provisional: showSource() sets the real one
    // before the constructor ends.
    switcher = new Segmented(
        int(DownloadSource::hf), QString(),
        {{int(DownloadSource::hf), localized("downloads.source.hf", "Hugging Face", "Hub switch")},
         {int(DownloadSource::ms), localized("downloads.source.ms", "ModelScope", "Hub switch")}},
        [this](const QVariant& value) { vm->setSource(DownloadSource(value.toInt())); });
    switcher->setFixedWidth(280);
    column->addWidget(switcher, 0, Qt::AlignHCenter);
    unavailableNote = new ThemeText(localized("downloads.source.ms_unavailable",
                                              "ModelScope SDK unavailable in this build",
                                              "Note under the disabled hub switch"),
                                    themeFont(10.5), themeColor(&VORNTheme::textSecondary));
    unavailableNote->setLines(ThemeText::Lines::single);
    column->addWidget(unavailableNote, 0, Qt::AlignHCenter);
    return box;
}

// Also runs when the availability of ModelScope changes, so the switch and the note under it are
// always set as opposites: one is enabled exactly when the other is hidden.
void DownloadsScreen::showSource()
{
    const DownloadSource source = vm->source();
    switcher->setSelection(int(source));
    switcher->setEnabled(vm->msAvailable());
    unavailableNote->setVisible(!vm->msAvailable());
    for (DownloadSource each : allDownloadSources)
        forms[indexOf(each)]->setVisible(each == source);
    // Tasks and suggestions are read again because the view model is asked for them without naming
    // a source; the format choice below depends on the source as well.
    showTasks();
    showSuggested();
}

void DownloadsScreen::showTasks()
{
    // The result is kept in a variable so that both sections are updated. With the two calls
    // joined by ||, a change in the first would skip the second and leave its rows stale.
    const bool activeMoved = active->setTasks(vm->activeTasks());
    if (recent->setTasks(vm->terminalTasks()) || activeMoved)
        FocusKeeper::orderTabs(this);  // new rows join the window's focus chain at its end
}

void DownloadsScreen::showSuggested()
{
    // No format is passed for ModelScope, which makes the section hide its format pop-up.
    const std::optional<HFModelFormat> format =
        vm->source() == DownloadSource::hf ? std::optional(vm->hfModelFormat()) : std::nullopt;
    suggested->show(vm->sortedRecommended(), vm->recommendedSort(), format, vm->recommendedLoading());
    FocusKeeper::orderTabs(this);
}

void DownloadsScreen::formatChosen(int format)
{
    // The new format is stored first, so that the search and the suggestions started next can use
    // it. The search text has not changed, yet its results may differ under another format.
    vm->setHfModelFormat(HFModelFormat(format));
    vm->updateSearch(DownloadSource::hf, vm->hub(DownloadSource::hf).repoText, services.client());
    vm->loadRecommended(&services.client());
}

void DownloadsScreen::showError()
{
    // The bar is replaced rather than updated. deleteLater() matters because this can run from
    // inside the bar's own dismiss handler, where deleting it at once would destroy an object
    // still in use.
    if (footer) {
        footerSlot->removeWidget(footer);
        footer->deleteLater();
        footer = nullptr;
    }
    // An error that is set but empty counts as none, so no blank bar appears.
    if (vm->lastError() && !vm->lastError()->isEmpty()) {
        auto* bar = new FooterBar(std::nullopt, vm->lastError(), {});
        bar->setErrorField(vm->refusedField());
        // The handler holds a guarded pointer to the view model instead of `this`, so a late call
        // after the screen is gone does nothing.
        bar->setDismiss([vm = QPointer(vm)] {
            if (vm)
                vm->dismissError();
        });
        footer = bar;
        footerSlot->addWidget(footer);
    }
}

void DownloadsScreen::showCardSheet()
{
    const std::optional<ModelCardTarget>& target = vm->modelCardTarget();
    if (!target) {
        // The target was cleared while a card is still open, so the card follows it and closes.
        if (sheet)
            sheet->close();
        return;
    }
    if (sheet)
        return;  // the sheet is modal: it closes before another card can be asked for
    // The sheet belongs to the window; it reaches back only while the screen lives.
    QPointer<DownloadsScreen> self = this;
    sheet = ModelCardSheet::present(
        this, *target, services.client(),
        [self](const QString& repoId, const std::optional<QList<QString>>& files) {
            if (self)
                self->vm->startDownload(repoId, files, self->services.client());
        },
        [self] {
            if (!self)
                return;
            // The pointer is cleared before the target. Clearing the target can signal
            // showCardSheet() again, which then finds no sheet and does not try to close the one
            // already closing.
            self->sheet = nullptr;
            self->vm->setModelCardTarget(std::nullopt);
        });
}

void DownloadsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Starts again on each show, paired with the stop in hideEvent(); a hidden screen keeps its
    // widgets and their last contents.
    vm->start(&services.client());
}

void DownloadsScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    vm->stop();
}
