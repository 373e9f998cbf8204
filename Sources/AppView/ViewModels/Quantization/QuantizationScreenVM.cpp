/*
 * Drives a screen that picks a model, estimates and starts its quantization, and follows the
 * running quantization and upload tasks. start stores the client, loads four lists one after
 * another and then begins polling; stop ends polling and the pending timers. Form changes only
 * emit a signal, and a debounced estimate follows when scheduleEstimateRefresh is called. Replies
 * arrive in coroutines that may outlive the object, so they check a QPointer after waiting, and
 * generation numbers or reply tickets discard outdated answers. Actions on tasks reload the
 * matching list afterwards.
 */
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"

#include "Net/DTO/HFUploadModelsResponse.h"
#include "Net/DTO/HFUploadTasksResponse.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/ZQModelsResponse.h"
#include "Net/DTO/ZQStartRequest.h"
#include "Net/DTO/ZQStartResponse.h"
#include "Net/DTO/ZQTasksResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Assign.h"
#include "Shared/Localized.h"
#include "Theme/FormatBytes.h"

#include <QPointer>

#include <algorithm>
#include <charconv>

namespace {

// A failure as the task lists' texts show it: the client's own description,
// or the full text of any other error.
QString plainDescription(const std::exception& error)
{
    // The cast picks out the client's own error type; other exceptions fall back to what(), read
    // as UTF-8.
    if (const auto* vornError = dynamic_cast<const VornError*>(&error))
        return vornError->description();
    return QString::fromUtf8(error.what());
}

} // namespace

// Delegates with the default timing and the keychain token store; the other constructor takes both
// from its caller.
QuantizationScreenVM::QuantizationScreenVM(QObject* parent)
    : QuantizationScreenVM(Timing(), TokenStore::keychain(), parent)
{
}

// The poll period is a function and not a fixed number, so it can follow the task lists:
// activePoll while something runs, idlePoll otherwise.
QuantizationScreenVM::QuantizationScreenVM(Timing timing, TokenStore tokens, QObject* parent)
    : QObject(parent)
    , m_timing(timing)
    , m_tokens(std::move(tokens))
    , m_poller(Poller::Period([this] { return anyTaskActive() ? m_timing.activePoll : m_timing.idlePoll; }),
               [this] { return pollOnce(); }, Poller::First::pause)
{
    m_estimateTimer.setSingleShot(true);
    // Reads the generation and client when the timer fires, so the request belongs to the latest
    // scheduled refresh.
    connect(&m_estimateTimer, &QTimer::timeout, this, [this] { fetchEstimate(m_estimateGeneration, m_estimateClient); });
    m_successClear.setSingleShot(true);
    connect(&m_successClear, &QTimer::timeout, this, [this] { setLastSuccess(std::nullopt); });
}

QuantizationScreenVM::~QuantizationScreenVM() = default;

// ---- the form

template<typename T>
void QuantizationScreenVM::setForm(T& field, const T& value)
{
    // Setting a value the field already holds emits nothing.
    if (assign(field, value))
        emit formChanged();
}

// These setters do not touch the estimate. After a change that affects it, scheduleEstimateRefresh
// has to be called separately.
void QuantizationScreenVM::setSelectedModelPath(const QString& path) { setForm(m_selectedModelPath, path); }
void QuantizationScreenVM::setSensitivityModelPath(const QString& path) { setForm(m_sensitivityModelPath, path); }
void QuantizationScreenVM::setZqLevel(double level) { setForm(m_zqLevel, level); }
void QuantizationScreenVM::setTextOnly(bool on) { setForm(m_textOnly, on); }
void QuantizationScreenVM::setPreserveMtp(bool on) { setForm(m_preserveMtp, on); }
void QuantizationScreenVM::setPreserveNgram(bool on) { setForm(m_preserveNgram, on); }
void QuantizationScreenVM::setDtype(const QString& dtype) { setForm(m_dtype, dtype); }
void QuantizationScreenVM::setEnhanced(bool on) { setForm(m_enhanced, on); }
void QuantizationScreenVM::setHadamard(bool on) { setForm(m_hadamard, on); }
void QuantizationScreenVM::setImatrixReuseCache(bool on) { setForm(m_imatrixReuseCache, on); }
void QuantizationScreenVM::setImatrixCachePath(const QString& path) { setForm(m_imatrixCachePath, path); }
void QuantizationScreenVM::setImatrixStrict(bool on) { setForm(m_imatrixStrict, on); }
void QuantizationScreenVM::setAdvancedOpen(bool open) { setForm(m_advancedOpen, open); }

