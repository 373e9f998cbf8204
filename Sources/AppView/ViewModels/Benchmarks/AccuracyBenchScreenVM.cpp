/*
 * Keeps the benchmark choices and mirrors the server's queue and results, through a polling loop
 * and through the user's actions. An action checks its input, then runs as a coroutine that writes
 * the reply back through the setters, which signal the screen. Polls and actions overlap, so
 * status and results each have a ReplyOrder: a read takes a ticket when asked and is shown only if
 * accepted, and an action's success supersedes earlier reads. Coroutines hold a QPointer to this
 * object and test it after waiting, since it may be destroyed meanwhile. Failed actions end up in
 * lastError; failed polls do not.
 */
#include "AppView/ViewModels/Benchmarks/AccuracyBenchScreenVM.h"

#include "Net/DTO/AccuracyResultsResponse.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Assign.h"
#include "Shared/Localized.h"

#include <QPointer>
#include <QTimer>

AccuracyBenchScreenVM::AccuracyBenchScreenVM(QObject* parent)
    : AccuracyBenchScreenVM(Poller::Pause(), parent)
{
}

AccuracyBenchScreenVM::AccuracyBenchScreenVM(Poller::Pause pause, QObject* parent)
    : QObject(parent)
    , m_poller([this] { return pollPeriod(); }, [this] { return pollOnce(); }, Poller::First::pause, std::move(pause))
{
}

AccuracyBenchScreenVM::~AccuracyBenchScreenVM() = default;

void AccuracyBenchScreenVM::setSelectedModelId(const QString& id)
{
    assign(this, m_selectedModelId, id, &AccuracyBenchScreenVM::selectedModelIdChanged);
}

void AccuracyBenchScreenVM::setSelectedBenchmarks(const QSet<QString>& keys)
{
    assign(this, m_selectedBenchmarks, keys, &AccuracyBenchScreenVM::selectedBenchmarksChanged);
}

void AccuracyBenchScreenVM::setSampleSizes(const QMap<QString, qint64>& sizes)
{
    assign(this, m_sampleSizes, sizes, &AccuracyBenchScreenVM::sampleSizesChanged);
}

void AccuracyBenchScreenVM::setBatchSize(qint64 size)
{
    assign(this, m_batchSize, size, &AccuracyBenchScreenVM::batchSizeChanged);
}

void AccuracyBenchScreenVM::setEnableThinking(bool on)
{
    assign(this, m_enableThinking, on, &AccuracyBenchScreenVM::enableThinkingChanged);
}

void AccuracyBenchScreenVM::setModels(QList<ModelDTO> models)
{
    assign(this, m_models, std::move(models), &AccuracyBenchScreenVM::modelsChanged);
}

void AccuracyBenchScreenVM::setStatus(AccuracyQueueStatus status)
{
    // Every status received is news: the progress of a run may read the same
    // twice while its row still has to be drawn from the newest reply.
    m_status = std::move(status);
    emit statusChanged();
}

void AccuracyBenchScreenVM::setResults(QList<AccuracyResultDTO> results)
{
    assign(this, m_results, std::move(results), &AccuracyBenchScreenVM::resultsChanged);
}

void AccuracyBenchScreenVM::setIsAdding(bool adding)
{
    assign(this, m_isAdding, adding, &AccuracyBenchScreenVM::isAddingChanged);
}

void AccuracyBenchScreenVM::setLastError(std::optional<QString> error)
{
    assign(this, m_lastError, std::move(error), &AccuracyBenchScreenVM::lastErrorChanged);
}

// `text` must contain %1, which the description of the error replaces.
void AccuracyBenchScreenVM::failed(const char* key, const char* text, const char* comment,
                                   const std::exception& error)
{
    setLastError(localized(key, text, comment).arg(vornDescription(error)));
}

void AccuracyBenchScreenVM::toggleBenchmark(const QString& key)
{
    QSet<QString> selected = m_selectedBenchmarks;
    // remove() returns true only when the key was selected, so one call both tests and deselects.
    // The sample size stays in its map: a benchmark set to 500, deselected and selected again is
    // still at 500.
    if (selected.remove(key)) {
        setSelectedBenchmarks(selected);
        return;
    }
    selected.insert(key);
    // Stored before the selection changes, so whoever handles selectedBenchmarksChanged already
    // finds the count.
    if (!m_sampleSizes.contains(key))
        setSampleSize(key, defaultSampleSize);
    setSelectedBenchmarks(selected);
}

qint64 AccuracyBenchScreenVM::sampleSize(const QString& key) const
{
    return m_sampleSizes.value(key, defaultSampleSize);
}

