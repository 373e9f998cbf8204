/*
 * Drives one context benchmark at a time on the server and tells the screen about changes through
 * signals. runBenchmark() clears the old run and launches submit(), which stores the id the server
 * returns and starts the poller; each pollOnce() then hands a status to apply() until a terminal
 * one, or a not-found error, reaches endRun(). Every coroutine may resume after this object is
 * gone or another run has begun, so each checks a QPointer, and where it concerns a run also the
 * generation or the bench id, before it touches a member. Setters signal only on a real change.
 */
#include "AppView/ViewModels/Benchmarks/ContextBenchScreenVM.h"

#include "Net/DTO/BenchCancelResponse.h"
#include "Net/DTO/ContextBenchStartRequest.h"
#include "Net/DTO/ContextBenchStartResponse.h"
#include "Net/DTO/ContextBenchStatusResponse.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Assign.h"

#include <QCollator>
#include <QPointer>

#include <algorithm>

namespace {

const QString kSpeed = QStringLiteral("speed");
const QString kContext = QStringLiteral("context");

// Real models only, loaded ones first, each group by id without regard to case.
QList<ModelDTO> offeredModels(const QList<ModelDTO>& listed)
{
    QList<ModelDTO> models;
    // A model whose isVirtual is not set counts as real and is kept.
    std::copy_if(listed.begin(), listed.end(), std::back_inserter(models),
                 [](const ModelDTO& model) { return !model.isVirtual.value_or(false); });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so ids that differ only in case stay in the order the server listed them. The loaded
    // flag is compared first: a loaded "zeta" comes before an unloaded "alpha".
    std::stable_sort(models.begin(), models.end(), [&](const ModelDTO& a, const ModelDTO& b) {
        if (a.loaded != b.loaded)
            return a.loaded;
        return collator.compare(a.id, b.id) < 0;
    });
    return models;
}

}

const QList<qint64>& ContextBenchScreenVM::targetOptions()
{
    static const QList<qint64> options{16384, 32768, 65536, 131072, 262144, 524288};
    return options;
}

ContextBenchScreenVM::ContextBenchScreenVM(QObject* parent)
    : ContextBenchScreenVM(Poller::Pause(), parent)
{
}

// Both callbacks capture this object, so the poller must not outlive it; polling begins only when
// submit() starts it.
ContextBenchScreenVM::ContextBenchScreenVM(Poller::Pause pause, QObject* parent)
    : QObject(parent)
    , m_poller([] { return statusPollPeriod; }, [this] { return pollOnce(); }, Poller::First::tick, pause)
{
}

ContextBenchScreenVM::~ContextBenchScreenVM() = default;

void ContextBenchScreenVM::setSelectedModelId(const QString& id)
{
    if (assign(m_selectedModelId, id))
        emit selectionChanged();
}

void ContextBenchScreenVM::setTargetTokens(qint64 tokens)
{
    if (assign(m_targetTokens, tokens))
        emit selectionChanged();
}

std::optional<ModelDTO> ContextBenchScreenVM::selectedModel() const
{
    for (const ModelDTO& model : m_models)
        if (model.id == m_selectedModelId)
            return model;
    return std::nullopt;
}

QList<qint64> ContextBenchScreenVM::availableTargetOptions() const
{
    // No chosen model, or a length that is absent or not above 0, offers every size. A length of
    // 100000 offers 16384, 32768 and 65536; a length of 8000 fits none, so the smallest size is
    // offered alone and the list is never empty.
    const std::optional<ModelDTO> model = selectedModel();
    const qint64 length = model ? model->modelContextLength.value_or(0) : 0;
    if (length <= 0)
        return targetOptions();
    QList<qint64> fitting;
    for (qint64 option : targetOptions())
        if (option <= length)
            fitting << option;
    return fitting.isEmpty() ? QList<qint64>{targetOptions().first()} : fitting;
}

