/*
 * Runs the load, save and reset requests of a settings form through one shared coroutine,
 * whileFlagged, which raises a busy flag, awaits the server and turns a failure into the form's
 * error. The caller passes in what to do with the answer, so this class holds no setting values. A
 * reset also stores a closure that puts the earlier values and error back, which is kept until the
 * reset is confirmed or undone.
 */
#include "AppView/ViewModels/Common/GlobalSettingsFormVM.h"

#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/RecordCoder.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Assign.h"

#include <QPointer>

GlobalSettingsFormVM::GlobalSettingsFormVM(QObject* parent)
    : QObject(parent)
{
}

void GlobalSettingsFormVM::setFlag(bool& flag, bool on)
{
    assign(this, flag, on, &GlobalSettingsFormVM::changed);
}

void GlobalSettingsFormVM::setLastError(const std::optional<QString>& text)
{
    // Compared before the assignment below, which would make both texts equal. The same message
    // again keeps the marked field; a different one unmarks it.
    const bool unnamed = text != m_lastError && m_refused.clear();
    if (!assign(m_lastError, text) && !unnamed)
        return;
    emit changed();
}

void GlobalSettingsFormVM::refuse(const QString& text, const QString& key)
{
    // The text goes first because a new text clears the marked field; setting the key first would
    // lose it. With the same text but another key, only the second step signals.
    setLastError(text);
    if (m_refused.set(key))
        emit changed();
}

void GlobalSettingsFormVM::fieldEdited(const QString& key)
{
    if (m_refused.edited(key))
        emit changed();
}

template<typename Start, typename Done>
QCoro::Task<> GlobalSettingsFormVM::whileFlagged(bool& flag, Start start, Done done,
                                                 std::function<QString(const QString&)> refusedKey)
{
    QPointer<GlobalSettingsFormVM> self = this;
    setFlag(flag, true);
    try {
        auto request = start();
        const auto answer = co_await request;
        // The form may have been destroyed during the wait, and `flag` is one of its members, so
        // nothing of it is touched before this test.
        if (!self)
            co_return;
        // Still inside the try block: an exception thrown while taking in the answer is shown like
        // a failed request.
        done(answer);
        m_lastError.reset();
        m_refused.clear();
        emit changed();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        const QString description = vornDescription(error);
        refuse(description, refusedKey ? refusedKey(description) : QString());
    }
    setFlag(flag, false);
}

QCoro::Task<> GlobalSettingsFormVM::loadWith(VORNClient& client, std::function<void(const GlobalSettingsDTO&)> apply)
{
    auto loading = whileFlagged(
        m_isLoading, [&client] { return client.getGlobalSettings(); },
        [&apply](const GlobalSettingsDTO& settings) { apply(settings); });
    co_await loading;
}

QCoro::Task<> GlobalSettingsFormVM::saveWith(VORNClient& client, GlobalSettingsPatch patch,
                                             std::function<void()> saved)
{
    auto saving = whileFlagged(
        m_isSaving, [&client, &patch] { return client.updateGlobalSettings(patch); },
        [&saved](const auto&) { saved(); },
        [&patch](const QString& description) {
            // The keys of the encoded patch are the setting names the request carried, so the
            // error can only be pinned on a field that was sent.
            return RefusedField::inRequest(RecordCoder::encodeValue(patch).toObject().keys(), description);
        });
    co_await saving;
}

QCoro::Task<> GlobalSettingsFormVM::resetWith(VORNClient& client, const std::function<std::function<void()>()>& snapshot,
                                              std::function<void(const GlobalSettingsDTO&)> fill)
{
    if (m_isLoading || m_isResetting || m_showResetNotice)
        co_return;
    // Values, error and marked field are copied before the request, since a good answer overwrites
    // the values and clears the error.
    const std::function<void()> restore = snapshot();
    const std::optional<QString> errorBefore = m_lastError;
    const RefusedField refusedBefore = m_refused;
    auto resetting = whileFlagged(
        m_isResetting, [&client] { return client.getGlobalSettingsDefaults(); },
        [this, &restore, &errorBefore, &refusedBefore, &fill](const GlobalSettingsDTO& defaults) {
            QPointer<GlobalSettingsFormVM> self = this;
            // Captured by copy, because this closure outlives the coroutine whose locals the outer
            // lambda refers to.
            m_restoreBeforeReset = [self, restore, errorBefore, refusedBefore] {
                if (!self)
                    return;
                restore();
                self->m_lastError = errorBefore;
                self->m_refused = refusedBefore;
                emit self->changed();
            };
            fill(defaults);
            m_showResetNotice = true;
        });
    co_await resetting;
}

void GlobalSettingsFormVM::confirmReset()
{
    m_restoreBeforeReset = nullptr;
    setFlag(m_showResetNotice, false);
}

void GlobalSettingsFormVM::undoReset()
{
    // The restore signals while the notice is still up; confirmReset then drops the closure, so a
    // second undo restores nothing.
    if (m_restoreBeforeReset)
        m_restoreBeforeReset();
    confirmReset();
}
