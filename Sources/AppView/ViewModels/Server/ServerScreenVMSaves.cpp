// The one-field updates: the immediate saves and the server card's Restart.
#include "AppView/ViewModels/Server/ServerScreenVM.h"

#include "AppView/AppServices.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "Config/AppConfig.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"

#include <QPointer>

// Sends one patch and turns every standard exception into the shown error, so callers need no
// message of their own. True means the server accepted the patch and the view model still exists;
// after false a caller should simply stop.
QCoro::Task<bool> ServerScreenVM::commit(GlobalSettingsPatch patch)
{
    // Nothing loaded yet, so nowhere to send it: said, not skipped in silence.
    if (!m_client) {
        setLastError(notConnectedMessage());
        co_return false;
    }
    QPointer<ServerScreenVM> self = this;
    try {
        auto updating = m_client->updateGlobalSettings(std::move(patch));
        co_await updating;
    } catch (const std::exception& error) {
        if (self)
            setLastError(vornDescription(error));
        co_return false;
    }
    if (self)
        setLastError(std::nullopt);
    co_return bool(self);
}

// Drops commit's result, since a failure is already on screen and these saves have no second step.
QCoro::Task<> ServerScreenVM::runCommit(GlobalSettingsPatch patch)
{
    auto committing = commit(std::move(patch));
    co_await committing;
}

// bind() stores the edit before calling this, so m_settings already holds the new value. The patch
// names one field only, so other edits still waiting for Apply are not sent along.
void ServerScreenVM::saveLogLevel()
{
    GlobalSettingsPatch patch;
    patch.logLevel = m_settings.logLevel;
    runCommit(std::move(patch));
}

void ServerScreenVM::saveSseKeepaliveMode()
{
    GlobalSettingsPatch patch;
    patch.sseKeepaliveMode = m_settings.sseKeepaliveMode;
    runCommit(std::move(patch));
}

void ServerScreenVM::saveUsageHistory()
{
    GlobalSettingsPatch patch;
    patch.usageHistory = m_settings.usageHistoryEnabled;
    runCommit(std::move(patch));
}

// The exposure check runs before anything is sent, so a refused address never reaches the server.
void ServerScreenVM::saveHost(AppServices& services)
{
    const QString host = m_settings.host;
    if (refuseExposure(host, services)) {
        // The pop-up shows what the server really listens on.
        assign(m_settings.host, m_appliedBindAddress);
        return;
    }
    runSaveHost(services, host);
}

// Two steps: the server accepts the setting, then the endpoint is applied. If the second fails,
// setEndpoint is skipped and the field still differs from the applied address, so Restart will try
// the host again. The host is passed by value because the field may be edited during the waits.
QCoro::Task<> ServerScreenVM::runSaveHost(AppServices& services, QString host)
{
    QPointer<ServerScreenVM> self = this;
    GlobalSettingsPatch patch;
    patch.host = host;
    auto committing = commit(patch);
    if (!co_await committing || !self)
        co_return;
    try {
        auto restarting = services.applyServerEndpoint(host, std::nullopt);
        co_await restarting;
        if (self)
            setEndpoint(host, std::nullopt);
    } catch (const std::exception& error) {
        if (self)
            setLastError(vornDescription(error));
    }
}

void ServerScreenVM::saveAutoStartOnLaunch(AppServices& services)
{
    runSaveAutoStart(services, m_settings.autoStartOnLaunch);
}

QCoro::Task<> ServerScreenVM::runSaveAutoStart(AppServices& services, bool value)
{
    using Kind = ServerProcess::State::Kind;
    const Kind state = services.serverState().kind;
    // A server in either state gets the change first, and the configuration follows only once it
    // is accepted. In other states the value goes straight to the saved configuration.
    if (state == Kind::running || state == Kind::unresponsive) {
        QPointer<ServerScreenVM> self = this;
        GlobalSettingsPatch patch;
        patch.autoStartOnLaunch = value;
        auto committing = commit(patch);
        if (co_await committing && self) {
            AppConfig next = services.config();
            next.autoStartOnLaunch = value;
            services.setConfig(next);
        }
        co_return;
    }
    AppConfig next = services.config();
    next.autoStartOnLaunch = value;
    try {
        // Saved before it is put in use: if the write throws, the configuration in memory keeps
        // its old value.
        next.save();
        services.setConfig(next);
    } catch (const std::exception& error) {
        setLastError(vornDescription(error));
    }
}

void ServerScreenVM::restart(AppServices& services)
{
    const std::optional<qint64> port = SettingsNumberText::wholeNumber(SettingsNumberText::trimmedBlanks(m_settings.portText));
    // Compared with the port in use, not with Apply's baseline. With 8000 in use, "8000" gives a
    // plain restart, "9000" is sent first, and "70000" or an unreadable text is refused.
    const bool portChanged = port && *port != m_effectivePort;
    const bool hostChanged = m_settings.host != m_appliedBindAddress;
    if (!port || (portChanged && (*port < 1 || *port > 65535))) {
        // The mark follows the message so that it belongs to this error, and it needs its own
        // signal because it bypasses assign().
        setLastError(portInvalidMessage());
        m_refusedField = fieldKey(&Settings::portText);
        emit changed();
        return;
    }
    if (hostChanged && refuseExposure(m_settings.host, services))
        return;
    runRestart(services, portChanged ? port : std::nullopt, hostChanged);
}

// An unset port and a false hostChanged mean a plain restart. Otherwise each change is committed
// in its own patch, port first, and a refusal of either ends the task before the restart.
QCoro::Task<> ServerScreenVM::runRestart(AppServices& services, std::optional<qint64> port, bool hostChanged)
{
    QPointer<ServerScreenVM> self = this;
    try {
        if (!port && !hostChanged) {
            auto restarting = services.restartServer();
            co_await restarting;
            co_return;
        }
        if (port) {
            GlobalSettingsPatch patch;
            patch.port = port;
            auto committing = commit(patch);
            if (!co_await committing || !self)
                co_return;
        }
        std::optional<QString> host;
        if (hostChanged) {
            host = m_settings.host;
            GlobalSettingsPatch patch;
            patch.host = host;
            auto committing = commit(patch);
            if (!co_await committing || !self)
                co_return;
        }
        // One call applies both changes, so the server is not restarted once for each. The shown
        // endpoint moves only after it succeeds.
        auto restarting = services.applyServerEndpoint(host, port);
        co_await restarting;
        if (self)
            setEndpoint(host, port);
    } catch (const std::exception& error) {
        if (self)
            setLastError(vornDescription(error));
    }
}
