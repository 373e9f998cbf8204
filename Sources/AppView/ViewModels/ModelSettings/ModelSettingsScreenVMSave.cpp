// Saving: the per-field saves, which go out one at a time, and the debounced
// autosave of the working profile.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/RecordCoder.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"
#include "Shared/PendingWrites.h"

#include <QCoroSignal>
#include <QPointer>

namespace {

// A setting by the label of the row that shows it, where that differs from the
// name its checks use: a message about a row names it as the user sees it.
QString rowLabel(const QString& key)
{
    struct Label {
        const char* key;
        const char* textKey;
        const char* text;
    };
    // A key without an entry here falls through to the general setting label below, so a new row
    // needs an entry only where its label differs from that one.
    static constexpr Label labels[] = {
        {"max_context_window", "settings.basic.context_window.label", "Context Window"},
        {"max_tool_result_tokens", "settings.advanced.tool_result_limit.label", "Limit Tool Result Tokens"},
        {"a8_prefill_min_tokens", "settings.experimental.qwen_zq_a8.min_tokens.label", "Minimum Prompt Tokens"},
        {"qwen35_ane_prefill_sequence_length", "settings.experimental.qwen_ane.sequence.label", "ANE Prompt Block"},
        {"index_cache_freq", "settings.experimental.indexcache.label", "IndexCache"},
        {"specprefill_draft_model", "settings.experimental.specprefill.draft.label", "Draft Model"},
        {"specprefill_keep_pct", "settings.experimental.specprefill.keep_rate.label", "Keep Rate"},
        {"specprefill_threshold", "settings.experimental.specprefill.threshold.label", "Threshold"},
        {"dflash_draft_quant_weight_bits", "settings.experimental.dflash.draft_quant_weight.label", "Weight Bits"},
        {"dflash_draft_quant_group_size", "settings.experimental.dflash.draft_quant_group.label", "Group Size"},
        {"dflash_verify_mode", "settings.experimental.dflash.verify_mode.label", "Verify Mode"},
        {"dflash_draft_window_size", "settings.experimental.dflash.window_size.label", "Draft Window Size"},
        {"dflash_block_size", "settings.experimental.dflash.block_size.label", "Runtime Block Size"},
        {"mtp_adaptive_max_depth", "settings.acceleration.mtp.depth.label", "Adaptive max depth"},
        {"vlm_mtp_draft_model", "settings.experimental.vlm_mtp.draft.label", "VLM Draft Model"},
        {"vlm_mtp_draft_block_size", "settings.experimental.vlm_mtp.block_size.label", "Draft Block Size"},
    };
    for (const Label& label : labels)
        if (key == QLatin1String(label.key))
            return localized(label.textKey, label.text);
    return ModelSettingsScreenVM::settingLabel(key);
}

// Tells whether the server answered with an HTTP error, or, with clientErrorsOnly, with a 4xx. A
// 404 passes both ways, a 503 only without the flag, and any other exception gives false. The
// pointer must not be null, since rethrowing a null one is undefined.
bool isHttpError(const std::exception_ptr& error, bool clientErrorsOnly)
{
    try {
        std::rethrow_exception(error);
    } catch (const VORNClientError& clientError) {
        if (clientError.errorCase() != VORNClientError::Case::http)
            return false;
        return !clientErrorsOnly || (clientError.status() >= 400 && clientError.status() < 500);
    } catch (...) {
    }
    return false;
}

// The failure of one settings update, if any (a task cannot hold an exception_ptr itself).
struct SendOutcome {
    std::exception_ptr failure;
};

// Sends one settings body and hands a thrown error back as a value, so callers can go on with
// their queue and flags. Client, id and body are taken by value because the coroutine outlives the
// call that started it.
template<class Body>
QCoro::Task<SendOutcome> sendSettings(std::shared_ptr<VORNClient> client, QString modelID, Body body)
{
    try {
        auto request = client->updateModelSettings(modelID, body);
        const SimpleStatusResponse reply = co_await request;
        Q_UNUSED(reply)
    } catch (...) {
        co_return SendOutcome{std::current_exception()};
    }
    co_return SendOutcome{};
}

// Null is an explicit clear, which differs from leaving the field out of the patch: a field left
// out keeps its stored value.
template<class T>
PatchField<T> valueOrNull(bool hasValue, const T& value)
{
    return hasValue ? PatchField<T>(value) : PatchField<T>::null();
}

}