// An empty optional clears the banner. Error, success and the starting flag share one signal, so a
// listener has to look at all three.
void QuantizationScreenVM::setLastError(std::optional<QString> text)
{
    if (assign(m_lastError, std::move(text)))
        emit bannersChanged();
}

void QuantizationScreenVM::setLastSuccess(std::optional<QString> text)
{
    if (assign(m_lastSuccess, std::move(text)))
        emit bannersChanged();
}

void QuantizationScreenVM::setStarting(bool starting)
{
    if (assign(m_isStarting, starting))
        emit bannersChanged();
}

// ---- derived values

const ZQModelInfo* QuantizationScreenVM::sourceModel() const
{
    // The result points into m_models and becomes invalid when loadModels replaces that list.
    // Callers must not keep it across a co_await; without a selection or a match it is null.
    if (m_selectedModelPath.isEmpty())
        return nullptr;
    const auto found = std::find_if(m_models.begin(), m_models.end(),
                                    [this](const ZQModelInfo& model) { return model.path == m_selectedModelPath; });
    return found == m_models.end() ? nullptr : &*found;
}

// Offers quantized models of the same model type as the source, except the source itself. It
// searches m_allModels, while the source comes from m_models, and is empty when no source is
// found.
QList<ZQModelInfo> QuantizationScreenVM::sensitivityCandidates() const
{
    QList<ZQModelInfo> candidates;
    const ZQModelInfo* source = sourceModel();
    if (!source)
        return candidates;
    std::copy_if(m_allModels.begin(), m_allModels.end(), std::back_inserter(candidates),
                 [&](const ZQModelInfo& model) {
                     return model.path != m_selectedModelPath && model.isQuantized &&
                            model.modelType == source->modelType;
                 });
    return candidates;
}

// Depends on the level as well as the model, so the answer can change when only m_zqLevel does.
bool QuantizationScreenVM::selectedSupportsZqh() const
{
    const ZQModelInfo* source = sourceModel();
    return source && source->allowsZqh(m_zqLevel);
}

// Gives "h" only if the model allows it at this level. With enhanced on and hadamard chosen but
// not supported the suffix is "e", and without enhanced there is none.
QString QuantizationScreenVM::variantSuffix() const
{
    if (!m_enhanced)
        return {};
    return m_hadamard && selectedSupportsZqh() ? QStringLiteral("h") : QStringLiteral("e");
}

// Tries the sources from most to least specific: the sensitivity model's memory need once an
// estimate exists, then the estimate's own text, then the figure listed with the source model. A
// sensitivity path that is not in the list falls through to the next step.
QString QuantizationScreenVM::memoryText() const
{
    if (m_estimate) {
        if (!m_sensitivityModelPath.isEmpty()) {
            const auto sensitivity = std::find_if(m_allModels.begin(), m_allModels.end(), [this](const ZQModelInfo& m) {
                return m.path == m_sensitivityModelPath;
            });
            if (sensitivity != m_allModels.end())
                return formatBytes(sensitivity->sensitivityRunMemoryBytes());
        }
        if (m_estimate->memoryStreamingFormatted && !m_estimate->memoryStreamingFormatted->isEmpty())
            return *m_estimate->memoryStreamingFormatted;
    }
    const ZQModelInfo* source = sourceModel();
    return source && source->memoryStreaming ? source->memoryStreaming->peakFormatted : QString();
}

