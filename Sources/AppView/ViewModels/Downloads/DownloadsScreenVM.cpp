// The Downloads view model: its state, the task poll, the hub switch and the
// download actions. Search, suggestions and mirrors: DownloadsScreenVMHub.cpp.
#include "AppView/ViewModels/Downloads/DownloadsScreenVM.h"

#include "AppView/ViewModels/Common/DownloadsText.h"
#include "Net/DTO/HFTaskListResponse.h"
#include "Net/DTO/MSStatusResponse.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StartHFDownloadResponse.h"
#include "Net/DTO/StartMSDownloadResponse.h"
#include "Net/EnumRawValue.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Assign.h"
#include "Shared/Log.h"
#include "Shared/Preferences.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// A stored text that names no known format, an empty one included, gives mlx.
HFModelFormat storedFormat()
{
    const QString raw = Preferences::shared().text(QLatin1String(DownloadsScreenVM::formatKey));
    return enumFromRawValue<HFModelFormat>(raw).value_or(HFModelFormat::mlx);
}

}

DownloadsScreenVM::DownloadsScreenVM(QObject* parent)
    : DownloadsScreenVM(defaultPollPeriod, defaultSearchDelay, parent)
{
}

// The poller gets a callback that returns the refresh as a task. Polling begins in start(); until
// a client is set there, refreshTasks returns without a request.
DownloadsScreenVM::DownloadsScreenVM(std::chrono::milliseconds pollPeriod, std::chrono::milliseconds searchDelay,
                                     QObject* parent)
    : QObject(parent)
    , m_searchDelay(searchDelay)
    , m_hfModelFormat(storedFormat())
    , m_poller(pollPeriod, [this] { return refreshTasks(); })
{
}

DownloadsScreenVM::~DownloadsScreenVM() = default;

void DownloadsScreenVM::setTasks(DownloadSource source, QList<HFTaskDTO> tasks)
{
    setHubField(source, &DownloadsHubState::tasks, std::move(tasks), &DownloadsScreenVM::tasksChanged);
}

void DownloadsScreenVM::setRepoText(DownloadSource source, const QString& text)
{
    // Tested before the text is stored, since afterwards the two would be equal. Setting the same
    // text again is no edit and leaves a refusal marked.
    if (text != hub(source).repoText)
        fieldEdited(repoField(source));
    setHubField(source, &DownloadsHubState::repoText, text, &DownloadsScreenVM::repoTextChanged);
}

void DownloadsScreenVM::setMsAvailable(bool available)
{
    assign(this, m_msAvailable, available, &DownloadsScreenVM::msAvailableChanged);
}

void DownloadsScreenVM::setStarting(bool starting)
{
    assign(this, m_isStarting, starting, &DownloadsScreenVM::isStartingChanged);
}

void DownloadsScreenVM::setLastError(std::optional<QString> error)
{
    // The mark is dropped before the assignment signals, so a listener does not see the new
    // message with the old field. The comparison also has to come before `error` is moved from.
    if (error != m_lastError)
        m_refused.clear();
    assign(this, m_lastError, std::move(error), &DownloadsScreenVM::lastErrorChanged);
}

void DownloadsScreenVM::refuseField(const QString& key)
{
    // The marked field has no signal of its own; lastErrorChanged stands for both the message and
    // the mark.
    if (m_refused.set(key))
        emit lastErrorChanged();
}

void DownloadsScreenVM::fieldEdited(const QString& key)
{
    if (m_refused.edited(key))
        emit lastErrorChanged();
}

QString DownloadsScreenVM::repoField(DownloadSource source)
{
    return source == DownloadSource::ms ? QStringLiteral("ms_repo_id") : QStringLiteral("hf_repo_id");
}

QString DownloadsScreenVM::mirrorField(DownloadSource source)
{
    return source == DownloadSource::ms ? QStringLiteral("ms_endpoint") : QStringLiteral("hf_endpoint");
}

void DownloadsScreenVM::setModelCardTarget(const std::optional<ModelCardTarget>& target)
{
    assign(this, m_modelCardTarget, target, &DownloadsScreenVM::modelCardTargetChanged);
}