bool ModelSettingsScreenVM::savesAllowed() const
{
    // Without the model's record (no load yet, or the model is gone) the
    // fields hold no values of this model, so nothing may be written under its id.
    return m_model && m_model->id == m_modelID && !m_modelID.isEmpty();
}

// Builds the patch for one field from its current member. No patch means there is nothing to send,
// either because the model does not support the option or because the text was refused; in the
// second case the message is already set.
std::optional<ModelSettingsPatch> ModelSettingsScreenVM::fieldPatch(Field field)
{
    static const QSet<Field> notForDiffusion{Field::ssdNgramOffload, Field::deepseekV41CedPrefillEnabled,
                                             Field::qwen4GdnDecodeWideProj, Field::activationFp16Enabled,
                                             Field::prefillHelper, Field::externalEngine};
    if (isDiffusionModel() && notForDiffusion.contains(field))
        return std::nullopt;
    ModelSettingsPatch patch;
    switch (field) {
    case Field::alias:
        patch.modelAlias = valueOrNull(!m_alias.isEmpty(), m_alias);
        break;
    case Field::modelTypeOverride:
        patch.modelTypeOverride = valueOrNull(!m_modelTypeOverride.isEmpty(), m_modelTypeOverride);
        break;
    case Field::ttlSeconds: {
        // An emptied field removes the time-out: the server reads 0 as none
        // (the model stays loaded). The server keeps a time-out that is left
        // out of the patch, so a text that is no number must not look like a clear.
        const std::optional<qint64> seconds =
            m_ttlSeconds.isEmpty() ? std::optional<qint64>(0) : SettingsNumberText::wholeNumber(m_ttlSeconds);
        if (!seconds) {
            // The last committed text goes back into the field: with "300" committed, typing "abc"
            // ends with "300" shown and a message, while an emptied field goes on as 0.
            setTtlSeconds(m_committedTexts.value(Field::ttlSeconds));
            refuse(localized("settings.basic.ttl.not_cleared", "The TTL was not changed: enter a whole number of seconds."),
                   fieldKey(ModelSettingsProperty::ttlSeconds));
            return std::nullopt;
        }
        patch.ttlSeconds = *seconds;
        break;
    }
    // One field serves two settings. The kind of model decides which key is sent, and a model
    // where the offload is unsupported or forced sends neither.
    case Field::ssdNgramOffload:
        if (!ssdNgramOffloadSupported() || ssdNgramOffloadForced())
            return std::nullopt;
        if (usesQwen4PleOffload())
            patch.qwen4PleSsdOffload = m_qwen4PleSsdOffload;
        else
            patch.deepseekV41EngramSsdOffload = m_deepseekV41EngramSsdOffload;
        break;
    case Field::deepseekV41CedPrefillEnabled:
        if (!isDeepseekV41())
            return std::nullopt;
        patch.deepseekV41CedPrefillEnabled = m_deepseekV41CedPrefillEnabled;
        break;
    case Field::qwen4GdnDecodeWideProj:
        if (!isQwen4Exp())
            return std::nullopt;
        patch.qwen4GdnDecodeWideProj = m_qwen4GdnDecodeWideProj;
        break;
    case Field::activationFp16Enabled:
        patch.activationFp16Enabled = m_activationFp16Enabled;
        break;
    case Field::prefillHelper:
        if (!m_prefillHelperSupported)
            return std::nullopt;
        patch.prefillHelperNodeId = valueOrNull(!m_prefillHelperNodeID.isEmpty(), m_prefillHelperNodeID);
        // The layer count is cleared along with the helper. Both keys go out together, so a count
        // cannot stay behind for a node that is no longer chosen.
        patch.prefillHelperLayers = m_prefillHelperNodeID.isEmpty() || !m_prefillHelperLayers
            ? PatchField<qint64>::null()
            : PatchField<qint64>(*m_prefillHelperLayers);
        break;
    case Field::isPinned:
        patch.isPinned = m_isPinned;
        break;
    case Field::isFavorite:
        patch.isFavorite = m_isFavorite;
        break;
    case Field::trustRemoteCode:
        patch.trustRemoteCode = m_trustRemoteCode;
        break;
    case Field::externalEngine:
        patch.externalEngine = valueOrNull(!m_externalEngine.isEmpty(), m_externalEngine);
        break;
    case Field::embeddingAudioEnabled:
        patch.embeddingAudioEnabled = m_embeddingAudioEnabled;
        break;
    case Field::embeddingAudioMaxSeconds: {
        const QString text = SettingsNumberText::trimmedBlanks(m_embeddingAudioMaxSeconds);
        const std::optional<double> seconds = SettingsNumberText::finiteNumber(text);
        // Empty text is a valid clear and is sent as null. "0", "-5" and "abc" are refused, and
        // unlike the TTL the text stays in the field.
        if (!text.isEmpty() && !(seconds && *seconds > 0)) {
            setLastError(QStringLiteral("Max audio length must be a positive number of seconds."));
            return std::nullopt;
        }
        patch.embeddingAudioMaxSeconds = valueOrNull(!text.isEmpty(), seconds.value_or(0));
        break;
    }
    }
    // Applies to whichever field is being saved: while thinking is forced, each patch also clears
    // the stored thinking switch.
    if (thinkingForced())
        patch.enableThinking = PatchField<bool>::null();
    return patch;
}

