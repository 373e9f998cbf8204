/*
 * Builds the page once as a fixed column, then redraws it by pushing the view model's state into
 * the banner, the chip groups and two cards. Signals from the view model and the preset store
 * start a zero-length timer, so a burst of changes ends in a single refreshNow. A clicked chip is
 * held in previewRef and takes the detail card; otherwise that card shows the active state. Card
 * actions run as coroutines that await the work, then drop the preview and schedule a redraw if
 * the page still exists.
 */
#include "AppView/Screens/ModelSettings/ProfilesTab.h"

#include "AppView/Screens/ModelSettings/ActiveProfileBanner.h"
#include "AppView/Screens/ModelSettings/ProfileChip.h"
#include "AppView/Screens/ModelSettings/ProfileDetailCard.h"
#include "AppView/Screens/ModelSettings/ProfileGroup.h"
#include "AppView/Screens/ModelSettings/SaveAsPopover.h"
#include "AppView/Utils/PresetBundleStore.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Net/DTO/DeleteResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/FocusKeeper.h"

#include <QVBoxLayout>

using Ref = ActiveProfileState::NamedProfileRef;

namespace {

// The view of a state's reference in one group: its name when the scope matches.
std::optional<QString> nameIn(const std::optional<Ref>& ref, ProfileScope scope)
{
    if (ref && ref->scope == scope)
        return ref->name;
    return std::nullopt;
}

// Drops a model profile that matches a template, so that it does not appear beside the template's
// own chip, unless it is exposed as a model; an exposed one is listed whether or not it matches.
bool isListedModelProfile(const ProfileDTO& profile, const QList<ProfileDTO>& templates)
{
    return profile.exposeAsModel == true || !profile.matchingTemplate(templates);
}

}

