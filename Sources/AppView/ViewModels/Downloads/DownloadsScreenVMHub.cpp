// The Downloads view model's hub side: search as you type, the suggested
// models with their format and order, and the hub mirror endpoints.
#include "AppView/ViewModels/Downloads/DownloadsScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Shared/UnicodeText.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/HFRecommendedResponse.h"
#include "Net/DTO/HFSearchResponse.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/EnumRawValue.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Preferences.h"

#include <QCoroTimer>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// Gives the number a model is ordered by, or nothing when the server sent none for it. Downloads
// is handled after the switch, so the function still returns a value on each path.
std::optional<qint64> sortKey(const HFModelInfo& model, SuggestedSort sort)
{
    switch (sort) {
    case SuggestedSort::params:
        return model.params;
    case SuggestedSort::size:
        return model.size;
    case SuggestedSort::downloads:
        break;
    }
    return model.downloads;
}

}

QString DownloadsScreenVM::defaultHost(DownloadSource source)
{
    return source == DownloadSource::ms ? QStringLiteral("modelscope.cn") : QStringLiteral("huggingface.co");
}

// Shared setter for the fields that belong to the whole screen and not to one hub, which is why
// setHubField does not fit. It compares before it assigns, so setting the same sort, format or
// loading flag again emits nothing.
template<typename T>
static void assignShared(DownloadsScreenVM* vm, T& field, T value)
{
    if (field == value)
        return;
    field = std::move(value);
    emit vm->recommendedChanged();
}

void DownloadsScreenVM::setRecommendedSort(SuggestedSort sort)
{
    assignShared(this, m_recommendedSort, sort);
}

void DownloadsScreenVM::setRecommendedLoading(bool loading)
{
    assignShared(this, m_recommendedLoading, loading);
}

// Dropping both the results and lastSearchQuery matters: updateSearch returns early for an
// unchanged query that still has results, which would leave models of the old format listed. The
// ModelScope hub is untouched, as its search takes no format.
void DownloadsScreenVM::setHfModelFormat(HFModelFormat format)
{
    assignShared(this, m_hfModelFormat, format);
    Preferences::shared().setValue(QLatin1String(formatKey), enumRawValue(format));
    setSearchResults(DownloadSource::hf, {});
    m_hf.lastSearchQuery.clear();
}

// Search

void DownloadsScreenVM::setSearchResults(DownloadSource source, QList<HFModelInfo> results)
{
    setHubField(source, &DownloadsHubState::searchResults, std::move(results), &DownloadsScreenVM::searchChanged);
}

void DownloadsScreenVM::setSearchLoading(DownloadSource source, bool loading)
{
    setHubField(source, &DownloadsHubState::searchLoading, loading, &DownloadsScreenVM::searchChanged);
}

void DownloadsScreenVM::setSearchDismissed(DownloadSource source, bool dismissed)
{
    setHubField(source, &DownloadsHubState::searchDismissed, dismissed, &DownloadsScreenVM::searchChanged);
}

// Runs on each change of the field text and decides whether a request is worth making. The
// generation goes up before any early return, so even text that starts no search makes a waiting
// or running one stale.
void DownloadsScreenVM::updateSearch(DownloadSource source, const QString& query, VORNClient& client)
{
    Hub& hub = hubOf(source);
    const QString q = query.trimmed();
    // The new value is handed to runSearch, which compares it after each wait.
    ++hub.searchGeneration;  // whatever was waiting or running is superseded
    // The field text a pick wrote is the picked id: searching it would open
    // the list the pick just closed.
    if (const std::optional<QString> picked = std::exchange(hub.pickedQuery, std::nullopt); picked == q)
        return;
    // An emptied field resets the search fully, including the dismissed flag, so the next text
    // typed can show a list again.
    if (q.isEmpty()) {
        setSearchResults(source, {});
        setSearchLoading(source, false);
        setSearchDismissed(source, false);
        hub.lastSearchQuery.clear();
        return;
    }
    // Both conditions are needed: after a dismissal or a format change the list is empty, and the
    // same text must then be searched again.
    if (q == hub.lastSearchQuery && !hub.shown.searchResults.isEmpty())
        return;
    // Counts what a reader sees as characters, not UTF-16 units, so a single emoji made of several
    // units is still too short. The list shown stays as it is.
    if (UnicodeText::graphemes(q).size() <= 1)
        return;
    setSearchDismissed(source, false);
    runSearch(source, q, hub.searchGeneration, &client);
}