// Queues the field's patch and returns once the queue has been worked off. The first caller runs
// the queue; callers that come while it runs add their patch and wait for the idle signal.
QCoro::Task<> ModelSettingsScreenVM::save(Field field, std::shared_ptr<VORNClient> client)
{
    if (!savesAllowed())
        co_return;
    std::optional<ModelSettingsPatch> patch = fieldPatch(field);
    if (!patch)
        co_return;
    // The text counts as committed from the moment it is queued, not when the server answers, so a
    // second commit of the same text sends nothing more.
    for (const auto& [textField, property] : committedTextFields())
        if (textField == field)
            m_committedTexts.insert(field, std::get<QString>(value(property)));
    // A save of the same option that has not gone out yet only changes what it will send.
    const auto queued = std::find_if(m_fieldSaves.begin(), m_fieldSaves.end(), [&](const FieldSave& pending) {
        return pending.field == field && pending.modelID == m_modelID;
    });
    if (queued != m_fieldSaves.end())
        queued->patch = *patch;
    else
        m_fieldSaves.append({field, m_modelID, *patch});
    if (m_fieldSavesRunning) {
        auto idle = qCoro(this, &ModelSettingsScreenVM::fieldSavesIdle);
        co_await idle;
        co_return;
    }
    auto run = runFieldSaves(client);
    co_await run;
}

// Sends a text field only if its text differs from the one last committed, so leaving a field
// untouched makes no request.
QCoro::Task<> ModelSettingsScreenVM::commitText(Field field, std::shared_ptr<VORNClient> client)
{
    if (!hasUncommittedText(field))
        co_return;
    auto saving = save(field, std::move(client));
    co_await saving;
}

const QList<std::pair<ModelSettingsScreenVM::Field, ModelSettingsProperty>>& ModelSettingsScreenVM::committedTextFields()
{
    static const QList<std::pair<Field, ModelSettingsProperty>> fields{
        {Field::alias, ModelSettingsProperty::alias},
        {Field::ttlSeconds, ModelSettingsProperty::ttlSeconds},
        {Field::embeddingAudioMaxSeconds, ModelSettingsProperty::embeddingAudioMaxSeconds},
    };
    return fields;
}

// A field outside the committed text list gives false, so committing it does nothing. A field with
// no recorded text compares against an empty string.
bool ModelSettingsScreenVM::hasUncommittedText(Field field) const
{
    for (const auto& [textField, property] : committedTextFields())
        if (textField == field)
            return std::get<QString>(value(property)) != m_committedTexts.value(field);
    return false;
}

// Sends at once what would otherwise wait: first the debounced working settings, then text typed
// but not yet committed. The saves are not awaited here; they run on by themselves.
void ModelSettingsScreenVM::savePendingEdits()
{
    if (m_autoSaveTimer.isActive()) {
        m_autoSaveTimer.stop();
        autoSaveTimerFired();  // now, or as soon as the write under way ends
    }
    if (!m_autoSaveClient)
        return;
    for (const auto& [field, property] : committedTextFields())
        if (hasUncommittedText(field))
            save(field, m_autoSaveClient);
}