// The order of rows made here is a contract: banner 0, save-as panel 1, the groups 2 to 4, detail
// card 5, section header 6, defaults card 7, stretch 8. refreshCard and refreshServerDefaults find
// their places by counting from presetGroup and from the end, so a row added between those points
// needs their offsets changed.
ProfilesTab::ProfilesTab(ModelSettingsScreenVM& vm, PresetBundleStore* presetStore, std::shared_ptr<VORNClient> client,
                         std::function<void()> onEditServer, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , presetStore(presetStore)
    , client(std::move(client))
    , onEditServer(std::move(onEditServer))
{
    setObjectName(QStringLiteral("profiles-page"));
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    bannerView = new ActiveProfileBanner(
        vm.displayProfileState(), false,
        [this] {
            // The state is read when the button is pressed, not when the banner is built, and
            // nothing happens unless there are working edits with a profile beneath them. Inside
            // the callbacks this-> matters: the constructor's parameters hide the members of the
            // same name, and the client parameter has already been moved from.
            const ActiveProfileState state = this->vm.activeProfileState();
            if (state.state == ActiveProfileState::Case::working && state.named)
                this->vm.updateProfileWithWorking(state.named->scope, state.named->name, this->client);
        },
        [this] { openSaveAs(ProfileScope::model); },
        [this] { this->vm.load(this->vm.modelID(), this->client, false); });
    column->addWidget(bannerView);

    // What the user types or picks is copied into the page's own fields, and commitSaveAs reads
    // those fields rather than the widgets.
    SaveAsPopover::Callbacks saveAsCallbacks;
    saveAsCallbacks.nameChanged = [this](const QString& text) { saveAsText = text; };
    saveAsCallbacks.scopeChanged = [this](ProfileScope scope) { saveAsScopeValue = scope; };
    // The returned task is dropped: a QCoro task starts at once and runs on without being awaited.
    saveAsCallbacks.onCommit = [this] { commitSaveAs(); };
    saveAsCallbacks.onCancel = [this] { closeSaveAs(); };
    saveAs = new SaveAsPopover(saveAsText, saveAsScopeValue, std::move(saveAsCallbacks));
    // Hidden explicitly, so that showing the page does not show the panel with it; openSaveAs does
    // that.
    saveAs->hide();
    column->addWidget(saveAs);

    // Makes one group with the callbacks its scope allows: presets can be refreshed but not
    // renamed, and the other two can be renamed, each through its own call on the view model. The
    // scope is captured by value because the callbacks outlive this constructor.
    const auto makeGroup = [this](ProfileScope scope, QString label, bool canSave) {
        ProfileGroup::Inputs inputs;
        inputs.scope = scope;
        inputs.label = std::move(label);
        inputs.canSaveCurrent = canSave;
        ProfileGroup::Callbacks callbacks;
        callbacks.onSelect = [this, scope](const QString& name) { previewChip(scope, name); };
        callbacks.onSaveCurrent = [this, scope] {
            if (scope != ProfileScope::preset)
                openSaveAs(scope);
        };
        if (scope == ProfileScope::preset)
            callbacks.onRefresh = [this] {
                // The member is a QPointer, so it reads as null once the store is destroyed, and
                // the refresh is then skipped.
                if (this->presetStore)
                    this->presetStore->refresh(this->client);
            };
        else if (scope == ProfileScope::global)
            callbacks.onRename = [this](const QString& from, const QString& to) {
                this->vm.renameTemplate(from, to, this->client);
            };
        else
            callbacks.onRename = [this](const QString& from, const QString& to) {
                this->vm.renameModelProfile(from, to, this->client);
            };
        return new ProfileGroup(std::move(inputs), std::move(callbacks));
    };
    presetGroup = makeGroup(ProfileScope::preset,
                            localized("settings.profiles.preset.label", "Preset Profiles", "Group of shipped profiles"), false);
    globalGroup = makeGroup(ProfileScope::global,
                            localized("settings.profiles.global.label", "Global Profiles", "Group of shared profiles"), true);
    // The label stays empty here because it contains the model's id, which refreshGroups fills in
    // at each redraw.
    modelGroup = makeGroup(ProfileScope::model, QString(), true);
    column->addWidget(presetGroup);
    column->addWidget(globalGroup);
    column->addWidget(modelGroup);

    // An empty widget holds the index until the first refreshNow; replaceCard treats it like any
    // old card and removes it.
    column->addWidget(new QWidget);  // the detail card's place
    column->addWidget(new SectionHeader(
        localized("settings.profiles.server_defaults.title", "Server Default Profile", "Section of the server's defaults"),
        localized("settings.profiles.server_defaults.subtitle",
                  "Used when no profile is set, or when a profile leaves a field empty", "Section of the server's defaults"),
        new VORNButton(localized("settings.profiles.edit_on_server", "Edit on Server →", "Opens the Server screen"),
                       {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small}, [this] {
                           if (this->onEditServer)
                               this->onEditServer();
                       })));
    column->addWidget(new QWidget);  // the server defaults card's place
    column->addStretch(1);

    new FocusKeeper(this);  // cards and chips rebuild under the control that acted
    // Starting a running single-shot timer restarts it, so ten signals in one turn of the event
    // loop give one redraw, after the code that raised them has returned.
    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(0);
    connect(&refreshTimer, &QTimer::timeout, this, &ProfilesTab::refreshNow);
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, &ProfilesTab::scheduleRefresh);
    // Without a store there is nothing to listen to, and names() gives the preset group an empty
    // list.
    if (presetStore) {
        connect(presetStore, &PresetBundleStore::entriesChanged, this, &ProfilesTab::scheduleRefresh);
        connect(presetStore, &PresetBundleStore::isRefreshingChanged, this, &ProfilesTab::scheduleRefresh);
    }
    // Called directly so that both placeholders are replaced by cards, and card and defaultsCard
    // are set, before the constructor returns.
    refreshNow();
}

ProfileGroup* ProfilesTab::group(ProfileScope scope) const
{
    switch (scope) {
    case ProfileScope::preset:
        return presetGroup;
    case ProfileScope::global:
        return globalGroup;
    case ProfileScope::model:
        break;
    }
    return modelGroup;
}

// Sets the page's fields as well as the panel, because setting the panel's name does not call
// back. A panel that is already open gets the new scope and a fresh suggested name in place of the
// typed one. Focus comes last, after show().
void ProfilesTab::openSaveAs(ProfileScope scope)
{
    saveAsScopeValue = scope;
    saveAsText = vm.suggestSaveAsName();
    saveAsOpen = true;
    saveAs->setScope(scope);
    saveAs->setName(saveAsText);
    saveAs->show();
    saveAs->focusName();
}

// Works as a toggle: choosing the chip already previewed closes the preview, and any other choice
// replaces it. The redraw is immediate, so the card matches previewRef when this returns.
void ProfilesTab::previewChip(ProfileScope scope, const QString& name)
{
    const Ref ref{scope, name};
    if (previewRef == ref)
        previewRef.reset();
    else
        previewRef = ref;
    refreshNow();
}

