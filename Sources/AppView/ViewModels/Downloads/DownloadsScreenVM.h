#pragma once

#include "AppView/ViewModels/Common/RefusedField.h"
#include "AppView/ViewModels/Downloads/DownloadSource.h"
#include "AppView/ViewModels/Common/ModelCardTarget.h"
#include "Net/DTO/HFModelFormat.h"
#include "Net/DTO/HFModelInfo.h"
#include "Net/DTO/HFTaskDTO.h"
#include "Shared/Poller.h"
#include "Shared/ReplyOrder.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class VORNClient;

// What the Downloads screen shows of one hub. Each hub keeps its own, so
// switching hubs and back shows everything as it was.
struct DownloadsHubState {
    QString repoText;             // the repository field
    QList<HFTaskDTO> tasks;       // as the server last listed them
    QList<HFModelInfo> recommended;  // trending, then popular ones not already listed
    QString mirrorEndpoint;       // the hub endpoint set on the server; empty: the hub itself
    bool isEditingMirror = false;
    QString mirrorDraft;
    bool mirrorBusy = false;
    QList<HFModelInfo> searchResults;
    bool searchLoading = false;
    bool searchDismissed = false;

    bool operator==(const DownloadsHubState&) const = default;
};

// The state of the Downloads screen: the download tasks of the hub shown
// (polled every half second while the screen is shown), search as you type,
// the suggested models, the hub mirrors, and the download actions. The screen
// owns it. Main thread only; every field notifies only when its value changes,
// so an unchanged poll redraws nothing.
//
// A failed start, cancel, retry or remove keeps its message in `lastError`
// until an action succeeds or the user dismisses it: the polls that follow do
// not wipe it before it is read.
class DownloadsScreenVM : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPollPeriod{500};
    static constexpr std::chrono::milliseconds defaultSearchDelay{300};
    static constexpr const char* formatKey = "downloads.hfModelFormat";
    // The hosts the mirror row names when no mirror is set.
    static QString defaultHost(DownloadSource source);

    explicit DownloadsScreenVM(QObject* parent = nullptr);
    // `pollPeriod` and `searchDelay` are seams for tests.
    DownloadsScreenVM(std::chrono::milliseconds pollPeriod, std::chrono::milliseconds searchDelay,
                      QObject* parent = nullptr);
    ~DownloadsScreenVM() override;

    DownloadSource source() const { return m_source; }
    // Every assignment, also of the current hub, lists that hub's tasks again.
    void setSource(DownloadSource source);
    bool msAvailable() const { return m_msAvailable; }
    const DownloadsHubState& hub(DownloadSource source) const { return state(source); }
    const DownloadsHubState& current() const { return state(m_source); }
    bool isStarting() const { return m_isStarting; }
    bool recommendedLoading() const { return m_recommendedLoading; }
    SuggestedSort recommendedSort() const { return m_recommendedSort; }
    void setRecommendedSort(SuggestedSort sort);
    HFModelFormat hfModelFormat() const { return m_hfModelFormat; }
    // Stored as a preference; forgets the Hugging Face results so the screen's
    // next search asks again with the new format.
    void setHfModelFormat(HFModelFormat format);
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The key of the field the last error belongs to (a hub's repository or
    // mirror field), or empty; it goes with the error and with an edit of that field.
    const QString& refusedField() const { return m_refused.key(); }
    // The user dismissed the shown error: it is over, and a new failure shows again.
    void dismissError();
    static QString repoField(DownloadSource source);
    static QString mirrorField(DownloadSource source);
    const std::optional<ModelCardTarget>& modelCardTarget() const { return m_modelCardTarget; }
    void setModelCardTarget(const std::optional<ModelCardTarget>& target);
    // The card of a repository on the hub shown, on its README.
    void showCard(const QString& repoId);

    // The current hub's tasks: queued and running ones, and all the others.
    QList<HFTaskDTO> activeTasks() const;
    QList<HFTaskDTO> terminalTasks() const;
    // The current hub's suggestions in the chosen order.
    QList<HFModelInfo> sortedRecommended() const;
    bool mirrorIsCustom(DownloadSource source) const;
    // The host shown in the mirror row of a hub.
    QString mirrorHost(DownloadSource source) const;

    // Polls the tasks, reads the mirrors and ModelScope's availability and
    // loads the hub's suggestions the first time. The client is not owned and
    // must outlive polling (it lives in AppServices).
    QCoro::Task<> start(VORNClient* client);
    void stop();
    bool isPolling() const { return m_poller.isRunning(); }
    // One task list request of the current hub; nothing before start.
    QCoro::Task<> refreshTasks();

    void setRepoText(DownloadSource source, const QString& text);
    // Hugging Face: opens the card on its Files tab (nothing is sent);
    // ModelScope: starts the download at once. No repo: the field's text.
    void requestDownload(const std::optional<QString>& repo, VORNClient& client);
    // No files: the whole repository.
    void startDownload(const std::optional<QString>& repo, const std::optional<QList<QString>>& files,
                       VORNClient& client);
    void cancel(const QString& taskId, VORNClient& client);
    void retry(const QString& taskId, VORNClient& client);
    void remove(const QString& taskId, VORNClient& client);

    // Search as you type: after a pause of `searchDelay`, for two characters or
    // more; a newer text supersedes an older search, whose answer is dropped.
    void updateSearch(DownloadSource source, const QString& query, VORNClient& client);
    void pickSearchResult(DownloadSource source, const HFModelInfo& model);
    void dismissSearch(DownloadSource source);

    QCoro::Task<> loadRecommended(VORNClient* client);

    void setEditingMirror(DownloadSource source, bool editing);
    void setMirrorDraft(DownloadSource source, const QString& draft);
    // Opens the editor with the custom host, or empty for the hub's own.
    void beginMirrorEdit(DownloadSource source);
    void cancelMirrorEdit(DownloadSource source);
    // Sends only this hub's endpoint: the draft trimmed of spaces and tabs.
    void saveMirror(DownloadSource source, VORNClient& client);
    void resetMirror(DownloadSource source, VORNClient& client);

    // The trimmed endpoint's host when it is an address with one, the trimmed
    // text otherwise, `fallback` when it is blank.
    static QString hostString(const QString& endpoint, const QString& fallback);
    // Trending first, then popular models not listed yet; a repository once.
    static QList<HFModelInfo> merge(const QList<HFModelInfo>& trending, const QList<HFModelInfo>& popular);
    // Descending by the key, models without it last; equal keys keep their order.
    static QList<HFModelInfo> sorted(QList<HFModelInfo> models, SuggestedSort sort);

signals:
    void sourceChanged();
    void msAvailableChanged();
    void repoTextChanged(DownloadSource source);
    void tasksChanged(DownloadSource source);
    void searchChanged(DownloadSource source);
    void mirrorChanged(DownloadSource source);
    void recommendedChanged();  // the lists, the sort, the format or the loading flag
    void isStartingChanged();
    void lastErrorChanged();
    void modelCardTargetChanged();

private:
    struct Hub {
        DownloadsHubState shown;
        QString lastSearchQuery;
        std::optional<QString> pickedQuery;  // the field text a pick wrote, skipped once
        quint64 searchGeneration = 0;        // a newer search supersedes the others
        quint64 loadingGeneration = 0;       // the search that set searchLoading
        bool hasLoadedRecommended = false;
        ReplyOrder taskOrder;  // a task list asked for before the one shown is dropped
    };
    enum class TaskAction { cancel, retry, remove };

    Hub& hubOf(DownloadSource source) { return source == DownloadSource::ms ? m_ms : m_hf; }
    const DownloadsHubState& state(DownloadSource source) const
    {
        return (source == DownloadSource::ms ? m_ms : m_hf).shown;
    }
    template<typename T>
    void setHubField(DownloadSource source, T DownloadsHubState::*field, T value,
                     void (DownloadsScreenVM::*changed)(DownloadSource));
    void setTasks(DownloadSource source, QList<HFTaskDTO> tasks);
    void setSearchResults(DownloadSource source, QList<HFModelInfo> results);
    void setSearchLoading(DownloadSource source, bool loading);
    void setSearchDismissed(DownloadSource source, bool dismissed);
    void setMirrorBusy(DownloadSource source, bool busy);
    void setMirrorEndpoint(DownloadSource source, const QString& endpoint);
    void setMsAvailable(bool available);
    void setStarting(bool starting);
    void setRecommendedLoading(bool loading);
    // A new message (or none) no longer names the field the old one refused.
    void setLastError(std::optional<QString> error);
    void refuseField(const QString& key);
    void fieldEdited(const QString& key);
    // Busy flags clear on the next turn of the event loop, after whatever the
    // work's end caused has been shown; nothing runs once the view model is gone.
    void later(std::function<void(DownloadsScreenVM&)> clear);
    void actionFailed(const std::exception& error);
    void clearErrorUnlessHeld();
    void actionSucceeded();

    void sourceDidChange();
    QCoro::Task<> followSource(VORNClient* client);
    QCoro::Task<> refreshTasksOf(DownloadSource source, VORNClient* client);
    QCoro::Task<> refreshMirrors(VORNClient* client);
    QCoro::Task<> refreshMsAvailability(VORNClient* client);
    QCoro::Task<> loadActiveRecommendedIfNeeded(VORNClient* client);
    QCoro::Task<> runStart(DownloadSource source, QString id, std::optional<QList<QString>> files, bool fromField,
                           VORNClient* client);
    QCoro::Task<> runTaskAction(TaskAction action, DownloadSource source, QString taskId, VORNClient* client);
    QCoro::Task<> runSearch(DownloadSource source, QString query, quint64 generation, VORNClient* client);
    QCoro::Task<> runMirrorSave(DownloadSource source, QString value, VORNClient* client);

    std::chrono::milliseconds m_searchDelay;
    DownloadSource m_source = DownloadSource::hf;
    bool m_msAvailable = false;
    Hub m_hf;
    Hub m_ms;
    HFModelFormat m_hfModelFormat = HFModelFormat::mlx;
    SuggestedSort m_recommendedSort = SuggestedSort::downloads;
    bool m_isStarting = false;
    bool m_recommendedLoading = false;
    std::optional<QString> m_lastError;
    RefusedField m_refused;
    std::optional<ModelCardTarget> m_modelCardTarget;
    bool m_actionErrorHeld = false;  // a poll leaves an action's error alone
    VORNClient* m_client = nullptr;
    // Last, so polling ends before anything it reads is destroyed.
    Poller m_poller;
};

template<typename T>
void DownloadsScreenVM::setHubField(DownloadSource source, T DownloadsHubState::*field, T value,
                                    void (DownloadsScreenVM::*changed)(DownloadSource))
{
    T& stored = hubOf(source).shown.*field;
    if (stored == value)
        return;
    stored = std::move(value);
    emit(this->*changed)(source);
}