void ModelSettingsScreenVM::saveBeforeQuit()
{
    // The edits go out before the check below, which then reports just what could not be sent.
    savePendingEdits();
    // A quit that asked nobody (a signal, the session's end) drops what a check refuses: the log says so.
    if (const std::optional<QString> refusal = refusalOfUnsavedEdits())
        qCWarning(lcUi).noquote() << "Vorn: quitting without the unsaved settings changes of" << m_modelID << "-"
                                  << *refusal;
}

// Gives the object up without cutting off its writes: it deletes itself once the last one has
// ended. From here on, finished saves no longer reload the model.
void ModelSettingsScreenVM::releaseWhenIdle()
{
    m_released = true;
    deleteIfReleasedAndIdle();
}

// Asked again at the end of each kind of save, so the last one to finish triggers the deletion.
// The deletion is deferred because the callers are still running code of this object.
void ModelSettingsScreenVM::deleteIfReleasedAndIdle()
{
    if (m_released && !m_autoSaveWriting && !m_autoSaveAfterWrite && !m_autoSaveTimer.isActive()
        && !m_fieldSavesRunning)
        deleteLater();
}

QCoro::Task<> ModelSettingsScreenVM::runFieldSaves(std::shared_ptr<VORNClient> client)
{
    QPointer<ModelSettingsScreenVM> self(this);
    const PendingWrites::Hold hold;  // until the last queued save is answered
    m_fieldSavesRunning = true;
    // The list is read anew on every pass, since further saves can be queued while a request is
    // awaited.
    while (!m_fieldSaves.isEmpty()) {
        const FieldSave next = m_fieldSaves.takeFirst();
        auto request = sendSettings(client, next.modelID, next.patch);
        const SendOutcome outcome = co_await request;
        const std::exception_ptr failure = outcome.failure;
        // The object can be destroyed during any wait, so the guard is checked before a member is
        // touched.
        if (!self)
            co_return;
        if (!failure) {
            setLastError(std::nullopt);
            continue;
        }
        // The reload keeps the user's other edits, and the keys of the sent patch let the message
        // be tied to the field it concerns.
        auto report =
            reportFailedSave(failure, next.modelID, client, true, RecordCoder::encodeValue(next.patch).toObject().keys());
        co_await report;
        if (!self)
            co_return;
    }
    // The flag falls before the signal goes out, so a save started by a woken waiter begins a new
    // run instead of waiting for one that has ended.
    m_fieldSavesRunning = false;
    emit fieldSavesIdle();
    deleteIfReleasedAndIdle();
}

QCoro::Task<> ModelSettingsScreenVM::reportFailedSave(std::exception_ptr error, QString modelID,
                                                      std::shared_ptr<VORNClient> client, bool preservingEdits,
                                                      QStringList sentKeys)
{
    const QString description = vornDescription(error);
    QPointer<ModelSettingsScreenVM> self(this);
    // An HTTP error, even a 5xx, shows that the server was reached, so its values are fetched
    // again. Without such an answer, or after a change of model or a release, just the message
    // remains.
    if (m_modelID == modelID && isHttpError(error, false) && !m_released) {
        auto reload = load(modelID, client, preservingEdits);
        co_await reload;
        if (!self)
            co_return;
    }
    // The message is set after the reload has ended, so the reload cannot replace it.
    refuse(description, RefusedField::inRequest(sentKeys, description));
}

void ModelSettingsScreenVM::refreshProfileDirty()
{
    dropStaleValidationMessage();
    // Compares the whole settings with the loaded baseline, so typing a value back to what it was
    // makes the profile clean again. Without a baseline it counts as dirty, but no autosave is
    // scheduled.
    const bool dirty = !m_loadedSettings || currentSettingsDict() != *m_loadedSettings;
    setProfileDirty(dirty);
    if (dirty)
        scheduleAutoSave();
}

void ModelSettingsScreenVM::scheduleAutoSave()
{
    // Before a load has taken a baseline the fields hold no values of the
    // model, and an autosave could write them over its real settings.
    if (!m_autoSaveClient || !m_loadedSettings || !savesAllowed())
        return;
    // The restarted timer covers the newest edits, so a write still owed after the running one is
    // dropped. Each further edit starts the delay over.
    m_autoSaveAfterWrite = false;
    m_autoSaveTimer.start(m_autoSaveDelay);
}

