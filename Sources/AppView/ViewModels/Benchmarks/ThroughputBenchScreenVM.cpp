/*
 * Drives one benchmark run at a time through coroutines and two pollers. A run is submitted, then
 * either followed at once for results or first watched in the server's queue until it gets a
 * benchmark id. The pending queue id and the current benchmark id say which stage applies, and
 * they also let a late reply be recognised and dropped. After every wait the code checks that the
 * object still exists before touching a member. State goes through small setters that signal on a
 * change.
 */
#include "AppView/ViewModels/Benchmarks/ThroughputBenchScreenVM.h"

#include "Net/DTO/BenchActiveResponse.h"
#include "Net/DTO/BenchCancelResponse.h"
#include "Net/DTO/BenchQueueResponse.h"
#include "Net/DTO/BenchResultsResponse.h"
#include "Net/DTO/BenchStartResponse.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Assign.h"
#include "Shared/Localized.h"

#include <QPointer>

namespace {

// Built from the request and stored when the run begins, so editing the form afterwards does not
// change the header of the exported results. For an outside endpoint both the model and the engine
// line are replaced, since the engine choice concerns local models.
QStringList runHeaderOf(const BenchStartRequest& request)
{
    QString model = request.modelId;
    QString engine = request.forceLmEngine ? QStringLiteral("Force mlx-lm") : QStringLiteral("Auto");
    if (request.external) {
        model = request.external->model + QStringLiteral(" @ ") + request.external->baseUrl;
        engine = QStringLiteral("External OpenAI-compatible endpoint");
    }
    return {QStringLiteral("# Context: ") + contextProfileLabel(request.contextProfile),
            QStringLiteral("# Model: ") + model, QStringLiteral("# Engine: ") + engine};
}

}

ThroughputBenchScreenVM::ThroughputBenchScreenVM(QObject* parent)
    : ThroughputBenchScreenVM(Poller::Pause(), parent)
{
}

ThroughputBenchScreenVM::ThroughputBenchScreenVM(Poller::Pause pause, QObject* parent)
    : QObject(parent)
    , m_queuePoller([] { return queuePollPeriod; }, [this] { return pollQueueOnce(); }, Poller::First::pause, pause)
    , m_resultsPoller([] { return resultsPollPeriod; }, [this] { return pollResultsOnce(); }, Poller::First::tick,
                      pause)
{
}

ThroughputBenchScreenVM::~ThroughputBenchScreenVM() = default;

void ThroughputBenchScreenVM::setForm(const ThroughputBenchForm& form)
{
    if (assign(m_form, form))
        emit formChanged();
}

// Shares the form's signal, so a listener to formChanged also hears about the export panel.
void ThroughputBenchScreenVM::setExportOpen(bool open)
{
    if (assign(m_exportOpen, open))
        emit formChanged();
}

void ThroughputBenchScreenVM::setRun(bool running, std::optional<qint64> queuedAhead)
{
    // The single | is deliberate in effect: both assignments must run. With || a change of the
    // first field would skip the second and leave an old queue position in place.
    const bool changed = assign(m_running, running) | assign(m_queuedAhead, queuedAhead);
    if (changed)
        emit runChanged();
}

void ThroughputBenchScreenVM::setResults(ThroughputBenchResults results)
{
    if (assign(m_results, std::move(results)))
        emit resultsChanged();
}

void ThroughputBenchScreenVM::setLastError(std::optional<QString> error)
{
    if (assign(m_lastError, std::move(error)))
        emit lastErrorChanged();
}

QCoro::Task<> ThroughputBenchScreenVM::start(VORNClient* client)
{
    // The object may be destroyed while the coroutine is suspended; the guarded pointer then turns
    // null and the steps after each wait are skipped.
    QPointer<ThroughputBenchScreenVM> self = this;
    m_client = client;
    try {
        auto listing = client->listModels();
        ListModelsResponse reply = co_await listing;
        if (self && assign(m_models, reply.models))
            emit modelsChanged();
    } catch (const std::exception& error) {
        // A failed model listing is reported but does not end the coroutine, so the machine is
        // still asked for.
        if (self)
            setLastError(vornDescription(error));
    }
    if (!self)
        co_return;
    // Stays empty when the request fails, and the assignment below then also clears a machine read
    // earlier.
    std::optional<DeviceInfoDTO> device;
    try {
        auto loading = client->getDeviceInfo();
        device = co_await loading;
    } catch (const std::exception&) {
        // The device is only shown; without it the chip reads as unknown.
    }
    if (self && assign(m_device, device))
        emit deviceChanged();
}

