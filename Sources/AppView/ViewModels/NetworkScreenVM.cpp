/*
 * Keeps the edited network texts in `working` beside the server's in `known`, and runs the load,
 * save and reset requests with their flags and error. Loading fills both copies, saving sends the
 * difference and then moves `known`, and a reset changes only the proxies in `working`. After a
 * reset a notice stays open until confirmReset or undoReset closes it, and no other reset starts
 * meanwhile. Each request checks a QPointer to this object after its await, before it touches a
 * member.
 */
#include "AppView/ViewModels/NetworkScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"

#include <QPointer>

namespace {

using Field = NetworkScreenVM::Field;
constexpr Field allFields[] = {Field::httpProxy, Field::httpsProxy, Field::noProxy, Field::caBundle};
constexpr Field proxyFields[] = {Field::httpProxy, Field::httpsProxy, Field::noProxy};

// Gives a reference to the patch's optional so that save can fill it; a field save does not assign
// stays unset in the patch.
std::optional<QString>& patchField(GlobalSettingsPatch& patch, Field field)
{
    switch (field) {
    case Field::httpProxy:
        return patch.networkHttpProxy;
    case Field::httpsProxy:
        return patch.networkHttpsProxy;
    case Field::noProxy:
        return patch.networkNoProxy;
    case Field::caBundle:
        break;
    }
    return patch.networkCaBundle;
}

}

QString& NetworkScreenVM::Values::at(Field field)
{
    return const_cast<QString&>(std::as_const(*this).at(field));
}

const QString& NetworkScreenVM::Values::at(Field field) const
{
    switch (field) {
    case Field::httpProxy:
        return httpProxy;
    case Field::httpsProxy:
        return httpsProxy;
    case Field::noProxy:
        return noProxy;
    case Field::caBundle:
        break;
    }
    return caBundle;
}

NetworkScreenVM::Values NetworkScreenVM::valuesOf(const GlobalSettingsDTO::NetworkDTO& network)
{
    return {network.httpProxy, network.httpsProxy, network.noProxy, network.caBundle};
}

NetworkScreenVM::NetworkScreenVM(QObject* parent)
    : QObject(parent)
{
}

QString NetworkScreenVM::text(Field field) const
{
    return working.at(field);
}

void NetworkScreenVM::setText(Field field, const QString& text)
{
    if (working.at(field) == text)
        return;
    working.at(field) = text;
    emit changed();
}

QString NetworkScreenVM::loaded(Field field) const
{
    return known.at(field);
}

bool NetworkScreenVM::hasPendingChanges() const
{
    for (Field field : allFields) {
        // Trims as save does, so the two agree on what changed: blanks typed around an otherwise
        // unchanged proxy are not pending.
        if (SettingsNumberText::trimmedBlanks(working.at(field)) != known.at(field))
            return true;
    }
    return false;
}

// Takes one of the flag members by reference and signals only when its value really changes.
void NetworkScreenVM::setFlag(bool& flag, bool on)
{
    if (flag == on)
        return;
    flag = on;
    emit changed();
}

void NetworkScreenVM::setLastError(const std::optional<QString>& text)
{
    if (text == m_lastError)
        return;
    m_lastError = text;
    emit changed();
}

QCoro::Task<> NetworkScreenVM::load(VORNClient& client)
{
    QPointer<NetworkScreenVM> self = this;
    setFlag(m_isLoading, true);
    try {
        auto request = client.getGlobalSettings();
        const GlobalSettingsDTO settings = co_await request;
        if (!self)
            co_return;
        if (settings.network) {
            // Both copies are replaced together, so edits not yet saved are lost and nothing is
            // pending afterwards.
            working = known = valuesOf(*settings.network);
            emit changed();
        }
        setLastError(std::nullopt);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        setLastError(vornDescription(error));
    }
    // Reached after success and failure alike; the early returns skip it only when the object is
    // gone.
    setFlag(m_isLoading, false);
}

QCoro::Task<> NetworkScreenVM::save(VORNClient& client)
{
    GlobalSettingsPatch patch;
    Values sent = known;
    bool anything = false;
    for (Field field : allFields) {
        const QString trimmed = SettingsNumberText::trimmedBlanks(working.at(field));
        sent.at(field) = trimmed;
        if (trimmed != known.at(field)) {
            patchField(patch, field) = trimmed;
            anything = true;
        }
    }
    if (!anything)
        co_return;
    QPointer<NetworkScreenVM> self = this;
    setFlag(m_isSaving, true);
    try {
        auto request = client.updateGlobalSettings(patch);
        co_await request;
        if (!self)
            co_return;
        // Takes the texts as sent, not `working` as it is now. If "b" was sent and the user has
        // typed "bc" since, `known` becomes "b" and the field is still pending.
        known = sent;
        emit changed();
        setLastError(std::nullopt);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        setLastError(vornDescription(error));
    }
    setFlag(m_isSaving, false);
}

QCoro::Task<> NetworkScreenVM::resetDefaults(VORNClient& client)
{
    // A second reset while the notice is open would take the filled-in defaults as its snapshot,
    // and undo could no longer bring back the user's texts.
    if (m_isLoading || m_isResetting || m_showResetNotice)
        co_return;
    QPointer<NetworkScreenVM> self = this;
    setFlag(m_isResetting, true);
    const Values before = working;
    const std::optional<QString> errorBefore = m_lastError;
    try {
        auto request = client.getGlobalSettingsDefaults();
        const GlobalSettingsDTO defaults = co_await request;
        if (!self)
            co_return;
        // Set only once the defaults have arrived, so a failed request offers no undo. It holds
        // copies and a guarded pointer because restoreBeforeReset hands it out, and a copy of it
        // may outlive this object.
        m_restoreBeforeReset = [self, before, errorBefore] {
            if (!self)
                return;
            for (Field field : proxyFields)
                self->working.at(field) = before.at(field);
            // Assigned directly and not through setLastError, so the texts and the error come back
            // under one signal.
            self->m_lastError = errorBefore;
            emit self->changed();
        };
        if (defaults.network) {
            const Values fallback = valuesOf(*defaults.network);
            for (Field field : proxyFields)
                working.at(field) = fallback.at(field);
        }
        // The error, the notice and the proxies all change before the single `changed` below, so a
        // listener never sees the notice without its new texts.
        m_lastError.reset();
        m_showResetNotice = true;
        emit changed();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        setLastError(vornDescription(error));
    }
    setFlag(m_isResetting, false);
}

void NetworkScreenVM::confirmReset()
{
    // Dropped before the notice's signal, so a listener that hears the notice close finds no undo
    // left.
    m_restoreBeforeReset = nullptr;
    setFlag(m_showResetNotice, false);
}

void NetworkScreenVM::undoReset()
{
    // Empty when no reset is waiting, and calling an empty std::function throws
    // std::bad_function_call.
    if (m_restoreBeforeReset)
        m_restoreBeforeReset();
    // Also drops the snapshot, so a reset can be undone only once.
    confirmReset();
}