void DownloadsScreenVM::showCard(const QString& repoId)
{
    const ModelCardSource hub =
        m_source == DownloadSource::ms ? ModelCardSource::modelScope : ModelCardSource::huggingFace;
    setModelCardTarget(ModelCardTarget{repoId, hub, ModelCardTab::card});
}

void DownloadsScreenVM::later(std::function<void(DownloadsScreenVM&)> clear)
{
    // A zero timer runs the function on a later pass of the event loop, after the current call
    // chain has returned. With `this` as its context, the call is dropped if the view model is
    // destroyed first.
    QTimer::singleShot(0, this, [this, clear = std::move(clear)] { clear(*this); });
}

void DownloadsScreenVM::actionFailed(const std::exception& error)
{
    setLastError(vornDescription(error));
    m_actionErrorHeld = true;
}

void DownloadsScreenVM::dismissError()
{
    m_actionErrorHeld = false;
    setLastError(std::nullopt);
}

void DownloadsScreenVM::clearErrorUnlessHeld()
{
    // Called after a good task poll. Without this test, a failed download's message would vanish
    // at the next poll, before the user may have read it.
    if (!m_actionErrorHeld)
        setLastError(std::nullopt);
}

void DownloadsScreenVM::actionSucceeded()
{
    // Reads the flag and lowers it in one step. A message that no action left behind stays: it
    // belongs to the polls, and a good poll clears it.
    if (!std::exchange(m_actionErrorHeld, false))
        return;
    setLastError(std::nullopt);
}

QList<HFTaskDTO> DownloadsScreenVM::activeTasks() const
{
    QList<HFTaskDTO> active;
    const QList<HFTaskDTO>& tasks = current().tasks;
    std::copy_if(tasks.begin(), tasks.end(), std::back_inserter(active), DownloadsText::isActive);
    return active;
}

// The exact complement of activeTasks(), by the same test: each task of the current hub is in one
// of the two lists, in the order the hub's list has.
QList<HFTaskDTO> DownloadsScreenVM::terminalTasks() const
{
    QList<HFTaskDTO> ended;
    const QList<HFTaskDTO>& tasks = current().tasks;
    std::copy_if(tasks.begin(), tasks.end(), std::back_inserter(ended),
                 [](const HFTaskDTO& task) { return !DownloadsText::isActive(task); });
    return ended;
}

QCoro::Task<> DownloadsScreenVM::start(VORNClient* client)
{
    // Set before the poller starts, because a poll without a client does nothing.
    m_client = client;
    m_poller.start();
    QPointer<DownloadsScreenVM> self = this;
    auto mirrors = refreshMirrors(client);
    co_await mirrors;
    if (!self)
        co_return;
    // Has to finish before the suggestions are asked for, as it may move the screen from
    // ModelScope to Hugging Face. That switch starts followSource, which wants suggestions too;
    // whichever of the two comes first raises the hub's flag and the other returns.
    auto availability = refreshMsAvailability(client);
    co_await availability;
    if (!self)
        co_return;
    auto suggestions = loadActiveRecommendedIfNeeded(client);
    co_await suggestions;
}

void DownloadsScreenVM::stop()
{
    m_poller.stop();
}

QCoro::Task<> DownloadsScreenVM::refreshTasks()
{
    if (!m_client)
        co_return;
    // The hub is passed by value, so an answer that arrives after a switch still lands in the list
    // of the hub it was asked of.
    auto refreshing = refreshTasksOf(m_source, m_client);
    co_await refreshing;
}

