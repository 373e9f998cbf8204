/*
 * Decides when the user sees the server-failure and port-conflict alerts, composes their text and
 * acts on the answer. Each kind remembers what it showed last, and the same failure or conflict
 * stays silent until that memory is cleared or replaced. The alerts are coroutines: they run up to
 * the wait, return to the caller and resume once the user has answered. The controller may be gone
 * by then, so a QPointer is tested before any member is used again.
 */
#include "Menubar/MenubarController.h"

#include "Shared/Localized.h"
#include "Shared/Log.h"
#include "Shared/TestHarness.h"
#include "Shared/Utf8Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// A window that starts inside a character: its leading continuation bytes
// (10xxxxxx) belong to a character cut off by the window, not to the text.
QByteArray withoutCutCharacter(QByteArray bytes)
{
    // A UTF-8 character has at most four bytes, so a cut leaves at most three continuation bytes.
    // The euro sign is E2 82 AC: cut after E2, it leaves 82 AC, and both are dropped. The limit
    // also keeps a file in another encoding from losing more than three bytes.
    qsizetype start = 0;
    while (start < bytes.size() && start < 3 && (quint8(bytes[start]) & 0xC0) == 0x80)
        ++start;
    return bytes.mid(start);
}

// What the port-conflict alert says about the port's holder.
QString portConflictText(const PortConflict& conflict, const QString& owner, const QString& portText)
{
    // Tested first, so this text wins even when the holder is also a Vorn server. Arguments are
    // filled in by number, which is why %2 may stand before %1.
    if (conflict.heldByOtherUser)
        return localized("menubar.alert.port_in_use.other_user",
                         "Another user of this computer holds port %2 (%1). Vorn does not send it your API key. "
                         "Choose a different port in Settings, or ask that user to stop the process.")
            .arg(owner, portText);
    if (conflict.isVORN)
        return localized("menubar.alert.port_in_use.vorn",
                         "Another Vorn server is already running on this port (%1). Stop it before starting a new "
                         "instance, or change the port in Settings.")
            .arg(owner);
    return localized("menubar.alert.port_in_use.other",
                     "Another process (%1) is listening on port %2. Choose a different port in Settings or "
                     "terminate that process.")
        .arg(owner, portText);
}

} // namespace

std::optional<QString> MenubarController::recentLogTail(const QString& path, quint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // Compared before subtracting, so a short file is read from 0. With a limit of 8192, a file of
    // 10000 bytes is read from 1808.
    const qint64 start = size > qint64(maxBytes) ? size - qint64(maxBytes) : 0;
    if (!file.seek(start))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read from the start of the file cuts no character, so nothing is trimmed there.
    if (start > 0)
        bytes = withoutCutCharacter(std::move(bytes));
    return Utf8Text::decode(bytes);
}

std::optional<QString> MenubarController::accessFailureHint(const QString& message,
                                                            const std::optional<QString>& logTail)
{
    // Lower-cased to match the signs below, so "PermissionError" is found too. The line break
    // keeps a sign from forming across the end of the message and the start of the log.
    const QString text = (logTail ? message + QLatin1Char('\n') + *logTail : message).toLower();
    for (const char* sign : {"permissionerror", "operation not permitted", "permission denied"})
        if (text.contains(QLatin1String(sign)))
            return localized("menubar.alert.server_failed.access_hint",
                             "Check that the configured model directory is mounted and readable. If it is on a "
                             "removable drive or a network share, make sure it is attached and that your user may "
                             "read it (its permissions and the mount's options).");
    return std::nullopt;
}

void MenubarController::reportStartFailure(const QString& message)
{
    qCWarning(lcMenubar).noquote() << "Vorn: start failed \u2014" << message;
    // Heard again once the user answered, never twice at once.
    const bool shownNow = m_alerts && m_alerts->serverFailureShown() && m_lastPresentedFailureMessage == message;
    // With the memory cleared, the call below shows the alert again. While the same message is
    // still on screen the memory stays, and presentServerFailureAlert() drops the repeat.
    if (!shownNow)
        m_lastPresentedFailureMessage.reset();
    const QString logPath = m_server ? m_server->logURL() : AppConfig::appSupportURL() + QStringLiteral("/logs/server.log");
    auto presenting = presentServerFailureAlert(message, logPath);
    Q_UNUSED(presenting);
}

// Takes its strings by value, because the coroutine still uses them after the caller has returned.
QCoro::Task<> MenubarController::presentServerFailureAlert(QString message, QString logPath)
{
    if (TestHarness::isActive() || !m_alerts)
        co_return;
    if (m_lastPresentedFailureMessage == message)
        co_return;
    // Recorded before the wait, so the same failure arriving while the alert is open does not open
    // a second one.
    m_lastPresentedFailureMessage = message;

    QStringList paragraphs{
        localized("menubar.alert.server_failed.body", "The server process exited before it became healthy."),
        message};
    if (const auto hint = accessFailureHint(message, recentLogTail(logPath, 8192)))
        paragraphs << *hint;
    paragraphs << localized("menubar.alert.server_failed.log_path", "Log: %1").arg(logPath);

    const QPointer<MenubarController> self(this);
    auto presenting = m_alerts->presentServerFailure(
        localized("menubar.alert.server_failed.title", "Vorn Server Failed to Start"),
        paragraphs.join(QStringLiteral("\n\n")));
    // Until `self` has been checked after this wait, only locals may be used.
    const MenubarAlertPresenting::FailureChoice choice = co_await presenting;
    if (!self)
        co_return;
    switch (choice) {
    case MenubarAlertPresenting::FailureChoice::openLog:
        if (m_desktop)
            m_desktop->showFile(logPath, QFileInfo(logPath).absolutePath());
        break;
    case MenubarAlertPresenting::FailureChoice::openSettings:
        if (m_callbacks.openAppView)
            m_callbacks.openAppView();
        break;
    case MenubarAlertPresenting::FailureChoice::dismiss:
        break;
    }
}

void MenubarController::serverPortConflict(const PortConflict& conflict)
{
    // Identifies the conflict by holder: PID 4321 running Vorn gives "4321:true", an unknown
    // process "unknown:false". The next different key replaces this one.
    const QString key = (conflict.pid ? QString::number(*conflict.pid) : QStringLiteral("unknown")) + QLatin1Char(':')
                        + (conflict.isVORN ? QStringLiteral("true") : QStringLiteral("false"));
    if (m_lastPresentedPortConflictKey == key)
        return;
    m_lastPresentedPortConflictKey = key;
    auto presenting = presentPortConflictAlert(conflict);
    Q_UNUSED(presenting);
}

QCoro::Task<> MenubarController::presentPortConflictAlert(PortConflict conflict)
{
    if (!m_alerts)
        co_return;
    const QString portText = QString::number(port());
    const QString owner = conflict.pid ? localized("menubar.alert.pid_known", "PID %1").arg(*conflict.pid)
                                       : localized("menubar.alert.pid_unknown", "unknown PID");
    const QString body = portConflictText(conflict, owner, portText);
    const QPointer<MenubarController> self(this);
    // While this is set, startServer() keeps the remembered key, so pressing Start again does not
    // stack a second alert for the same holder.
    m_portConflictAlertOpen = true;
    auto presenting = m_alerts->presentPortConflict(
        localized("menubar.alert.port_in_use.title", "Port %1 is in use.").arg(portText), body);
    co_await presenting;
    if (self)
        m_portConflictAlertOpen = false;
}