// Deletes on the server, then reloads the view model; a failure is put into lastError and skips
// the reload. Presets are ignored. The name is taken by value because a coroutine can outlive its
// caller's string.
QCoro::Task<> ProfilesTab::deleteChip(ProfileScope scope, QString name)
{
    if (scope == ProfileScope::preset)
        co_return;
    // Nothing cancels the delete when the page goes; its outcome still reaches the view model.
    QPointer<ModelSettingsScreenVM> model(&vm);
    // The page may be destroyed during the awaits, so what is needed after them is held in locals:
    // the guarded view model and a shared client that stays alive until the end.
    std::shared_ptr<VORNClient> requests = client;
    const QString modelID = vm.modelID();
    // The exception is kept until the view model is known to exist, since that is where the
    // message goes.
    std::exception_ptr failure;
    try {
        if (scope == ProfileScope::global)
            co_await requests->deleteProfileTemplate(name);
        else
            co_await requests->deleteModelProfile(modelID, name);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!model)
        co_return;
    if (failure) {
        model->setLastError(vornDescription(failure));
        co_return;
    }
    // The id is read afresh: if the view model has moved to another model during the delete, that
    // one is reloaded.
    co_await model->load(model->modelID(), requests, false);
}

QStringList ProfilesTab::names(ProfileScope scope) const
{
    QStringList list;
    switch (scope) {
    case ProfileScope::preset:
        if (presetStore)
            for (const PresetEntry& entry : presetStore->entries())
                list << entry.name;
        break;
    case ProfileScope::global:
        // Built-in templates get no chip, yet lookupSettings and modelProfile search every
        // template, so one can still be resolved by name.
        for (const ProfileDTO& profile : vm.templates())
            if (profile.isBuiltin != true)
                list << profile.name;
        break;
    case ProfileScope::model:
        for (const ProfileDTO& profile : vm.profiles())
            if (isListedModelProfile(profile, vm.templates()))
                list << profile.name;
        break;
    }
    return list;
}

// Gives the settings of the first profile with this name in the scope. An empty result means the
// profile is gone, which the refresh code uses to pass over a stale preview. It differs from an
// empty map, which is a profile with no settings.
std::optional<AnyCodable::Map> ProfilesTab::lookupSettings(ProfileScope scope, const QString& name) const
{
    if (scope == ProfileScope::preset) {
        if (presetStore)
            for (const PresetEntry& entry : presetStore->entries())
                if (entry.name == name)
                    return entry.settings;
        return std::nullopt;
    }
    for (const ProfileDTO& profile : scope == ProfileScope::global ? vm.templates() : vm.profiles())
        if (profile.name == name)
            return profile.settings;
    return std::nullopt;
}

// Finds the model's own record behind a chip. For the model scope the names are compared directly.
// For the others the record counts when the template it matches has the name: a chip "fast" in the
// global group can lead to a model profile called "mine" if that one matches template "fast".
std::optional<ProfileDTO> ProfilesTab::modelProfile(ProfileScope scope, const QString& name) const
{
    for (const ProfileDTO& profile : vm.profiles()) {
        if (scope == ProfileScope::model) {
            if (profile.name == name)
                return profile;
        } else if (const std::optional<ProfileDTO> matching = profile.matchingTemplate(vm.templates());
                   matching && matching->name == name) {
            return profile;
        }
    }
    return std::nullopt;
}

// Puts the defaults into the same map form as a profile's settings, so one card type can show
// both. Without sampling data the map is empty.
AnyCodable::Map ProfilesTab::serverDefaultsAsDict(const std::optional<GlobalSettingsSamplingDTO>& sampling)
{
    if (!sampling)
        return {};
    return {
        {QStringLiteral("max_context_window"), AnyCodable(sampling->maxContextWindow)},
        {QStringLiteral("max_tokens"), AnyCodable(sampling->maxTokens)},
        {QStringLiteral("temperature"), AnyCodable(sampling->temperature)},
        {QStringLiteral("top_p"), AnyCodable(sampling->topP)},
        {QStringLiteral("top_k"), AnyCodable(sampling->topK)},
        {QStringLiteral("repetition_penalty"), AnyCodable(sampling->repetitionPenalty)},
    };
}

void ProfilesTab::scheduleRefresh()
{
    refreshTimer.start();
}

// Stops the timer first, since this redraw covers a pending one. Groups go before the card because
// refreshCard searches the group's current chips for the one that takes over the focus.
void ProfilesTab::refreshNow()
{
    refreshTimer.stop();
    bannerView->setState(vm.displayProfileState());
    refreshGroups();
    refreshCard();
    refreshServerDefaults();
    // Rebuilt cards join the end of the window's chain: Tab follows the page as it reads.
    FocusKeeper::orderTabs(this);
}

