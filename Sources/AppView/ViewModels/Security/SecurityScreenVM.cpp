/*
 * Mirrors the server's authentication settings and sends changes to them. load() is the one place
 * that fills the whole state; adopting a key and deleting a sub-key end in it, while the two
 * switches change their flag locally and patch the server. Failures are caught inside the
 * coroutines and become the last error through fail(), so callers see a finished task or a false
 * result. After each wait a QPointer tells whether the view model still exists.
 */
#include "AppView/ViewModels/Security/SecurityScreenVM.h"

#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"

#include <QPointer>

SecurityScreenVM::SecurityScreenVM(QObject* parent)
    : QObject(parent)
{
}

void SecurityScreenVM::setSkipApiKeyVerification(bool on)
{
    if (on == m_skipApiKeyVerification)
        return;
    m_skipApiKeyVerification = on;
    emit changed();
}

void SecurityScreenVM::setAllowUnauthenticated(bool on)
{
    if (on == m_allowUnauthenticatedInference)
        return;
    m_allowUnauthenticatedInference = on;
    emit changed();
}

void SecurityScreenVM::setLastError(const std::optional<QString>& text)
{
    if (text == m_lastError)
        return;
    m_lastError = text;
    // Reached only when the message differs; the same message set again leaves the mark on the
    // refused field alone.
    m_refused.clear();
    emit changed();
}

void SecurityScreenVM::fieldEdited(const QString& key)
{
    if (m_refused.edited(key))
        emit changed();
}

void SecurityScreenVM::fail(const std::exception& error, const QString& key)
{
    // The message must come first: a new one clears m_refused, which would wipe a mark set before
    // it.
    setLastError(vornDescription(error));
    if (m_refused.set(key))
        emit changed();
}

QCoro::Task<> SecurityScreenVM::load(VORNClient& client)
{
    QPointer<SecurityScreenVM> self = this;
    try {
        auto request = client.getGlobalSettings();
        const GlobalSettingsDTO settings = co_await request;
        if (!self)
            co_return;
        const std::optional<GlobalSettingsDTO::AuthSettings>& auth = settings.auth;
        // A reply without the `auth` section reads as no key, both switches off and no sub-keys.
        const bool keySet = auth && auth->apiKeySet;
        const bool skip = auth && auth->skipApiKeyVerification.value_or(false);
        const bool keyless = auth && auth->allowUnauthenticatedInference.value_or(false);
        const QList<SubKeyDTO> subKeys = auth ? auth->subKeys.value_or(QList<SubKeyDTO>{}) : QList<SubKeyDTO>{};
        // Compared before the members are overwritten. A standing error counts as a difference,
        // because clearing it below changes what is shown.
        const bool differs = keySet != m_apiKeySet || skip != m_skipApiKeyVerification
            || keyless != m_allowUnauthenticatedInference || subKeys != m_subKeys || m_lastError;
        m_apiKeySet = keySet;
        m_skipApiKeyVerification = skip;
        m_allowUnauthenticatedInference = keyless;
        m_subKeys = subKeys;
        m_lastError.reset();
        m_refused.clear();
        if (differs)
            emit changed();
    } catch (const std::exception& error) {
        if (self)
            fail(error);
    }
}

QCoro::Task<bool> SecurityScreenVM::setupApiKey(QString key, QString confirm, VORNClient& client)
{
    auto adopting = adoptKey(client.setupApiKey(key, confirm), key, client);
    const bool adopted = co_await adopting;
    co_return adopted;
}

QCoro::Task<bool> SecurityScreenVM::applyApiKey(QString key, VORNClient& client)
{
    // The first key goes through the setup request, with the key serving as its own confirmation;
    // a later one is a patch that sets no other field.
    if (!m_apiKeySet) {
        auto setup = setupApiKey(key, key, client);
        const bool done = co_await setup;
        co_return done;
    }
    GlobalSettingsPatch patch;
    patch.apiKey = key;
    auto adopting = adoptKey(client.updateGlobalSettings(patch), key, client);
    const bool adopted = co_await adopting;
    co_return adopted;
}

template<class Reply>
QCoro::Task<bool> SecurityScreenVM::adoptKey(QCoro::Task<Reply> request, QString key, VORNClient& client)
{
    QPointer<SecurityScreenVM> self = this;
    try {
        co_await request;
    } catch (const std::exception& error) {
        if (self)
            fail(error, apiKeyField());
        co_return false;
    }
    // The reload already goes out with the new key.
    client.setApiKey(key);
    // The client received the key before this check, so it carries the accepted key even if the
    // screen is gone. A failing reload does not change the result: load() catches the failure and
    // reports it as the last error.
    if (self) {
        auto reload = load(client);
        co_await reload;
    }
    co_return true;
}

QCoro::Task<> SecurityScreenVM::saveSkipApiKeyVerification(VORNClient& client)
{
    QPointer<SecurityScreenVM> self = this;
    // The switch already stands in its new position when this is called. If true was sent and
    // fails, it returns to false; had the user flipped it to false meanwhile, it differs from
    // `sent` and is left alone.
    const bool sent = m_skipApiKeyVerification;
    try {
        GlobalSettingsPatch patch;
        patch.skipApiKeyVerification = sent;
        auto request = client.updateGlobalSettings(patch);
        co_await request;
        if (self)
            setLastError(std::nullopt);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        // A later flip that is still on its way keeps its own position.
        if (m_skipApiKeyVerification == sent)
            setSkipApiKeyVerification(!sent);
        fail(error);
    }
}

QCoro::Task<> SecurityScreenVM::setAllowUnauthenticatedInference(bool value, VORNClient& client)
{
    QPointer<SecurityScreenVM> self = this;
    const bool previous = m_allowUnauthenticatedInference;
    // Shown at once, before the server answers; a failure puts `previous` back.
    setAllowUnauthenticated(value);
    try {
        GlobalSettingsPatch patch;
        patch.allowUnauthenticatedInference = value;
        auto request = client.updateGlobalSettings(patch);
        co_await request;
        if (self)
            setLastError(std::nullopt);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        setAllowUnauthenticated(previous);
        fail(error);
    }
}

QCoro::Task<> SecurityScreenVM::deleteSubKey(QString key, VORNClient& client)
{
    QPointer<SecurityScreenVM> self = this;
    try {
        auto request = client.deleteSubKey(key);
        co_await request;
    } catch (const std::exception& error) {
        if (self)
            fail(error);
        co_return;
    }
    if (!self)
        co_return;
    // The row is not removed locally: the list changes when the reload brings the server's
    // version.
    auto reload = load(client);
    co_await reload;
}
