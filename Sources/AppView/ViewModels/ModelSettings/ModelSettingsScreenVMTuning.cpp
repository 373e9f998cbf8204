// ANE prefill tuning: start a run, poll it every second until it ends, cancel
// it, and copy its recommendation into the ANE prefill fields. A run belongs
// to the model and the run id it started with; an answer for another is dropped.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Net/DTO/ANETuningCancelResponse.h"
#include "Net/DTO/ANETuningStartRequest.h"
#include "Net/DTO/ANETuningStartResponse.h"
#include "Net/VORNClient.h"
#include "Shared/Localized.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

namespace {

// The pause starts after a reply has been handled, so two requests are a second apart plus the
// time the request itself takes.
constexpr std::chrono::seconds kPollInterval{1};

}

// Tells a resumed coroutine whether its run is still the one on screen. Passing no run id matches
// only while m_aneTuningID is empty, which is the state between sending the start request and
// storing the server's id.
bool ModelSettingsScreenVM::isCurrentTuningRun(const QString& modelID, const std::optional<QString>& runID) const
{
    return m_aneTuningIsRunning && m_modelID == modelID && m_aneTuningID == runID;
}

// Runs a whole tuning session as one coroutine: check the input, send the start request, then poll
// until the status is no longer running. The client is taken by value, so the shared pointer keeps
// it alive across the suspensions.
QCoro::Task<> ModelSettingsScreenVM::startANETuning(std::shared_ptr<VORNClient> client)
{
    if (m_aneTuningIsRunning)
        co_return;
    // The field is parsed before any run state changes, so bad input only sets the error and
    // leaves the previous status in place.
    const std::optional<qint64> sequenceLength = SettingsNumberText::wholeNumber(m_qwen35AnePrefillSequenceLength);
    if (!sequenceLength) {
        setLastError(localized("settings.ane_tuning.block_not_number", "ANE prompt block must be a number."));
        co_return;
    }
    // A copy is needed because m_modelID can change while the coroutine is suspended, and the
    // checks below compare against the model the run began with.
    const QString modelID = m_modelID;
    // Set before the first suspension, so a second call made while the request is under way
    // returns at the top.
    setAneTuningIsRunning(true);
    setAneTuningStatus(std::nullopt);
    setLastError(std::nullopt);
    // Until the server names the new run, a cancel has no run to send for.
    setAneTuningID(std::nullopt);

    ANETuningStartRequest body;
    body.modelId = modelID;
    body.sequenceLength = *sequenceLength;
    body.allowCpu = m_aneTuningAllowCPU;
    body.allowCpuGate = m_aneTuningAllowCPUGate;
    body.allowCpuDown = m_aneTuningAllowCPUDown;
    body.allowAneGdn = m_aneTuningAllowANEGDN;
    body.allowCpuGdn = m_aneTuningAllowCPUGDN;
    body.allowCpuSharedResource = m_aneTuningAllowCPUSharedResource;
    body = body.withOverrideDependencies();

    // Turns null when the view model is destroyed. After each co_await it has to be tested before
    // any member is touched, which is why it comes first in the conditions below.
    QPointer<ModelSettingsScreenVM> self(this);
    auto start = outcomeOf(client->startANETuning(body));
    const auto started = co_await start;
    // A stale answer returns without calling endTuningRun(), since the running flag and error may
    // by now belong to another run.
    if (!self || !isCurrentTuningRun(modelID, std::nullopt))
        co_return;
    if (!started.ok()) {
        endTuningRun(started.failure);
        co_return;
    }
    const std::optional<QString> runID = started.reply->tuningId;
    // From here cancelANETuning() has an id to send, and the checks in the loop match this id
    // instead of an empty one.
    setAneTuningID(runID);
    while (true) {
        auto poll = outcomeOf(client->getANETuningResults(*runID));
        const auto polled = co_await poll;
        if (!self || !isCurrentTuningRun(modelID, runID))
            co_return;
        if (!polled.ok()) {
            endTuningRun(polled.failure);
            co_return;
        }
        // Published before the running test, so the final status, with its recommendation if there
        // is one, stays available to applyANETuningRecommendation().
        setAneTuningStatus(polled.reply);
        if (!polled.reply->isRunning())
            break;
        // Suspends the coroutine without blocking the event loop. The model or run can change
        // during the pause, so the check is repeated before the next request.
        auto pause = QCoro::sleepFor(kPollInterval);
        co_await pause;
        if (!self || !isCurrentTuningRun(modelID, runID))
            co_return;
    }
    endTuningRun(nullptr);
}