void ContextBenchScreenVM::clampTargetToModel()
{
    // The options ascend, so last() is the largest that fits: a target of 131072 with a model
    // length of 40000 becomes 32768. A target that is already offered is left alone.
    const QList<qint64> available = availableTargetOptions();
    if (!available.contains(m_targetTokens))
        setTargetTokens(available.last());
}

void ContextBenchScreenVM::setRunState(bool running, double progress, QString message)
{
    // The single | is deliberate: it evaluates all three assignments, whereas || would stop at the
    // first change and leave the later fields stale. One signal covers them all.
    const bool changed = assign(m_running, running) | assign(m_progress, progress) | assign(m_message, message);
    if (changed)
        emit runChanged();
}

void ContextBenchScreenVM::setResult(std::optional<ContextBenchResultDTO> result)
{
    if (assign(m_result, std::move(result)))
        emit resultChanged();
}

void ContextBenchScreenVM::setLastError(std::optional<QString> error)
{
    if (assign(m_lastError, std::move(error)))
        emit lastErrorChanged();
}

QCoro::Task<> ContextBenchScreenVM::start(VORNClient* client)
{
    // Turns null if this object is destroyed while the coroutine is suspended, so it must be
    // tested after each co_await before a member is used.
    QPointer<ContextBenchScreenVM> self = this;
    m_client = client;
    auto models = loadModels();
    // A failed listing is reported inside loadModels() and does not throw here, so the priority is
    // still loaded.
    co_await models;
    if (!self)
        co_return;
    auto priority = loadPrefillPriority();
    co_await priority;
}

QCoro::Task<> ContextBenchScreenVM::loadModels()
{
    if (!m_client)
        co_return;
    QPointer<ContextBenchScreenVM> self = this;
    try {
        auto listing = m_client->listModels();
        ListModelsResponse reply = co_await listing;
        if (self && assign(m_models, offeredModels(reply.models)))
            emit modelsChanged();
    } catch (const std::exception& error) {
        if (self)
            setLastError(vornDescription(error));
    }
}

QCoro::Task<> ContextBenchScreenVM::loadPrefillPriority()
{
    if (!m_client)
        co_return;
    QPointer<ContextBenchScreenVM> self = this;
    try {
        auto reading = m_client->getGlobalSettings();
        GlobalSettingsDTO settings = co_await reading;
        // Only an exact "speed" selects speed; any other value, or settings without a scheduler
        // part, reads as "context".
        const bool speed = settings.scheduler && settings.scheduler->prefillPriority == kSpeed;
        if (self && assign(m_prefillPriority, speed ? kSpeed : kContext))
            emit prefillPriorityChanged();
    } catch (const std::exception&) {
        // Only mirrored; the control keeps the value it shows.
    }
}

void ContextBenchScreenVM::setPrefillPriority(const QString& value, VORNClient& client)
{
    // The setting is locked during a run, and choosing the current value sends nothing.
    if (m_running || value == m_prefillPriority)
        return;
    // The new value is shown at once and the old one travels with the request, so that a failed
    // save can put it back.
    const QString previous = m_prefillPriority;
    m_prefillPriority = value;
    emit prefillPriorityChanged();
    // The task is not awaited: it runs up to its first suspension here and finishes on its own
    // later. Its strings are taken by value because the caller's references may be gone by then.
    savePrefillPriority(value, previous, &client);
}

QCoro::Task<> ContextBenchScreenVM::savePrefillPriority(QString value, QString previous, VORNClient* client)
{
    QPointer<ContextBenchScreenVM> self = this;
    GlobalSettingsPatch patch;
    patch.prefillPriority = value;
    try {
        auto saving = client->updateGlobalSettings(std::move(patch));
        co_await saving;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        if (assign(m_prefillPriority, previous))
            emit prefillPriorityChanged();
        setLastError(vornDescription(error));
    }
}

