/*
 * Keeps the window's navigation state and turns changes in AppServices and the update controller
 * into signals for the view. The open model and the sub-pages stay in AppServices; the selected
 * section, the query, the highlight and a copy of the update offer are held here. Section changes
 * run through leaveSectionState() and then setSelection(), and screenChanged is emitted when the
 * pair of section and open-model flag differs from the last one announced. Call start() once the
 * view is ready, to pick up requests made earlier.
 */
#include "AppView/AppViewVM.h"

#include "AppView/AppServices.h"
#include "AppView/SettingsSearch.h"

AppViewVM::AppViewVM(AppServices& services, QObject* parent) : QObject(parent), app(services)
{
    connect(&app, &AppServices::requestedSectionChanged, this, &AppViewVM::applyRequestedSection);
    connect(&app, &AppServices::modelDetailIDChanged, this, &AppViewVM::modelDetailDidChange);
    connect(&app, &AppServices::modelDetailPageChanged, this, &AppViewVM::titlesChanged);
    connect(&app, &AppServices::askAIPageChanged, this, &AppViewVM::titlesChanged);
    if (UpdateControlling* updates = app.updates())
        connect(updates, &UpdateControlling::confirmationUpdateChanged, this, &AppViewVM::mirrorConfirmation);
    // Records the screen the view draws first, so later changes are compared with what is really
    // shown.
    shownScreen = screen();
}

void AppViewVM::start()
{
    // The connections report just later changes, so values set before them are read here.
    applyRequestedSection();
    mirrorConfirmation();
}

void AppViewVM::applyRequestedSection()
{
    const std::optional<AppSection> request = app.requestedSection();
    if (!request)
        return;
    leaveSectionState(*request);
    setSelection(*request);
    // Cleared last, once the request is applied. If the clearing calls this method again, it finds
    // no request and returns.
    app.setRequestedSection(std::nullopt);
}

void AppViewVM::select(std::optional<AppSection> section)
{
    if (!section)
        return;
    leaveSectionState(*section);
    setSelection(*section);
}

void AppViewVM::leaveSectionState(AppSection section)
{
    // Runs while the old section is still selected. Leaving an open model can therefore announce
    // the plain Models screen first, and then the new section's from setSelection().
    if (section != AppSection::models)
        app.setModelDetailID(std::nullopt);
    if (section != AppSection::askAI)
        app.setAskAIPage(std::nullopt);
}

void AppViewVM::setSelection(AppSection section)
{
    const bool changed = section != selected;
    // Stored before any signal, because the view reads the selection back in its handlers.
    selected = section;
    if (changed)
        emit selectionChanged();
    const Screen now = screen();
    if (now != shownScreen) {
        // Updated before the signal, so a nested call does not announce the same screen twice.
        // Going from Status to Models without a model changes the pair from (status, false) to
        // (models, false).
        shownScreen = now;
        emit screenChanged();
    }
    emit titlesChanged();
}

void AppViewVM::modelDetailDidChange()
{
    // Another model, or none: its settings open on their top page.
    if (app.modelDetailPage())
        app.setModelDetailPage(std::nullopt);
    // From one model to another the pair stays (models, true), so just the titles change and the
    // view hands the new ID to the existing screen.
    const Screen now = screen();
    if (now != shownScreen) {
        shownScreen = now;
        emit screenChanged();
    }
    emit titlesChanged();
}

AppViewVM::Screen AppViewVM::screen() const
{
    // A model ID set while another section is selected does not count as an open model.
    return {selected, selected == AppSection::models && app.modelDetailID().has_value()};
}

std::optional<QString> AppViewVM::detailTitle() const
{
    const std::optional<QString>& model = app.modelDetailID();
    if (selected == AppSection::models && model && !model->isEmpty()) {
        if (const auto page = app.modelDetailPage())
            return ModelSettingsPages::title(*page);
        return *model;
    }
    if (selected == AppSection::askAI && app.askAIPage())
        return AskAIPages::title(*app.askAIPage());
    return std::nullopt;
}

std::optional<QString> AppViewVM::detailSubtitle() const
{
    if (selected == AppSection::askAI && app.askAIPage())
        return AskAIPages::sectionTitle(*app.askAIPage());
    // On a model's sub-page the title names the page and the model's ID moves to the subtitle. On
    // its top page the ID is the title and there is no subtitle.
    if (selected == AppSection::models && app.modelDetailPage())
        return app.modelDetailID();
    return std::nullopt;
}

QString AppViewVM::title() const
{
    return detailTitle().value_or(AppSections::title(selected));
}

void AppViewVM::setQuery(const QString& query)
{
    if (query == settingsQuery)
        return;
    settingsQuery = query;
    // The highlight belonged to the old query's results. It is reset before the signal, so one
    // searchChanged covers both changes.
    highlighted.reset();
    emit searchChanged();
}

QList<SettingsSearchEntry> AppViewVM::results() const
{
    return showsResults() ? SettingsSearch::results(settingsQuery) : QList<SettingsSearchEntry>{};
}

void AppViewVM::setHighlightedSettingID(const std::optional<QString>& id)
{
    // Stops a highlight that the results list reports back unchanged from starting another round
    // of signals.
    if (id == highlighted)
        return;
    highlighted = id;
    emit searchChanged();
}

void AppViewVM::openSetting(const SettingsSearchEntry& entry)
{
    setHighlightedSettingID(entry.id());
    // An anchor left from an earlier request would otherwise scroll the Server screen when this
    // entry opens it.
    if (app.requestedServerAnchor())
        app.setRequestedServerAnchor(std::nullopt);
    select(entry.section);
    // select() keeps an open sub-page when the target is Ask AI, so an entry without a page
    // returns to the top page here.
    app.setAskAIPage(entry.askAIPage);
}

void AppViewVM::openHighlightedSetting()
{
    const QList<SettingsSearchEntry> found = SettingsSearch::results(settingsQuery);
    if (found.isEmpty())
        return;
    const auto match = std::find_if(found.cbegin(), found.cend(),
                                    [this](const SettingsSearchEntry& e) { return highlighted && e.id() == *highlighted; });
    // No highlight, or one that is not among the results, falls back to the first.
    openSetting(match != found.cend() ? *match : found.first());
}

void AppViewVM::mirrorConfirmation()
{
    const UpdateControlling* updates = app.updates();
    const std::optional<AvailableUpdate> offer = updates ? updates->confirmationUpdate() : std::nullopt;
    // The controller's signal and the actions below can both lead here for one change; the second
    // call finds the offers equal and stays silent.
    if (offer == presented)
        return;
    presented = offer;
    emit presentedUpdateChanged();
}

void AppViewVM::later()
{
    if (UpdateControlling* updates = app.updates(); updates && presented)
        updates->deferPrompt(*presented);
    mirrorConfirmation();
}

void AppViewVM::confirm()
{
    if (UpdateControlling* updates = app.updates(); updates && presented)
        updates->confirmInstall(*presented);
    mirrorConfirmation();
}

void AppViewVM::sheetDismissed()
{
    // Clears the controller's offer itself, since mirroring alone would bring the dismissed one
    // back.
    if (UpdateControlling* updates = app.updates())
        updates->setConfirmationUpdate(std::nullopt);
    mirrorConfirmation();
}