// Stops a write that is still to come. One already sent runs on, and its answer is still handled.
void ModelSettingsScreenVM::cancelPendingAutoSave()
{
    m_autoSaveTimer.stop();
    m_autoSaveAfterWrite = false;
}

bool ModelSettingsScreenVM::isAutoSavePending() const
{
    return m_autoSaveTimer.isActive() || m_autoSaveAfterWrite;
}

void ModelSettingsScreenVM::autoSaveTimerFired()
{
    if (m_autoSaveWriting) {
        m_autoSaveAfterWrite = true;  // one write at a time: this one follows when the running one ends
        return;
    }
    startAutoSaveWrite();
}

void ModelSettingsScreenVM::startAutoSaveWrite()
{
    // The edits may have been undone or reloaded since the timer was started, and then there is
    // nothing to write.
    if (!m_profileDirty || !m_autoSaveClient)
        return;
    // Runs on by itself; the task frees itself when it ends.
    saveWorkingToModel(m_autoSaveClient);
}

// Sends the pending autosave now and does not wait for it. The result is empty when nothing was
// pending or the save is on its way; otherwise it is the text naming the model whose edits are
// lost.
std::optional<QString> ModelSettingsScreenVM::flushPendingAutoSave()
{
    if (!isAutoSavePending())
        return std::nullopt;
    cancelPendingAutoSave();
    std::optional<WorkingSave> pending = prepareWorkingSave();
    if (pending && m_autoSaveClient) {
        // The save carries its own model id and body, so it still writes to the right model after
        // another has been loaded.
        sendWorkingSave(*pending, m_autoSaveClient);
        return std::nullopt;
    }
    // The edits fail their checks and the next model replaces them: say which were lost.
    return localized("settings.autosave.not_saved_for", "Changes to %1 were not saved: %2")
        .arg(m_modelID, m_lastError.value_or(QString()));
}

// Runs the sampling checks first and the remaining ones after them; the first failure wins. The
// message is not just returned but also put up as the last error.
std::optional<QString> ModelSettingsScreenVM::workingValidationMessage()
{
    if (const std::optional<FieldFailure> failure = samplingFailure()) {
        refuse(failure->message, failure->field);
        return failure->message;
    }
    if (!validateWorkingSettings())
        return m_lastError;
    return std::nullopt;
}

std::optional<ModelSettingsScreenVM::WorkingSave> ModelSettingsScreenVM::prepareWorkingSave()
{
    if (!savesAllowed())
        return std::nullopt;
    // The message is remembered apart from the last error, so that later edits can tell a check's
    // message from a server's and withdraw it.
    m_validationMessage = workingValidationMessage();
    if (m_validationMessage)
        return std::nullopt;
    // Snapshot and body are taken together: the body is what is sent, and the snapshot becomes the
    // new baseline once the server accepts it.
    return WorkingSave{m_modelID, currentSettingsDict(), workingSettingsBody()};
}

void ModelSettingsScreenVM::reportValuesTheServerKept(const AnyCodable::Map& before, const WorkingSave& save)
{
    // A setting the user emptied that the body leaves to the server (no null
    // clears it) comes back with the reload: say so rather than snap back silently.
    if (m_profileDirty || m_modelID != save.modelID)
        return;
    const AnyCodable::Map now = currentSettingsDict();
    QStringList kept;
    // A setting was kept if the old baseline had it, the body left it out and the reload brought
    // it back. With max_context_window in that position, the message names "Context Window".
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!save.body.contains(it.key()) && now.contains(it.key()))
            kept.append(rowLabel(it.key()));
    }
    if (kept.isEmpty())
        return;
    setLastError(localized("settings.autosave.server_kept", "The server kept its stored value for %1.",
                           "%1: the settings' names, comma-separated")
                     .arg(kept.join(QStringLiteral(", "))));
}

void ModelSettingsScreenVM::dropStaleValidationMessage()
{
    // A check's message stays while the value it names is still wrong, and no longer.
    if (!m_validationMessage || m_lastError != m_validationMessage) {
        m_validationMessage.reset();
        return;
    }
    // The old message is cleared before the checks run again, and they put up a new one if
    // something is still wrong. With two bad values, mending the first brings up the message for
    // the second.
    setLastError(std::nullopt);
    m_validationMessage = workingValidationMessage();
}