void ThroughputBenchScreenVM::runBenchmark(VORNClient& client)
{
    if (m_running)
        return;
    const std::optional<BenchStartRequest> request = startRequest();
    if (!request)
        return;
    // Clearing the id makes a results reply still under way for the previous run fail the id check
    // in pollResultsOnce, so it cannot refill the tables emptied here.
    m_currentBenchId.reset();
    m_runHeader = runHeaderOf(*request);
    setResults({});
    if (assign(m_uploadState, std::optional<BenchUploadStateDTO>()))
        emit uploadStateChanged();
    setLastError(std::nullopt);
    // A queue reply still under way finds no pending id and returns without changing the new run.
    m_pendingQueueId.reset();
    m_queuePoller.stop();
    // An earlier run's upload is no longer followed once a new run begins.
    m_resultsPoller.stop();
    m_running = false;  // so the change below is announced even from a stale state
    // Set before the request goes out, so a second call is turned away by the check at the top
    // while the server has not answered yet.
    setRun(true, std::nullopt);
    submit(*request, &client);
}

// Takes the request by value because the coroutine outlives the caller's local variable. The
// caller drops the returned task; the work goes on regardless.
QCoro::Task<> ThroughputBenchScreenVM::submit(BenchStartRequest request, VORNClient* client)
{
    QPointer<ThroughputBenchScreenVM> self = this;
    BenchStartResponse reply;
    try {
        auto starting = client->startThroughputBench(std::move(request));
        reply = co_await starting;
    } catch (const std::exception& error) {
        if (self) {
            setRun(false, std::nullopt);
            setLastError(vornDescription(error));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_runClient = client;
    // A reply may carry a benchmark id and still say it is queued; such a reply takes the queue
    // branch when it names a queue entry.
    if (reply.benchId && reply.status != QLatin1String("queued")) {
        m_currentBenchId = reply.benchId;
        // The running flag was already set, so setRun would see no change; the signal is sent by
        // hand because the benchmark id is new.
        emit runChanged();
        followResults(client);
    } else if (reply.queueId) {
        // The id must be set before the poller starts, since a poll without one stops the poller.
        // The same order holds for the benchmark id above.
        m_pendingQueueId = reply.queueId;
        setRun(false, reply.runsAhead());
        m_queuePoller.start();
    } else {
        // Neither started nor queued: nothing would ever follow or cancel it.
        setRun(false, std::nullopt);
        setLastError(localized("bench.throughput.error.not_started", "The server neither started nor queued the run.",
                               "Throughput Bench error when the start reply names no run and no queue entry"));
    }
}

void ThroughputBenchScreenVM::followResults(VORNClient* client)
{
    m_runClient = client;
    // Counts completed replies for this run alone; a count left from an earlier run would cut the
    // upload's follow-up short.
    m_completedReplies = 0;
    m_resultsPoller.start();
}

QCoro::Task<> ThroughputBenchScreenVM::pollQueueOnce()
{
    if (!m_pendingQueueId || !m_runClient) {
        m_queuePoller.stop();
        co_return;
    }
    QPointer<ThroughputBenchScreenVM> self = this;
    BenchActiveResponse active;
    try {
        auto reading = m_runClient->getActiveBench();
        active = co_await reading;
    } catch (const std::exception&) {
        co_return;  // tried again at the next cycle
    }
    // The run may have been cancelled or replaced during the wait, and the reply then concerns
    // nobody.
    if (!self || !m_pendingQueueId)
        co_return;
    if (active.running && active.queueId == m_pendingQueueId && active.benchId) {
        m_pendingQueueId.reset();
        // Stored before setRun signals, so listeners already see the id when they read the state.
        m_currentBenchId = active.benchId;
        m_queuePoller.stop();
        setRun(true, std::nullopt);
        followResults(m_runClient);
        co_return;
    }
    // The position in the list is the number of entries ahead: an entry at index 2 shows 2 ahead,
    // the first one 0.
    for (qsizetype i = 0; i < active.queue.size(); ++i) {
        if (active.queue[i].queueId == m_pendingQueueId) {
            setRun(m_running, i);
            co_return;
        }
    }
    // Neither started under this queue id nor still waiting, so polling would find nothing more;
    // the run ends with an error.
    m_pendingQueueId.reset();
    m_queuePoller.stop();
    setRun(false, std::nullopt);
    setLastError(localized("bench.throughput.error.queue_removed", "The queued run is no longer in the server queue.",
                           "Error when a queued run disappears from the server queue"));
}

QCoro::Task<> ThroughputBenchScreenVM::pollResultsOnce()
{
    if (!m_currentBenchId || !m_runClient) {
        m_resultsPoller.stop();
        co_return;
    }
    QPointer<ThroughputBenchScreenVM> self = this;
    // Copied before the wait because the member may be reset or name another run by the time the
    // reply arrives.
    const QString id = *m_currentBenchId;
    try {
        auto reading = m_runClient->getBenchResults(id);
        BenchResultsResponse reply = co_await reading;
        if (!self || m_currentBenchId != id)
            co_return;
        // Each reply replaces the tables as a whole instead of adding to them. An equal reply
        // causes no signal.
        setResults(ThroughputBenchResults::absorb(reply.results));
        if (reply.error && !reply.error->isEmpty())
            setLastError(*reply.error);
        // A reply without an upload state keeps the last one known, which the phase check below
        // then uses.
        if (reply.uploadState && assign(m_uploadState, reply.uploadState))
            emit uploadStateChanged();
        const QString status = reply.status.toLower();
        if (status == QLatin1String("error") || status == QLatin1String("cancelled")) {
            setRun(false, std::nullopt);
            m_resultsPoller.stop();
        } else if (status == QLatin1String("completed")) {
            // Measuring is over, so a new run may start, but polling goes on to follow the upload.
            setRun(false, std::nullopt);
            const QString phase = m_uploadState ? m_uploadState->phase : QStringLiteral("idle");
            // The increment stands first so that it runs for each completed reply. Polling ends at
            // the 120th one, or sooner once the upload is done or skipped.
            if (++m_completedReplies >= completedRepliesFollowed || phase == QLatin1String("done")
                || phase == QLatin1String("skipped"))
                m_resultsPoller.stop();
        }
    } catch (const std::exception& error) {
        if (!self || m_currentBenchId != id)
            co_return;
        setLastError(vornDescription(error));
        // Only a run the server no longer knows ends here. After other failures the error is shown
        // and the poller tries again.
        if (isNotFound(error)) {
            setRun(false, std::nullopt);
            m_resultsPoller.stop();
        }
    }
}

void ThroughputBenchScreenVM::cancelBenchmark(VORNClient& client)
{
    // A waiting run has no benchmark id yet and is removed by its queue id. Clearing that id first
    // makes a queue reply under way return early instead of reporting the entry as missing.
    if (m_pendingQueueId) {
        const QString queueId = *m_pendingQueueId;
        m_pendingQueueId.reset();
        m_queuePoller.stop();
        setRun(m_running, std::nullopt);
        removeQueued(queueId, &client);
        return;
    }
    // Until the start reply has brought an id there is nothing to name to the server, and the call
    // does nothing.
    if (!m_running || !m_currentBenchId)
        return;
    cancelRun(*m_currentBenchId, &client);
}

QCoro::Task<> ThroughputBenchScreenVM::removeQueued(QString queueId, VORNClient* client)
{
    QPointer<ThroughputBenchScreenVM> self = this;
    try {
        auto removing = client->removeThroughputQueue(queueId);
        co_await removing;
    } catch (const std::exception&) {
        // The run leaves the screen whatever the server says.
    }
    if (self)
        setRun(false, std::nullopt);
}

QCoro::Task<> ThroughputBenchScreenVM::cancelRun(QString benchId, VORNClient* client)
{
    QPointer<ThroughputBenchScreenVM> self = this;
    try {
        auto cancelling = client->cancelBench(benchId);
        co_await cancelling;
    } catch (const std::exception& error) {
        if (self)
            setLastError(vornDescription(error));
        // The run is taken to be still going, so its state and the results polling stay as they
        // are.
        co_return;
    }
    // A different run may have become current during the wait; its state must not be ended by this
    // reply.
    if (self && m_currentBenchId == benchId) {
        setRun(false, std::nullopt);
        m_resultsPoller.stop();
    }
}