void ProfilesTab::refreshGroups()
{
    const ActiveProfileState state = vm.activeProfileState();
    // The state's reference plays one of two parts: the active chip when a profile is followed as
    // it is, or the base chip when there are unsaved edits. With edits on global "fast", active is
    // empty and only the global group gets a basedOnName.
    const std::optional<Ref> active = state.state == ActiveProfileState::Case::named ? state.named : std::nullopt;
    const std::optional<Ref> base = state.state == ActiveProfileState::Case::working ? state.named : std::nullopt;
    const bool previewShown = previewRef && lookupSettings(previewRef->scope, previewRef->name);
    QMap<QString, QString> globalNames;
    QMap<QString, QString> modelNames;
    // QMap::insert would overwrite, so the check keeps the first of two equal names, the same one
    // lookupSettings finds.
    for (const ProfileDTO& profile : vm.templates())
        if (!globalNames.contains(profile.name))
            globalNames.insert(profile.name, profile.displayName);
    for (const ProfileDTO& profile : vm.profiles())
        if (!modelNames.contains(profile.name))
            modelNames.insert(profile.name, profile.displayName);

    for (ProfileScope scope : allProfileScopes) {
        ProfileGroup* target = group(scope);
        // Starting from the present inputs keeps what the constructor set, such as the scope, the
        // label and canSaveCurrent.
        ProfileGroup::Inputs inputs = target->inputs();
        inputs.names = names(scope);
        inputs.displayNames = scope == ProfileScope::global ? globalNames
                              : scope == ProfileScope::model ? modelNames
                                                             : QMap<QString, QString>{};
        inputs.activeName = nameIn(active, scope);
        inputs.basedOnName = nameIn(base, scope);
        // A preview whose profile is gone highlights no chip.
        inputs.previewName = previewShown ? nameIn(previewRef, scope) : std::nullopt;
        inputs.isRefreshing = scope == ProfileScope::preset && presetStore && presetStore->isRefreshing();
        if (scope == ProfileScope::model)
            inputs.label = localized("settings.profiles.model.label", "Model Profiles · %1", "Group of this model's profiles; the model id")
                               .arg(vm.model() ? vm.model()->id : vm.modelID());
        target->setInputs(inputs);
    }
}

// Chooses the card's content in order: a preview that still resolves, the defaults, the working
// edits, then the followed profile. A preview that no longer resolves is passed over but not
// cleared, so it shows again if its profile comes back.
void ProfilesTab::refreshCard()
{
    const ActiveProfileState state = vm.activeProfileState();
    ProfileDetailCard::Inputs in;
    // Fills the exposure fields from the model's own record, or with off values when there is
    // none. Only the model scope gets the toggle. That inner callback copies the name because it
    // lives on in the card, after this function's locals are gone.
    const auto fillExposure = [&](ProfileScope scope, const QString& name) {
        const std::optional<ProfileDTO> profile = modelProfile(scope, name);
        in.exposeAsModel = profile && profile->exposeAsModel == true;
        in.exposedModelId = profile ? profile->modelId : std::nullopt;
        in.hasEngineFields = profile && profile->hasEngineFields == true;
        if (scope == ProfileScope::model)
            in.onToggleExpose = [this, name](bool exposed) { vm.setExposeAsModel(name, exposed, client); };
    };

    const std::optional<AnyCodable::Map> previewed =
        previewRef ? lookupSettings(previewRef->scope, previewRef->name) : std::nullopt;
    if (previewRef && previewed) {
        const Ref ref = *previewRef;
        in.name = vm.profileDisplayName(ref.scope, ref.name);
        in.scope = ref.scope;
        in.settings = *previewed;
        in.isActive = state.state == ActiveProfileState::Case::named && state.named == ref;
        in.isWorkingBase = state.state == ActiveProfileState::Case::working && state.named == ref;
        in.hasWorking = vm.profileDirty();
        in.onApply = [this, ref] { applyFromCard(ref); };
        // A preset's card is left without update and delete callbacks, as presets are not changed
        // from here.
        if (ref.scope != ProfileScope::preset) {
            in.onUpdateFromWorking = [this, ref] { updateFromCard(ref); };
            in.onDelete = [this, ref] { deleteFromCard(ref); };
        }
        // Redraws by the timer, so the card is not replaced while its own callback is running.
        in.onClosePreview = [this] {
            previewRef.reset();
            scheduleRefresh();
        };
        fillExposure(ref.scope, ref.name);
    } else if (state.state == ActiveProfileState::Case::defaults) {
        in.name = localized("settings.profiles.no_profile.name", "No profile", "Card title without a profile");
        in.settings = serverDefaultsAsDict(vm.serverDefaultSampling());
        in.isActive = true;
    } else if (state.state == ActiveProfileState::Case::working) {
        in.name = localized("settings.profiles.working.name", "Working profile", "Card title of unsaved edits");
        in.scope = state.named ? std::optional(state.named->scope) : std::nullopt;
        in.settings = vm.currentSettingsDict();
        in.isActive = true;
        in.isWorking = true;
        // The name slot holds the display name here, so this reference is for showing and not for
        // lookups.
        if (state.named)
            in.basedOn = Ref{state.named->scope, vm.profileDisplayName(state.named->scope, state.named->name)};
        in.hasWorking = true;
    } else {
        // Covers every remaining state. Without a reference a default one stands in, and a name
        // that is not found gives an empty settings map.
        const Ref ref = state.named.value_or(Ref{});
        in.name = vm.profileDisplayName(ref.scope, ref.name);
        in.scope = ref.scope;
        in.settings = lookupSettings(ref.scope, ref.name).value_or(AnyCodable::Map{});
        in.isActive = true;
        fillExposure(ref.scope, ref.name);
    }
    const std::optional<Ref> shown = previewRef && previewed ? previewRef : std::nullopt;
    // Three places after the preset group, so index 2 + 3 = 5 in the constructor's column.
    replaceCard(card, new ProfileDetailCard(std::move(in)), column->indexOf(presetGroup) + 3);
    // The preview's actions close it: the keys go back to the chip it showed.
    if (shown)
        for (ProfileChip* chip : group(shown->scope)->chips())
            if (chip->name() == shown->name)
                FocusKeeper::markStandIn(card, chip);
}

