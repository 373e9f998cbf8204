/*
 * Merges overlapping reads of one item into a single request, tracked in a shared table keyed by
 * service and account. The first caller starts the read, later ones wait on the same object's
 * signal, and the object leaves the table and deletes itself once the answer is in.
 */
#include "Config/PendingSecretRead.h"

#include "Shared/Log.h"

#include <QCoroSignal>
#include <QHash>
#include <QPointer>

namespace {

using Key = QPair<QString, QString>;

QHash<Key, QPointer<PendingSecretRead>>& onTheirWay()
{
    static QHash<Key, QPointer<PendingSecretRead>> reads;
    return reads;
}

Key keyOf(const Keychain::Item& item) { return {item.service, item.account}; }

}

PendingSecretRead::PendingSecretRead(Keychain::Item item)
    : m_item(std::move(item))
{
}

QCoro::Task<Keychain::Reading> PendingSecretRead::join(const Keychain::Item& item, Start start,
                                                       std::chrono::milliseconds deadline)
{
    QPointer<PendingSecretRead>& pending = onTheirWay()[keyOf(item)];
    const bool starts = !pending;
    if (starts)
        pending = new PendingSecretRead(item);
    PendingSecretRead* read = pending;
    // Listening begins before the read does: an answer that came without suspending would
    // otherwise be emitted with nobody waiting.
    auto answer = qCoro(read, &PendingSecretRead::answered, deadline);
    if (starts)
        read->run(std::move(start));
    const std::optional<Keychain::Reading> reading = co_await std::move(answer);
    if (!reading) {
        qCWarning(lcConfig).noquote() << "Vorn: secret store did not answer in time for" << item.service;
        co_return Keychain::Reading{std::nullopt, false};
    }
    co_return *reading;
}

void PendingSecretRead::forget(const Keychain::Item& item) { onTheirWay().remove(keyOf(item)); }

QCoro::Task<> PendingSecretRead::run(Start start)
{
    auto reading = start();
    const Keychain::Reading found = co_await std::move(reading);
    // After a forget, the same key may already hold a newer read, which must keep its entry.
    const auto still = onTheirWay().constFind(keyOf(m_item));
    if (still != onTheirWay().constEnd() && still.value() == this)
        onTheirWay().erase(still);
    emit answered(found);
    deleteLater();
}