QString QuantizationScreenVM::levelText(double level)
{
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // independent of locale: 4.0 gives "4", 3.5 gives "3.5". That needs at most 24 characters, so
    // 32 are enough.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, level);
    // to_chars writes no terminating zero, so the length has to be passed.
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

// ---- the estimate

void QuantizationScreenVM::scheduleEstimateRefresh(VORNClient* client)
{
    // Raised first, so a reply still under way for the earlier form no longer matches and is
    // dropped by fetchEstimate.
    ++m_estimateGeneration;
    m_estimateTimer.stop();
    // The old estimate goes at once and not when the new one arrives, so figures for an earlier
    // form are not shown beside the current one.
    if (assign(m_estimate, std::optional<ZQEstimateResponse>()))
        emit estimateChanged();
    if (m_selectedModelPath.isEmpty() || !client)
        return;
    m_estimateClient = client;
    // Starting the timer again restarts the pause, so a quick series of changes ends in one
    // request.
    m_estimateTimer.start(m_timing.estimateDebounce);
}

QCoro::Task<> QuantizationScreenVM::fetchEstimate(quint64 generation, VORNClient* client)
{
    // The form as it stands after the pause; only the honoured preserve flags travel.
    const QString path = m_selectedModelPath;
    const ZQModelInfo* source = sourceModel();
    // A preserve flag stays in the form when another model is picked, so it is combined here with
    // what the current source has.
    const bool mtp = source && source->hasMtpHeads && m_preserveMtp;
    const bool ngram = source && source->modelType == QLatin1String("deepseek_v41") && m_preserveNgram;
    QPointer<QuantizationScreenVM> self = this;
    try {
        auto request = client->getZQEstimate(path, m_zqLevel, mtp, ngram, m_textOnly, m_dtype);
        ZQEstimateResponse reply = co_await request;
        // The object may be gone, a newer refresh may have been scheduled, or another model may
        // have been selected during the wait. In each case the reply is dropped. The null check
        // has to come first, because the other two read members.
        if (!self || generation != m_estimateGeneration || m_selectedModelPath != path)
            co_return;
        if (assign(m_estimate, std::optional(std::move(reply))))
            emit estimateChanged();
    } catch (const std::exception&) {
        // A failed estimate shows nothing: the strip stays empty.
    }
}

// ---- starting a quantization

void QuantizationScreenVM::startQuantization(VORNClient* client)
{
    // A start already in progress blocks a second one. The flag is set before runStart is called,
    // so the block holds from the first moment.
    if (m_selectedModelPath.isEmpty() || m_isStarting || !client)
        return;
    setStarting(true);
    setLastError(std::nullopt);
    setLastSuccess(std::nullopt);
    runStart(client);
}

QCoro::Task<> QuantizationScreenVM::runStart(VORNClient* client)
{
    // The whole form is copied before the first wait, so edits made while the request is under way
    // do not alter it.
    ZQStartRequest body;
    body.modelPath = m_selectedModelPath;
    body.zqLevel = m_zqLevel;
    body.sensitivityModelPath = m_sensitivityModelPath;
    body.textOnly = m_textOnly;
    body.dtype = m_dtype;
    body.preserveMtp = m_preserveMtp;
    body.preserveNgramTable = m_preserveNgram;
    body.enhanced = m_enhanced;
    body.hadamard = m_hadamard;
    body.imatrixCachePath = m_imatrixCachePath;
    body.imatrixReuseCache = m_imatrixReuseCache;
    body.imatrixStrict = m_imatrixStrict;
    const ZQModelInfo* source = sourceModel();
    // Without a listed source nothing it cannot do is asked of it.
    body = body.limitedTo(source ? *source : ZQModelInfo{});
    // Name and variant are copied into strings now because source may be invalid after the wait,
    // and the banner should name what was started even if the form has changed since.
    const QString name = source ? source->name : m_selectedModelPath;
    // Level 4 with enhanced on and hadamard off gives "Zq4e".
    const QString variant = QStringLiteral("Zq") + levelText(m_zqLevel) + variantSuffix();

    QPointer<QuantizationScreenVM> self = this;
    try {
        auto request = client->startZQQuantization(body);
        ZQStartResponse reply = co_await request;
        if (self) {
            if (reply.success) {
                setLastSuccess(localized("quant.success.started", "Quantization started: %1 → %2",
                                         "Banner after a quantization was started")
                                   .arg(name, variant));
                // Restarts the countdown, so an earlier banner's timer cannot clear this one too
                // soon.
                m_successClear.start(m_timing.successClear);
            } else {
                setLastError(localized("quant.error.server_refused", "Server refused the request",
                                       "Banner when the server refuses a quantization"));
            }
            // Comes before loadTasks takes its own ticket. The reload runs after a refusal too, so
            // the list reflects the server either way.
            m_taskOrder.supersede();
            auto reload = loadTasks();
            co_await reload;
        }
    } catch (const std::exception& error) {
        if (self)
            setLastError(localized("quant.error.start_failed", "Failed to start: %1", "Banner of a failed start")
                             .arg(plainDescription(error)));
    }
    // Reached after success, refusal and failure alike; without it startQuantization would stay
    // blocked. On success the flag also covers the reload of the task list.
    if (self)
        setStarting(false);
}

// ---- lists and polling

QCoro::Task<> QuantizationScreenVM::start(VORNClient* client)
{
    // Stored before the first load, because the loaders take their client from this member and
    // return at once without one.
    m_client = client;
    QPointer<QuantizationScreenVM> self = this;
    // The token only fills the upload sheet's field; a keyring waiting on an
    // unlock prompt must not hold back the lists.
    readStoredToken();
    // The loads run one after another, and after each wait the object may be gone, hence the
    // repeated check before the next member call.
    auto models = loadModels();
    co_await models;
    if (!self)
        co_return;
    auto candidates = loadUploadCandidates();
    co_await candidates;
    if (!self)
        co_return;
    auto tasks = loadTasks();
    co_await tasks;
    if (!self)
        co_return;
    auto uploads = loadUploadTasks();
    co_await uploads;
    // Polling begins only after the four lists have been tried, so its first period can already
    // depend on whether a loaded task is active.
    if (self)
        startPollingIfNeeded();
}

void QuantizationScreenVM::stop()
{
    m_poller.stop();
    // Makes the reply to an estimate request already under way outdated. Stopping the timer alone
    // would prevent only a request not yet sent.
    ++m_estimateGeneration;
    m_estimateTimer.stop();
    m_successClear.stop();
}

void QuantizationScreenVM::startPollingIfNeeded()
{
    // Every call replaces the loop; the new one waits a whole pause first.
    m_poller.start();
}

// Covers quantizations and uploads alike: one active entry in either list is enough for the faster
// polling.
bool QuantizationScreenVM::anyTaskActive() const
{
    return std::any_of(m_tasks.begin(), m_tasks.end(), [](const ZQTaskDTO& task) { return task.isRunning(); }) ||
           std::any_of(m_uploadTasks.begin(), m_uploadTasks.end(),
                       [](const HFUploadTaskDTO& task) { return task.isActive(); });
}

QCoro::Task<> QuantizationScreenVM::pollOnce()
{
    auto tasks = loadTasks();
    co_await tasks;
    auto uploads = loadUploadTasks();
    co_await uploads;
}

// A failure keeps the previous lists and shows a banner, unlike the task and upload lists, which
// fail silently.
QCoro::Task<> QuantizationScreenVM::loadModels()
{
    if (!m_client)
        co_return;
    QPointer<QuantizationScreenVM> self = this;
    try {
        auto request = m_client->listZQModels();
        ZQModelsResponse reply = co_await request;
        if (!self)
            co_return;
        // The single | is needed because it evaluates all three operands; with || the first change
        // would skip the remaining assignments.
        const bool changed = assign(m_models, std::move(reply.models)) |
                             assign(m_allModels, std::move(reply.allModels)) | assign(m_modelsLoaded, true);
        if (changed)
            emit modelsChanged();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        // Set on failure too, so the flag means that a load has finished and not that it
        // succeeded.
        if (assign(m_modelsLoaded, true))
            emit modelsChanged();
        setLastError(localized("quant.error.load_models", "Failed to load models: %1", "Banner of a failed load")
                         .arg(plainDescription(error)));
    }
}

// Besides refreshing the list, this notices the end of the last running quantization and then
// reloads the two model lists.
QCoro::Task<> QuantizationScreenVM::loadTasks()
{
    if (!m_client)
        co_return;
    QPointer<QuantizationScreenVM> self = this;
    // Taken before the request goes out, so that replies arriving out of order can be judged by
    // when they were asked for.
    const quint64 ticket = m_taskOrder.ask();
    QList<ZQTaskDTO> fresh;
    try {
        auto request = m_client->listZQTasks();
        ZQTasksResponse reply = co_await request;
        fresh = std::move(reply.tasks);
    } catch (const std::exception&) {
        co_return; // the previous list stays
    }
    if (!self || !m_taskOrder.accept(ticket))
        co_return;
    const auto running = [](const QList<ZQTaskDTO>& tasks) {
        return std::any_of(tasks.begin(), tasks.end(), [](const ZQTaskDTO& task) { return task.isRunning(); });
    };
    // Both states have to be read before the assignment, which overwrites m_tasks and moves fresh
    // away.
    const bool wasRunning = running(m_tasks);
    const bool isRunning = running(fresh);
    if (assign(m_tasks, std::move(fresh)))
        emit tasksChanged();
    // Goes on only when something was running before and nothing is now. On the first load m_tasks
    // is empty, so wasRunning is false and the models are not loaded a second time.
    if (isRunning || !wasRunning)
        co_return;
    // The last running quantization ended: its output joins the model lists.
    auto models = loadModels();
    co_await models;
    if (!self)
        co_return;
    auto candidates = loadUploadCandidates();
    co_await candidates;
}

// One list through the stored client; a failure leaves the list as it was.
template<typename Reply, typename Apply>
QCoro::Task<> QuantizationScreenVM::fetchQuietly(QCoro::Task<Reply> (VORNClient::*fetch)(), ReplyOrder& order,
                                                 Apply apply)
{
    // The caller passes the client method, the ticket order of its own list and what to do with
    // the reply. Separate orders keep a reply for one list from making another list's reply
    // outdated.
    if (!m_client)
        co_return;
    QPointer<QuantizationScreenVM> self = this;
    const quint64 ticket = order.ask();
    try {
        auto request = (m_client->*fetch)();
        Reply reply = co_await request;
        // The object is checked before order is used, because order refers to one of its members;
        // apply captures it as well.
        if (self && order.accept(ticket))
            apply(std::move(reply));
    } catch (const std::exception&) {
    }
}

QCoro::Task<> QuantizationScreenVM::loadUploadCandidates()
{
    return fetchQuietly(&VORNClient::listHFUploadModels, m_uploadCandidateOrder, [this](HFUploadModelsResponse reply) {
        if (assign(m_uploadCandidateModels, std::move(reply.zqModels)))
            emit uploadChanged();
    });
}

QCoro::Task<> QuantizationScreenVM::loadUploadTasks()
{
    return fetchQuietly(&VORNClient::listHFUploadTasks, m_uploadTaskOrder, [this](HFUploadTasksResponse reply) {
        if (assign(m_uploadTasks, std::move(reply.tasks)))
            emit uploadTasksChanged();
    });
}

// ---- task actions

void QuantizationScreenVM::cancelTask(const QString& taskId, VORNClient* client)
{
    // The flag chooses between cancelling (true) and removing (false); both share one coroutine
    // for errors and the reload.
    runTaskAction(true, taskId, client);
}

void QuantizationScreenVM::removeTask(const QString& taskId, VORNClient* client)
{
    runTaskAction(false, taskId, client);
}

void QuantizationScreenVM::cancelUpload(const QString& taskId, VORNClient* client)
{
    runUploadAction(true, taskId, client);
}

void QuantizationScreenVM::removeUpload(const QString& taskId, VORNClient* client)
{
    runUploadAction(false, taskId, client);
}

// The id is taken by value because the coroutine goes on after its caller has returned, when a
// reference could point to a destroyed string.
QCoro::Task<> QuantizationScreenVM::runTaskAction(bool cancel, QString taskId, VORNClient* client)
{
    QPointer<QuantizationScreenVM> self = this;
    try {
        auto request = cancel ? client->cancelZQTask(taskId) : client->removeZQTask(taskId);
        co_await request;
    } catch (const std::exception& error) {
        if (self)
            setLastError(cancel ? localized("quant.error.cancel_failed", "Cancel failed: %1", "Banner of a failed cancel")
                                      .arg(plainDescription(error))
                                : localized("quant.error.remove_failed", "Remove failed: %1", "Banner of a failed remove")
                                      .arg(plainDescription(error)));
        // A failed action ends without a reload, and the list keeps its last state until the next
        // poll.
        co_return;
    }
    if (!self)
        co_return;
    // Precedes the reload, which takes its ticket inside loadTasks; in the opposite order the
    // reload's own ticket would come before this call.
    m_taskOrder.supersede();
    auto reload = loadTasks();
    co_await reload;
}

// Works like runTaskAction but on the upload list, with that list's own ticket order and its own
// error texts.
QCoro::Task<> QuantizationScreenVM::runUploadAction(bool cancel, QString taskId, VORNClient* client)
{
    QPointer<QuantizationScreenVM> self = this;
    try {
        auto request = cancel ? client->cancelHFUploadTask(taskId) : client->removeHFUploadTask(taskId);
        co_await request;
    } catch (const std::exception& error) {
        // The sheet that shows upload errors is closed: this one goes on the screen's banner.
        if (self)
            setLastError(cancel ? localized("quant.upload.error.cancel_failed", "Cancel failed: %1",
                                                  "Error of a failed upload cancel")
                                            .arg(plainDescription(error))
                                      : localized("quant.upload.error.remove_failed", "Remove failed: %1",
                                                  "Error of a failed upload remove")
                                            .arg(plainDescription(error)));
        co_return;
    }
    if (!self)
        co_return;
    // Uses the order that loadUploadTasks passes to fetchQuietly; m_taskOrder would have no effect
    // on upload replies.
    m_uploadTaskOrder.supersede();
    auto reload = loadUploadTasks();
    co_await reload;
}