// The query is taken by value because the coroutine outlives the caller's string. The view model
// may be destroyed during either wait, so self is tested before members are used again.
QCoro::Task<> DownloadsScreenVM::runSearch(DownloadSource source, QString query, quint64 generation,
                                           VORNClient* client)
{
    QPointer<DownloadsScreenVM> self = this;
    auto pause = QCoro::sleepFor(m_searchDelay);
    co_await pause;
    // This makes the pause a debounce: with a 300 ms delay, three texts typed 100 ms apart start
    // three coroutines, but only the last still matches the generation and sends a request.
    if (!self || hubOf(source).searchGeneration != generation)
        co_return;
    hubOf(source).loadingGeneration = generation;
    setSearchLoading(source, true);
    std::optional<QList<HFModelInfo>> found;
    try {
        auto request = source == DownloadSource::ms ? client->searchMS(query) : client->searchHF(query, m_hfModelFormat);
        HFSearchResponse reply = co_await request;
        found = std::move(reply.models);
    } catch (const std::exception&) {
        // Silent: the list empties, the footer keeps its message.
    }
    if (!self)
        co_return;
    Hub& hub = hubOf(source);
    // A stale reply changes neither the list nor lastSearchQuery. After a failure the query is not
    // remembered and the list becomes empty.
    if (hub.searchGeneration == generation) {
        if (found)
            hub.lastSearchQuery = query;
        setSearchResults(source, found.value_or(QList<HFModelInfo>()));
    }
    // Example: search 1 is loading when search 2 passes its pause and sets loadingGeneration to 2.
    // When search 1 ends, 2 differs from 1 and the spinner stays until search 2 ends. A dismissed
    // search still clears its own spinner, since dismissing leaves loadingGeneration alone.
    later([source, generation](DownloadsScreenVM& vm) {
        // A newer search that is loading keeps its spinner.
        if (vm.hubOf(source).loadingGeneration == generation)
            vm.setSearchLoading(source, false);
    });
}

// pickedQuery must be set before setRepoText, because the changed text can come back through
// updateSearch, which consumes the mark and skips that one search.
void DownloadsScreenVM::pickSearchResult(DownloadSource source, const HFModelInfo& model)
{
    Hub& hub = hubOf(source);
    hub.lastSearchQuery = model.repoId;
    hub.pickedQuery = model.repoId;
    setRepoText(source, model.repoId);
    setSearchResults(source, {});
    setSearchDismissed(source, true);
}

void DownloadsScreenVM::dismissSearch(DownloadSource source)
{
    // Without this, a reply still on its way would fill the list again after it was closed.
    ++hubOf(source).searchGeneration;
    setSearchResults(source, {});
    setSearchDismissed(source, true);
}

// Suggestions

QList<HFModelInfo> DownloadsScreenVM::merge(const QList<HFModelInfo>& trending, const QList<HFModelInfo>& popular)
{
    QList<HFModelInfo> merged;
    QSet<QString> seen;
    for (const QList<HFModelInfo>* list : {&trending, &popular}) {
        for (const HFModelInfo& model : *list) {
            if (!seen.contains(model.repoId)) {
                seen.insert(model.repoId);
                merged << model;
            }
        }
    }
    return merged;
}

QList<HFModelInfo> DownloadsScreenVM::sorted(QList<HFModelInfo> models, SuggestedSort sort)
{
    // A missing key counts as -1, below a real count of 0. Downloads of 5, none, 0 and 9 come out
    // as 9, 5, 0, none. The stable sort keeps the merged order among equals.
    std::stable_sort(models.begin(), models.end(), [sort](const HFModelInfo& a, const HFModelInfo& b) {
        return sortKey(a, sort).value_or(-1) > sortKey(b, sort).value_or(-1);
    });
    return models;
}

QList<HFModelInfo> DownloadsScreenVM::sortedRecommended() const
{
    return sorted(current().recommended, m_recommendedSort);
}

QCoro::Task<> DownloadsScreenVM::loadRecommended(VORNClient* client)
{
    QPointer<DownloadsScreenVM> self = this;
    setRecommendedLoading(true);
    // Remembered before the wait, because the user may switch hubs meanwhile; the reply must go to
    // the hub it was asked for.
    const DownloadSource source = m_source;
    try {
        auto request = source == DownloadSource::ms ? client->getMSRecommended(true)
                                                    : client->getHFRecommended(m_hfModelFormat);
        HFRecommendedResponse reply = co_await request;
        if (!self)
            co_return;
        QList<HFModelInfo> merged = merge(reply.trending, reply.popular);
        if (hubOf(source).shown.recommended != merged) {
            hubOf(source).shown.recommended = std::move(merged);
            emit recommendedChanged();
        }
        setLastError(std::nullopt);
    } catch (const std::exception& error) {
        // A failed load leaves the earlier suggestions in place and only sets the message.
        if (!self)
            co_return;
        setLastError(vornDescription(error));
    }
    setRecommendedLoading(false);
}

// Mirrors