void AccuracyBenchScreenVM::setSampleSize(const QString& key, qint64 count)
{
    // A copy is edited so that the setter can compare it with the old map and stay silent when the
    // count is the same.
    QMap<QString, qint64> sizes = m_sampleSizes;
    sizes.insert(key, count);
    setSampleSizes(sizes);
}

bool AccuracyBenchScreenVM::canSubmit() const
{
    return !m_selectedModelId.isEmpty() && !m_selectedBenchmarks.isEmpty();
}

std::chrono::milliseconds AccuracyBenchScreenVM::pollPeriod() const
{
    // Before the first status arrives there is nothing to call busy, so the slow period applies.
    // One waiting run is enough for the fast one, even when nothing runs yet.
    const bool busy = m_status && (m_status->running || !m_status->queue.isEmpty());
    return busy ? busyPollPeriod : idlePollPeriod;
}

// The models and the first poll come one after the other, and only then does the loop start. Both
// handle their own request errors, so a server that is down does not keep the polling from
// starting.
QCoro::Task<> AccuracyBenchScreenVM::start(VORNClient* client)
{
    QPointer<AccuracyBenchScreenVM> self = this;
    m_client = client;
    auto loading = loadModels();
    co_await loading;
    if (!self)
        co_return;
    auto polling = pollOnce();
    co_await polling;
    if (self)
        m_poller.start();
}

QCoro::Task<> AccuracyBenchScreenVM::loadModels()
{
    // No client is held until start() has been called, so there is nothing to ask.
    if (!m_client)
        co_return;
    QPointer<AccuracyBenchScreenVM> self = this;
    try {
        auto request = m_client->listModels();
        ListModelsResponse reply = co_await request;
        if (self)
            setModels(std::move(reply.models));
    } catch (const std::exception& error) {
        if (self)
            failed("bench.accuracy.error.load_models", "Failed to load models: %1",
                   "Accuracy Bench error when listing models fails; placeholder is the underlying error description",
                   error);
    }
}

QCoro::Task<> AccuracyBenchScreenVM::pollOnce()
{
    if (!m_client)
        co_return;
    QPointer<AccuracyBenchScreenVM> self = this;
    // Both requests are under way before either reply is awaited; a failed
    // read keeps the last value and is tried again at the next cycle.
    const quint64 statusTicket = m_statusOrder.ask();
    // Both tickets are taken before the requests go out, so an action that completes while they
    // are under way makes these replies the older ones.
    const quint64 resultsTicket = m_resultsOrder.ask();
    auto statusRead = m_client->getAccuracyQueueStatus();
    auto resultsRead = m_client->listAccuracyResults();
    try {
        AccuracyQueueStatus status = co_await statusRead;
        if (self) {
            // Any status reply proves that the server answers, even one too old to be shown.
            m_serverUnreachable = false;
            if (m_statusOrder.accept(statusTicket))
                setStatus(std::move(status));
        }
    } catch (const std::exception& error) {
        // Only a connection error means the server could not be reached; another kind of failure
        // clears the flag. The signal goes out just when the flag flips, so a stopped server does
        // not cause a redraw at each poll.
        const bool unreachable = vornErrorCategory(error) == VORNErrorCategory::connection;
        if (self && unreachable != m_serverUnreachable) {
            m_serverUnreachable = unreachable;
            emit statusChanged();
        }
    }
    // Read in its own try block, so a failed status read does not lose the results of the same
    // cycle.
    try {
        AccuracyResultsResponse results = co_await resultsRead;
        if (self && m_resultsOrder.accept(resultsTicket))
            setResults(std::move(results.results));
    } catch (const std::exception&) {
    }
}

void AccuracyBenchScreenVM::addToQueue(VORNClient& client)
{
    // The isAdding flag rises below before the request starts, so a second press while one is
    // under way does nothing.
    if (!canSubmit() || m_isAdding)
        return;
    AccuracyQueueAddRequest request;
    request.modelId = m_selectedModelId;
    // The choices are copied into the request now; edits made while it is being sent do not alter
    // it. A benchmark without a stored size is sent with 100.
    for (const QString& key : m_selectedBenchmarks)
        request.benchmarks.insert(key, sampleSize(key));
    request.batchSize = m_batchSize;
    request.enableThinking = m_enableThinking;
    setIsAdding(true);
    setLastError(std::nullopt);
    runAdd(std::move(request), &client);
}

