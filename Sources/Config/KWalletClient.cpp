/*
 * Carries out one read, write or removal of a wallet entry over D-Bus as a chain of coroutines. A
 * public starter launches its coroutine, which opens the wallet, uses the handle for its entry
 * requests and ends in finish, where the result is emitted and the object's deletion scheduled.
 * Every bus request passes through call, which suspends instead of blocking the event loop.
 * Because the object deletes itself, it must be created with new and started once.
 */
#include "Config/KWalletClient.h"

#include "Shared/Log.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>

namespace {

const QString service = QStringLiteral("org.kde.kwalletd5");
const QString path = QStringLiteral("/modules/kwalletd5");
const QString interface = QStringLiteral("org.kde.KWallet");

// kwalletd's entry types: only passwords are text of ours.
constexpr int passwordEntry = 1;

// Requiring an argument as well as a normal reply is what lets the callers use constFirst()
// without checking for an empty list.
bool succeeded(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty(); }

}

// The order decides: a desktop named exactly "KDE" settles it by version alone, and names of other
// desktops rule Plasma out. Only then does the fallback apply, so with no desktop named, version 5
// and a non-empty KDE_FULL_SESSION give true.
bool KWalletClient::isPlasmaSession(const QProcessEnvironment& environment)
{
    const bool version5 = environment.value(QStringLiteral("KDE_SESSION_VERSION")) == QLatin1String("5");
    const QString desktop = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    if (desktop == QLatin1String("KDE"))
        return version5;
    if (desktop == QLatin1String("GNOME") || desktop == QLatin1String("Unity") || desktop == QLatin1String("XFCE"))
        return false;
    const QString session = environment.value(QStringLiteral("DESKTOP_SESSION"));
    if (session == QLatin1String("gnome") || session == QLatin1String("kde4") || session == QLatin1String("xfce"))
        return false;
    if (!environment.value(QStringLiteral("GNOME_DESKTOP_SESSION_ID")).isEmpty())
        return false;
    return version5 && !environment.value(QStringLiteral("KDE_FULL_SESSION")).isEmpty();
}

QCoro::Task<std::optional<QString>> KWalletClient::desktopWallet()
{
    if (!isPlasmaSession(QProcessEnvironment::systemEnvironment()))
        co_return std::nullopt;
    auto asking = call(QStringLiteral("networkWallet"), {});
    const QDBusMessage reply = co_await std::move(asking);
    // A failed call and an empty name are treated alike: both mean there is no wallet to use.
    const QString wallet = succeeded(reply) ? reply.arguments().constFirst().toString() : QString();
    if (wallet.isEmpty())
        co_return std::nullopt;
    co_return wallet;
}

KWalletClient::KWalletClient(QString wallet, QString folder, QString key)
    : m_wallet(std::move(wallet)), m_folder(std::move(folder)), m_key(std::move(key))
{
}

// The returned task is dropped, yet the coroutine runs on and uses this object until finish. QCoro
// tasks start at once, so a call that fails immediately can emit finished() before the starter
// returns; connect to the signal first.
void KWalletClient::read() { readEntry(); }
void KWalletClient::write(QString value) { writeEntry(std::move(value)); }
void KWalletClient::remove() { removeEntry(); }

QCoro::Task<> KWalletClient::readEntry()
{
    auto opening = open();
    const std::optional<int> handle = co_await std::move(opening);
    if (!handle)
        co_return finish(false);
    auto typing = call(QStringLiteral("entryType"), entryArguments(*handle));
    const QDBusMessage type = co_await std::move(typing);
    // An entry that is missing or of another type ends as not found. An empty password, by
    // contrast, is a success with an empty value.
    if (!succeeded(type) || type.arguments().constFirst().toInt() != passwordEntry)
        co_return finish(false);
    auto reading = call(QStringLiteral("readPassword"), entryArguments(*handle));
    const QDBusMessage password = co_await std::move(reading);
    if (!succeeded(password))
        co_return finish(false);
    finish(true, password.arguments().constFirst().toString());
}

QCoro::Task<> KWalletClient::writeEntry(QString value)
{
    auto opening = open();
    const std::optional<int> handle = co_await std::move(opening);
    if (!handle)
        co_return finish(false);
    QVariantList arguments = entryArguments(*handle);
    // Index 3 puts the value between the key and the application id: handle, folder, key, value,
    // id.
    arguments.insert(3, value);
    auto writing = call(QStringLiteral("writePassword"), arguments);
    const QDBusMessage written = co_await std::move(writing);
    // The wallet reports refusal as a non-zero number in an otherwise normal reply, so both the
    // reply and its number are checked.
    const bool stored = succeeded(written) && written.arguments().constFirst().toInt() == 0;
    if (!stored)
        qCWarning(lcConfig).noquote() << "Vorn: the KDE wallet did not store" << m_folder << ":" << written.errorMessage();
    finish(stored);
}

QCoro::Task<> KWalletClient::removeEntry()
{
    auto opening = open();
    const std::optional<int> handle = co_await std::move(opening);
    if (!handle)
        co_return finish(false);
    auto removing = call(QStringLiteral("removeEntry"), entryArguments(*handle));
    const QDBusMessage removed = co_await std::move(removing);
    if (succeeded(removed) && removed.arguments().constFirst().toInt() == 0)
        co_return finish(true);
    // A missing entry (or folder) is refused too: gone is what counts.
    auto checking = hasEntry(*handle);
    const bool stillThere = co_await std::move(checking);
    finish(!stillThere);
}

// The wallet's handle for this application; opening may show the wallet's
// unlock (or first-use) prompt, which names the application.
QCoro::Task<std::optional<int>> KWalletClient::open()
{
    // QtDBus takes each argument's wire type from its C++ type, so the qlonglong sends a 64-bit
    // integer where a plain 0 would go out as a 32-bit one.
    auto opening = call(QStringLiteral("open"), {m_wallet, qlonglong(0), applicationId});
    const QDBusMessage reply = co_await std::move(opening);
    // A negative handle is a refusal although the call itself succeeded; 0 counts as a valid
    // handle.
    if (!succeeded(reply) || reply.arguments().constFirst().toInt() < 0) {
        const QString why = reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QStringLiteral("refused");
        qCWarning(lcConfig).noquote() << "Vorn: the KDE wallet did not open for" << m_folder << ":" << why;
        co_return std::nullopt;
    }
    co_return reply.arguments().constFirst().toInt();
}

QCoro::Task<bool> KWalletClient::hasEntry(int handle)
{
    auto asking = call(QStringLiteral("hasEntry"), entryArguments(handle));
    const QDBusMessage reply = co_await std::move(asking);
    // With no usable answer the entry is presumed to exist, so removeEntry does not report a
    // removal it could not confirm.
    co_return !succeeded(reply) || reply.arguments().constFirst().toBool();
}

// Must be the last step of a request. deleteLater() rather than delete, because the calling
// coroutine, a member of this object, is still running and directly connected slots have only just
// returned.
void KWalletClient::finish(bool succeeded, const QString& value)
{
    emit finished(succeeded, value);
    deleteLater();
}

// `method` may refer to a caller's temporary, so it is used only before the first suspension. The
// watcher lives in the coroutine frame across the wait.
QCoro::Task<QDBusMessage> KWalletClient::call(const QString& method, QVariantList arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(message));
    // A call that failed at once, for instance without a session bus, is already finished and
    // needs no wait; its reply is an error message, which succeeded() turns down.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

// The handle, folder, entry key and application id every entry request takes.
QVariantList KWalletClient::entryArguments(int handle) const { return {handle, m_folder, m_key, applicationId}; }