// Ends the run for both outcomes: a null exception clears the last error, any other is turned into
// text. The status and run id are not reset here.
void ModelSettingsScreenVM::endTuningRun(const std::exception_ptr& failure)
{
    setAneTuningIsRunning(false);
    setLastError(failure ? std::optional(vornDescription(failure)) : std::nullopt);
}

QCoro::Task<> ModelSettingsScreenVM::cancelANETuning(std::shared_ptr<VORNClient> client)
{
    // The id alone is not enough, because endTuningRun() does not reset it. The running flag rules
    // out a cancel for a run that has already ended.
    if (!m_aneTuningID || !m_aneTuningIsRunning)
        co_return;
    QPointer<ModelSettingsScreenVM> self(this);
    // The run ends through the status the poll reads next; only a failure shows here.
    auto cancel = outcomeOf(client->cancelANETuning(*m_aneTuningID));
    const auto outcome = co_await cancel;
    if (self && !outcome.ok())
        setLastError(outcome.failureText());
}

// Copies the recommended values into the text and switch fields. Without a status or a
// recommendation it changes nothing.
void ModelSettingsScreenVM::applyANETuningRecommendation()
{
    if (!m_aneTuningStatus || !m_aneTuningStatus->recommendation)
        return;
    using SettingsNumberText::formatPct;
    using SettingsNumberText::shortestDecimal;
    // Works on a copy, so the values stay the same while the setters below run.
    const ANETuningRecommendationDTO r = *m_aneTuningStatus->recommendation;
    setQwen35AnePrefillEnabled(r.enabled);
    if (r.enabled)
        setA8PrefillEnabled(false);  // INT8 activation prefill and ANE prefill do not run together
    setQwen35AnePrefillSequenceLength(QString::number(r.sequenceLength));
    // An absent fraction leaves the field as it was. K2 recommendations are written as a plain
    // decimal, others through formatPct.
    if (r.mlpFraction)
        setQwen35AnePrefillFraction(r.isK2() ? shortestDecimal(*r.mlpFraction) : formatPct(*r.mlpFraction));
    if (r.isK2()) {
        if (r.sharedFraction)
            setQwen35AnePrefillSharedFraction(shortestDecimal(*r.sharedFraction));
    } else {
        // These fields are overwritten even when the recommendation omits them, with 0 or false.
        // The fractions, thread count and shared resource below keep their current value instead.
        // The K2 branch touches none of them.
        setQwen35AnePrefillTailPaddingMinTokens(QString::number(r.tailPaddingMinTokens.value_or(0)));
        setQwen35AnePrefillFusedDown(r.fusedDown.value_or(false));
        setQwen35AnePrefillGdn(r.gdnEnabled);
        if (r.gdnFraction)
            setQwen35AnePrefillGdnFraction(formatPct(*r.gdnFraction));
        setQwen35AnePrefillCpuEnabled(r.cpuEnabled.value_or(false));
        if (r.cpuFraction)
            setQwen35AnePrefillCpuFraction(formatPct(*r.cpuFraction));
        if (r.cpuDownFraction)
            setQwen35AnePrefillCpuDownFraction(formatPct(*r.cpuDownFraction));
        if (r.cpuGdnFraction)
            setQwen35AnePrefillCpuGdnFraction(formatPct(*r.cpuGdnFraction));
        if (r.cpuThreads)
            setQwen35AnePrefillCpuThreads(QString::number(*r.cpuThreads));
        if (r.cpuSharedResource)
            setQwen35AnePrefillCpuSharedResource(*r.cpuSharedResource);
    }
    // Called once after the last setter, so it sees the complete set of new values.
    refreshProfileDirty();
    setLastError(std::nullopt);
}