void ProfilesTab::refreshServerDefaults()
{
    ProfileDetailCard::Inputs in;
    in.name = localized("settings.profiles.server_default.name", "Server Defaults", "Card of the server's defaults");
    in.settings = serverDefaultsAsDict(vm.serverDefaultSampling());
    in.compact = true;
    // The card sits just before the closing stretch: with 9 items that is index 7.
    replaceCard(defaultsCard, new ProfileDetailCard(std::move(in)), column->count() - 2);
}

// Swaps the widget at the index and points the slot at the new card. The new card goes in first
// and pushes the old one down a place; removing that one restores the count, so the positions of
// the other rows hold from one refresh to the next.
void ProfilesTab::replaceCard(ProfileDetailCard*& slot, ProfileDetailCard* next, int index)
{
    QLayoutItem* old = column->itemAt(index);
    QWidget* previous = old ? old->widget() : nullptr;
    column->insertWidget(index, next);
    if (previous) {
        column->removeWidget(previous);
        // Deletion waits for the event loop, in case a control of the old card is still in its
        // handler; until then it must not be seen.
        previous->hide();
        previous->deleteLater();
    }
    slot = next;
}

void ProfilesTab::closeSaveAs()
{
    saveAsOpen = false;
    saveAs->hide();
}

// The panel stays open while the save runs and closes when it returns; what came of the save is
// not looked at here.
QCoro::Task<> ProfilesTab::commitSaveAs()
{
    QPointer<ProfilesTab> self(this);
    co_await vm.saveWorkingAs(saveAsScopeValue, saveAsText, client);
    if (self)
        self->closeSaveAs();
}

// A preset is applied through its store entry, anything else by scope and name; a preset that the
// store no longer lists also takes the second way.
QCoro::Task<> ProfilesTab::applyFromCard(Ref ref)
{
    QPointer<ProfilesTab> self(this);
    std::optional<PresetEntry> entry;
    if (ref.scope == ProfileScope::preset && presetStore)
        for (const PresetEntry& candidate : presetStore->entries())
            if (candidate.name == ref.name) {
                // A copy, so that a store refresh during the await cannot change or remove the
                // entry being applied.
                entry = candidate;
                break;
            }
    if (entry)
        co_await vm.applyPreset(*entry, client);
    else
        co_await vm.applyChip(ref.scope, ref.name, client);
    // After an await the page may be gone; members are touched only when the guarded pointer still
    // holds.
    if (self) {
        self->previewRef.reset();
        self->scheduleRefresh();
    }
}

QCoro::Task<> ProfilesTab::updateFromCard(Ref ref)
{
    QPointer<ProfilesTab> self(this);
    co_await vm.updateProfileWithWorking(ref.scope, ref.name, client);
    if (self) {
        self->previewRef.reset();
        self->scheduleRefresh();
    }
}

QCoro::Task<> ProfilesTab::deleteFromCard(Ref ref)
{
    QPointer<ProfilesTab> self(this);
    // A failed delete ends as lastError and not as an exception, so the preview closes in that
    // case too.
    co_await deleteChip(ref.scope, ref.name);
    if (self) {
        self->previewRef.reset();
        self->scheduleRefresh();
    }
}