QCoro::Task<> DownloadsScreenVM::refreshTasksOf(DownloadSource source, VORNClient* client)
{
    QPointer<DownloadsScreenVM> self = this;
    // Polls, hub switches and finished actions can have requests for one hub under way together.
    // The ticket, drawn before the request goes out, decides below whether its answer may still be
    // used.
    const quint64 ticket = hubOf(source).taskOrder.ask();
    try {
        auto request = source == DownloadSource::ms ? client->listMSTasks() : client->listHFTasks();
        HFTaskListResponse reply = co_await request;
        // `self` is tested first, because the order tracker is a member of the view model. An
        // answer that is not accepted changes neither the tasks nor the error.
        if (!self || !hubOf(source).taskOrder.accept(ticket))
            co_return;
        setTasks(source, std::move(reply.tasks));
        clearErrorUnlessHeld();
    } catch (const std::exception& error) {
        // A failure of an outdated request is dropped, so it cannot put an error over a newer
        // result.
        if (self && hubOf(source).taskOrder.isCurrent(ticket))
            setLastError(vornDescription(error));
    }
}

QCoro::Task<> DownloadsScreenVM::refreshMsAvailability(VORNClient* client)
{
    QPointer<DownloadsScreenVM> self = this;
    std::optional<bool> available;
    try {
        auto request = client->getMSStatus();
        MSStatusResponse reply = co_await request;
        available = reply.available;
    } catch (const std::exception&) {
        // An unanswered question counts as unavailable, without a message.
    }
    if (!self)
        co_return;
    setMsAvailable(available.value_or(false));
    // Only a definite "not available" leaves ModelScope. After a failed request the optional is
    // empty, so the hub is marked unavailable above but the user's choice of it stays.
    if (available == false && m_source == DownloadSource::ms)
        setSource(DownloadSource::hf);
}

void DownloadsScreenVM::setSource(DownloadSource source)
{
    assign(this, m_source, source, &DownloadsScreenVM::sourceChanged);
    // Runs even when the source was already the current one, so choosing the same hub again
    // refreshes its tasks.
    sourceDidChange();
}

void DownloadsScreenVM::sourceDidChange()
{
    // Before start() there is no client, and a switch only records the source. The returned task
    // is not awaited: a QCoro coroutine begins at once and runs on by itself.
    if (m_client)
        followSource(m_client);
}

QCoro::Task<> DownloadsScreenVM::followSource(VORNClient* client)
{
    QPointer<DownloadsScreenVM> self = this;
    auto tasks = refreshTasksOf(m_source, client);
    co_await tasks;
    if (!self)
        co_return;
    // Reads the source again after the wait, so if the user has switched once more, the hub now
    // shown gets its suggestions.
    auto suggestions = loadActiveRecommendedIfNeeded(client);
    co_await suggestions;
}

QCoro::Task<> DownloadsScreenVM::loadActiveRecommendedIfNeeded(VORNClient* client)
{
    Hub& hub = hubOf(m_source);
    if (hub.hasLoadedRecommended)
        co_return;
    // Raised before the request, not after it, so that a second caller arriving during the wait
    // does not send the same request.
    hub.hasLoadedRecommended = true;
    auto loading = loadRecommended(client);
    co_await loading;
}

void DownloadsScreenVM::requestDownload(const std::optional<QString>& repo, VORNClient& client)
{
    // ModelScope offers no choice of files, so its download starts directly. For Hugging Face this
    // only opens the card on its Files tab; nothing is downloaded until startDownload is called.
    if (m_source == DownloadSource::ms) {
        startDownload(repo, std::nullopt, client);
        return;
    }
    const QString id = repo.value_or(m_hf.shown.repoText).trimmed();
    if (id.isEmpty())
        return;
    setModelCardTarget(ModelCardTarget{id, ModelCardSource::huggingFace, ModelCardTab::files});
}

void DownloadsScreenVM::startDownload(const std::optional<QString>& repo, const std::optional<QList<QString>>& files,
                                      VORNClient& client)
{
    // Without `repo` the id comes from the current hub's text field, and runStart is told so, in
    // order to mark that field if the server refuses. An id of blanks alone ends here, before the
    // starting flag is raised.
    const QString id = repo.value_or(current().repoText).trimmed();
    if (id.isEmpty())
        return;
    setStarting(true);
    runStart(m_source, id, files, !repo.has_value(), &client);
}