QCoro::Task<> AccuracyBenchScreenVM::runAdd(AccuracyQueueAddRequest request, VORNClient* client)
{
    QPointer<AccuracyBenchScreenVM> self = this;
    try {
        auto adding = client->addAccuracyQueue(std::move(request));
        AccuracyQueueStatus status = co_await adding;
        if (self) {
            // The reply to the add is newer than a status read asked before it. Without this, such
            // a read could arrive late and make the new run vanish from the list.
            m_statusOrder.supersede();
            setStatus(std::move(status));
            // Cleared only on success, so a failed add can be repeated with the same selection.
            // The sample sizes are kept either way.
            setSelectedBenchmarks({});
            auto polling = pollOnce();
            co_await polling;
        }
    } catch (const std::exception& error) {
        if (self)
            failed("bench.accuracy.error.add_queue", "Failed to add to queue: %1",
                   "Accuracy Bench error when adding to queue fails; placeholder is the underlying error", error);
    }
    // Dropped on the next turn of the event loop, after what the reply and its
    // poll caused has been shown, so the button cannot be pressed in between.
    QTimer::singleShot(0, self, [self] {
        if (self)
            self->setIsAdding(false);
    });
}

void AccuracyBenchScreenVM::removeFromQueue(VORNClient& client, qint64 index)
{
    // The index comes from the screen, so it is checked against the status held now; out of range,
    // or with no status, nothing is sent.
    if (!m_status || index < 0 || index >= m_status->queue.size())
        return;
    runRemove(m_status->queue.at(index), &client);
}

// The item is passed by value because the status it came from may be replaced while the coroutine
// waits.
QCoro::Task<> AccuracyBenchScreenVM::runRemove(AccuracyQueueItem item, VORNClient* client)
{
    QPointer<AccuracyBenchScreenVM> self = this;
    try {
        const quint64 readTicket = m_statusOrder.ask();
        auto reading = client->getAccuracyQueueStatus();
        AccuracyQueueStatus now = co_await reading;
        if (!self)
            co_return;
        // Looked up before `now` is moved into setStatus. The index the server gets is the one in
        // this fresh queue: a run shown at 2 is removed at 1 if one run ahead of it has left.
        const qsizetype position = now.queue.indexOf(item);
        if (m_statusOrder.accept(readTicket))
            setStatus(std::move(now));
        // The fresh status has been offered to the screen by now, so the message appears beside a
        // list that no longer holds the run.
        if (position < 0) {
            setLastError(localized("bench.accuracy.error.remove_gone",
                                   "Nothing removed: the run has already started or left the queue.",
                                   "Accuracy Bench message when the queue entry to remove is no longer waiting"));
            co_return;
        }
        // Sent even if the read above was too old to be shown, since the position comes from that
        // reply and not from the status on screen.
        auto removing = client->removeAccuracyQueue(position);
        AccuracyQueueStatus after = co_await removing;
        if (self) {
            m_statusOrder.supersede();
            setStatus(std::move(after));
        }
    } catch (const std::exception& error) {
        if (self)
            failed("bench.accuracy.error.remove", "Failed to remove: %1",
                   "Accuracy Bench error when removing a queue entry fails; placeholder is the underlying error",
                   error);
    }
}

void AccuracyBenchScreenVM::cancelRunning(VORNClient& client)
{
    runCancel(&client);
}

QCoro::Task<> AccuracyBenchScreenVM::runCancel(VORNClient* client)
{
    QPointer<AccuracyBenchScreenVM> self = this;
    try {
        auto cancelling = client->cancelAccuracyBench();
        co_await cancelling;
    } catch (const std::exception& error) {
        if (self)
            failed("bench.accuracy.error.cancel", "Failed to cancel: %1",
                   "Accuracy Bench error when cancelling the running bench fails; placeholder is the underlying error",
                   error);
        co_return;
    }
    if (!self)
        co_return;
    // The cancel reply is not used as a status, so a new poll fetches one; reads asked before the
    // cancel must not be shown after it.
    m_statusOrder.supersede();
    auto polling = pollOnce();
    co_await polling;
}

void AccuracyBenchScreenVM::resetResults(VORNClient& client)
{
    runReset(&client);
}

QCoro::Task<> AccuracyBenchScreenVM::runReset(VORNClient* client)
{
    QPointer<AccuracyBenchScreenVM> self = this;
    try {
        auto resetting = client->resetAccuracyResults();
        co_await resetting;
    } catch (const std::exception& error) {
        if (self)
            failed("bench.accuracy.error.clear_results", "Failed to clear results: %1",
                   "Accuracy Bench error when clearing accumulated results fails; placeholder is the underlying error",
                   error);
        co_return;
    }
    if (!self)
        co_return;
    // A results read asked before the reset could otherwise bring the cleared rows back.
    m_resultsOrder.supersede();
    // Emptied at once instead of waiting for the poll, so the list is clear even if that poll
    // fails.
    setResults({});
    auto polling = pollOnce();
    co_await polling;
}