// Gives the reason why the unsaved edits cannot be saved, or nothing if there are none or they
// pass. It also shows that reason as the last error.
std::optional<QString> ModelSettingsScreenVM::refusalOfUnsavedEdits()
{
    if (!m_profileDirty || !savesAllowed())
        return std::nullopt;
    m_validationMessage = workingValidationMessage();
    return m_validationMessage;
}

// Leaves the field values as they are; it drops the pending write, the check's message and the
// dirty mark, so nothing more is sent for these edits.
void ModelSettingsScreenVM::discardUnsavedEdits()
{
    cancelPendingAutoSave();
    dismissValidationMessage();
    setProfileDirty(false);
}

void ModelSettingsScreenVM::dismissValidationMessage()
{
    // The last error is cleared only while it is the check's own message; a server's failure that
    // has replaced it stays visible.
    if (m_validationMessage && m_lastError == m_validationMessage)
        setLastError(std::nullopt);
    m_validationMessage.reset();
}

void ModelSettingsScreenVM::dismissError()
{
    m_validationMessage.reset();
    setLastError(std::nullopt);
}

QCoro::Task<> ModelSettingsScreenVM::saveWorkingToModel(std::shared_ptr<VORNClient> client)
{
    std::optional<WorkingSave> pending = prepareWorkingSave();
    if (!pending) {
        // The end is signalled even though nothing was sent, so whoever waits for the autosave to
        // finish is not left waiting.
        emit autoSaveEnded();
        deleteIfReleasedAndIdle();
        co_return;
    }
    auto send = sendWorkingSave(*pending, client);
    co_await send;
}

QCoro::Task<> ModelSettingsScreenVM::sendWorkingSave(WorkingSave save, std::shared_ptr<VORNClient> client)
{
    QPointer<ModelSettingsScreenVM> self(this);
    const PendingWrites::Hold hold;  // until this save, and one due after it, are on their way
    // A loop and not a single wait, because one signal can wake several waiting saves. The first
    // to resume sets the flag again, and the others go back to waiting.
    while (m_autoSaveWriting) {
        auto ended = qCoro(this, &ModelSettingsScreenVM::autoSaveEnded);
        co_await ended;
        if (!self)
            co_return;
    }
    m_autoSaveWriting = true;
    auto request = sendSettings(client, save.modelID, save.body);
    const SendOutcome outcome = co_await request;
    const std::exception_ptr failure = outcome.failure;
    if (!self)
        co_return;
    if (!failure && m_modelID == save.modelID) {
        // The old baseline is kept before it is replaced, since the check for values the server
        // kept needs it after the reload.
        const AnyCodable::Map before = m_loadedSettings.value_or(AnyCodable::Map());
        setLoadedSettings(save.snapshot);
        // Edits made while the request was under way are not in the snapshot, so they leave the
        // profile dirty. The reload below preserves them.
        setProfileDirty(currentSettingsDict() != save.snapshot);
        if (!m_released) {
            auto reload = load(save.modelID, client, true);
            co_await reload;
            if (!self)
                co_return;
            reportValuesTheServerKept(before, save);
        }
    } else if (failure) {
        const QString description = vornDescription(failure);
        qCInfo(lcUi) << "Vorn: the working settings of a model were not saved:" << description;
        // Only a refusal puts the server's values back; a passing 5xx (a
        // restarting server) keeps the edits for the next try.
        if (m_modelID == save.modelID && isHttpError(failure, true) && !m_released) {
            auto reload = load(save.modelID, client, false);
            co_await reload;
            if (!self)
                co_return;
        }
        refuse(description, RefusedField::inRequest(save.body.keys(), description));
    }
    // The flag stays up through the reload, so a timer firing in that time just marks another
    // write as due. It falls before the signal, or the woken saves would find it still set and
    // wait again.
    m_autoSaveWriting = false;
    emit autoSaveEnded();
    // The mark is cleared before the follow-up starts, so one owed write leads to one more write.
    // If a woken save has already taken its turn, the follow-up waits behind it.
    if (std::exchange(m_autoSaveAfterWrite, false))
        startAutoSaveWrite();
    deleteIfReleasedAndIdle();
}