// The id and file list are taken by value, since the caller's may be gone when the coroutine
// resumes. `files` reaches only the Hugging Face request.
QCoro::Task<> DownloadsScreenVM::runStart(DownloadSource source, QString id, std::optional<QList<QString>> files,
                                          bool fromField, VORNClient* client)
{
    QPointer<DownloadsScreenVM> self = this;
    // Carries the result out of the try block, so the starting flag is lowered at the end after
    // success and failure alike.
    bool started = false;
    try {
        if (source == DownloadSource::ms) {
            auto request = client->startMSDownload(id, QString());
            co_await request;
        } else {
            auto request = client->startHFDownload(id, QString(), files);
            co_await request;
        }
        started = true;
    } catch (const std::exception& error) {
        // Uses only the coroutine's own copies, so the failure is logged even when the screen has
        // gone.
        qCWarning(lcUi).noquote() << "Vorn: the download of" << id << "did not start:" << vornDescription(error);
        if (self) {
            // The message comes first: a changed text clears the marked field, so marking it
            // earlier would be undone.
            actionFailed(error);
            if (fromField)
                refuseField(repoField(source));
        }
    }
    if (self && started) {
        actionSucceeded();
        Hub& hub = hubOf(source);
        // A field the user has meanwhile changed to another repository stays.
        const bool clearField = source == DownloadSource::ms
                                    ? fromField
                                    : hub.shown.repoText.trimmed().compare(id, Qt::CaseInsensitive) == 0;
        // On Hugging Face the text decides, not where the id came from: a download started with an
        // explicit id also empties a field still holding it. " Org/Model " matches "org/model", as
        // blanks at the ends and case are ignored.
        if (clearField)
            setRepoText(source, QString());
        // A list requested before the download started may lack the new task. Requests already
        // under way are outdated here, and the refresh below draws a new ticket.
        hub.taskOrder.supersede();
        auto refreshed = refreshTasksOf(source, client);
        co_await refreshed;
    }
    // Lowered only after the refresh has finished, so the screen counts as starting until the list
    // had its chance to show the new task.
    if (self)
        later([](DownloadsScreenVM& vm) { vm.setStarting(false); });
}

void DownloadsScreenVM::cancel(const QString& taskId, VORNClient& client)
{
    // The hub is read at the moment of the call, so switching hubs while the request runs does not
    // redirect the action or its refresh.
    runTaskAction(TaskAction::cancel, m_source, taskId, &client);
}

void DownloadsScreenVM::retry(const QString& taskId, VORNClient& client)
{
    runTaskAction(TaskAction::retry, m_source, taskId, &client);
}

void DownloadsScreenVM::remove(const QString& taskId, VORNClient& client)
{
    runTaskAction(TaskAction::remove, m_source, taskId, &client);
}

QCoro::Task<> DownloadsScreenVM::runTaskAction(TaskAction action, DownloadSource source, QString taskId,
                                               VORNClient* client)
{
    QPointer<DownloadsScreenVM> self = this;
    const bool ms = source == DownloadSource::ms;
    try {
        // Retry has branches of its own; the four cancel and remove calls share one type, as the
        // conditional expression below needs.
        if (action == TaskAction::retry) {
            if (ms) {
                auto request = client->retryMSDownload(taskId);
                co_await request;
            } else {
                auto request = client->retryHFDownload(taskId);
                co_await request;
            }
        } else {
            auto request = action == TaskAction::cancel
                               ? (ms ? client->cancelMSDownload(taskId) : client->cancelHFDownload(taskId))
                               : (ms ? client->removeMSTask(taskId) : client->removeHFTask(taskId));
            co_await request;
        }
    } catch (const std::exception& error) {
        qCWarning(lcUi).noquote() << "Vorn: a download task action failed for" << taskId << ":" << vornDescription(error);
        if (self)
            actionFailed(error);
        // A failed action leaves the task list as it is; the next poll brings it up to date.
        co_return;
    }
    if (!self)
        co_return;
    actionSucceeded();
    // Without this, a poll sent before a removal could answer afterwards and bring the removed
    // task back into the list.
    hubOf(source).taskOrder.supersede();
    auto refreshed = refreshTasksOf(source, client);
    co_await refreshed;
}