QString DownloadsScreenVM::hostString(const QString& endpoint, const QString& fallback)
{
    const QString trimmed = SettingsNumberText::trimmedBlanks(endpoint);
    if (trimmed.isEmpty())
        return fallback;
    const QUrl url(trimmed);
    // Text without a scheme parses as a path with no host, so it is shown as typed. A full address
    // is cut down to its host, without port or path.
    if (url.isValid() && !url.host().isEmpty())
        return url.host();
    return trimmed;
}

bool DownloadsScreenVM::mirrorIsCustom(DownloadSource source) const
{
    return !SettingsNumberText::trimmedBlanks(state(source).mirrorEndpoint).isEmpty();
}

QString DownloadsScreenVM::mirrorHost(DownloadSource source) const
{
    return hostString(state(source).mirrorEndpoint, defaultHost(source));
}

void DownloadsScreenVM::setMirrorEndpoint(DownloadSource source, const QString& endpoint)
{
    setHubField(source, &DownloadsHubState::mirrorEndpoint, endpoint, &DownloadsScreenVM::mirrorChanged);
}

void DownloadsScreenVM::setEditingMirror(DownloadSource source, bool editing)
{
    setHubField(source, &DownloadsHubState::isEditingMirror, editing, &DownloadsScreenVM::mirrorChanged);
}

void DownloadsScreenVM::setMirrorDraft(DownloadSource source, const QString& draft)
{
    // Tested here because setHubField does not report whether the value changed, and only a real
    // edit may lift the refusal from this field.
    if (draft != state(source).mirrorDraft)
        fieldEdited(mirrorField(source));
    setHubField(source, &DownloadsHubState::mirrorDraft, draft, &DownloadsScreenVM::mirrorChanged);
}

void DownloadsScreenVM::setMirrorBusy(DownloadSource source, bool busy)
{
    setHubField(source, &DownloadsHubState::mirrorBusy, busy, &DownloadsScreenVM::mirrorChanged);
}

void DownloadsScreenVM::beginMirrorEdit(DownloadSource source)
{
    // The whole saved endpoint (scheme, port and path too), so Return saves it unchanged.
    setMirrorDraft(source, mirrorIsCustom(source) ? SettingsNumberText::trimmedBlanks(state(source).mirrorEndpoint)
                                                  : QString());
    setEditingMirror(source, true);
}

void DownloadsScreenVM::cancelMirrorEdit(DownloadSource source)
{
    setEditingMirror(source, false);
    setMirrorDraft(source, QString());
}

// An empty draft saves an empty endpoint, which stands for the hub itself.
void DownloadsScreenVM::resetMirror(DownloadSource source, VORNClient& client)
{
    setMirrorDraft(source, QString());
    saveMirror(source, client);
}

void DownloadsScreenVM::saveMirror(DownloadSource source, VORNClient& client)
{
    runMirrorSave(source, SettingsNumberText::trimmedBlanks(state(source).mirrorDraft), &client);
}

// On success the new endpoint is shown and the editor closes; on failure the editor and draft
// stay, so the user can correct the text and save again.
QCoro::Task<> DownloadsScreenVM::runMirrorSave(DownloadSource source, QString value, VORNClient* client)
{
    QPointer<DownloadsScreenVM> self = this;
    setMirrorBusy(source, true);
    GlobalSettingsPatch patch;
    // Only one endpoint is filled in, so the other hub's mirror is not part of the request.
    if (source == DownloadSource::ms)
        patch.msEndpoint = value;
    else
        patch.hfEndpoint = value;
    try {
        auto request = client->updateGlobalSettings(patch);
        co_await request;
        if (self) {
            setMirrorEndpoint(source, value);
            cancelMirrorEdit(source);
            m_actionErrorHeld = false;
            setLastError(std::nullopt);
        }
    } catch (const std::exception& error) {
        if (self) {
            // The user's own save: its refusal stays until they act again, not until the next task poll.
            actionFailed(error);
            // Must follow actionFailed, since setting a new message drops the field the previous
            // one named.
            refuseField(mirrorField(source));
        }
    }
    if (self)
        later([source](DownloadsScreenVM& vm) { vm.setMirrorBusy(source, false); });
}

QCoro::Task<> DownloadsScreenVM::refreshMirrors(VORNClient* client)
{
    QPointer<DownloadsScreenVM> self = this;
    try {
        auto request = client->getGlobalSettings();
        GlobalSettingsDTO settings = co_await request;
        if (!self)
            co_return;
        // A missing section counts as no mirror, so the row falls back to the default host.
        setMirrorEndpoint(DownloadSource::hf, settings.huggingface ? settings.huggingface->endpoint : QString());
        setMirrorEndpoint(DownloadSource::ms, settings.modelscope ? settings.modelscope->endpoint : QString());
    } catch (const std::exception&) {
        // The rows keep what they show.
    }
}