void ContextBenchScreenVM::runBenchmark(VORNClient& client)
{
    if (!canRun())
        return;
    // The previous run is forgotten at once, so nothing said from here on
    // (a cancel above all) can reach it.
    ++m_runGeneration;
    m_poller.stop();
    m_currentBenchId.reset();
    m_cancelHeld = false;
    setResult(std::nullopt);
    setLastError(std::nullopt);
    // Marked as running before the request goes out, so canRun() already refuses a second press
    // while the server is still answering.
    setRunState(true, 0, QString());
    submit(m_selectedModelId, m_targetTokens, &client);
}

QCoro::Task<> ContextBenchScreenVM::submit(QString modelId, qint64 targetTokens, VORNClient* client)
{
    QPointer<ContextBenchScreenVM> self = this;
    // Taken before the first suspension; a differing m_runGeneration afterwards means a newer run
    // has replaced this one, and both its reply and its error are dropped.
    const quint64 generation = m_runGeneration;
    ContextBenchStartResponse reply;
    try {
        auto starting = client->startContextBench(ContextBenchStartRequest{modelId, targetTokens});
        reply = co_await starting;
    } catch (const std::exception& error) {
        if (self && generation == m_runGeneration) {
            setRunState(false, m_progress, m_message);
            setLastError(vornDescription(error));
        }
        co_return;
    }
    if (!self || generation != m_runGeneration)
        co_return;
    m_currentBenchId = reply.benchId;
    m_runClient = client;
    // The bench id is not among the fields setRunState() compares, so its change has to be
    // signalled by hand.
    emit runChanged();
    // Reads and clears the flag in one step, so a held cancel is sent once. Polling starts
    // regardless, because only a status tells when the run has really ended.
    if (std::exchange(m_cancelHeld, false))
        cancelRun(reply.benchId, client);
    m_poller.start();
}

void ContextBenchScreenVM::cancelBenchmark(VORNClient& client)
{
    if (!m_running)
        return;
    if (!m_currentBenchId) {
        // Still being started: the cancel goes out once the server names the run.
        m_cancelHeld = true;
        return;
    }
    cancelRun(*m_currentBenchId, &client);
}

QCoro::Task<> ContextBenchScreenVM::cancelRun(QString benchId, VORNClient* client)
{
    QPointer<ContextBenchScreenVM> self = this;
    try {
        auto cancelling = client->cancelContextBench(benchId);
        co_await cancelling;
    } catch (const std::exception& error) {
        // The run ends when a status says so; polling goes on.
        if (self && m_currentBenchId == benchId)
            setLastError(vornDescription(error));
    }
}

QCoro::Task<> ContextBenchScreenVM::pollOnce()
{
    if (!m_currentBenchId || !m_runClient) {
        m_poller.stop();
        co_return;
    }
    QPointer<ContextBenchScreenVM> self = this;
    // A copy, because the member can be reset or replaced during the wait; comparing the two
    // afterwards discards a status that belongs to an earlier run.
    const QString id = *m_currentBenchId;
    try {
        auto reading = m_runClient->getContextBenchStatus(id);
        ContextBenchStatusResponse status = co_await reading;
        if (self && m_currentBenchId == id)
            apply(status);
    } catch (const std::exception& error) {
        if (!self || m_currentBenchId != id)
            co_return;
        // Errors other than not-found are shown but leave the poller running, so a brief
        // connection failure does not end the run.
        setLastError(vornDescription(error));
        // The server no longer knows the run (it was restarted): nothing will
        // ever report on it again.
        if (isNotFound(error))
            endRun();
    }
}

void ContextBenchScreenVM::apply(const ContextBenchStatusResponse& status)
{
    // The running flag is passed through unchanged here. Result and error are stored before
    // endRun(), so listeners to the final runChanged() already find them in place.
    setRunState(m_running, status.progress, status.message);
    if (status.result)
        setResult(status.result);
    if (status.error && !status.error->isEmpty())
        setLastError(status.error);
    if (status.isTerminal())
        endRun();
}

void ContextBenchScreenVM::endRun()
{
    // Progress, message and bench id keep their last values, and stay until the next
    // runBenchmark() clears them.
    m_poller.stop();
    setRunState(false, m_progress, m_message);
}
