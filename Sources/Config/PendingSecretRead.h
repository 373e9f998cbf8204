#pragma once

#include "Config/Keychain.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>

// The one read of a secret-store item on its way. Whoever needs the item while
// it is waits for its answer instead of asking the store again, so a prompt
// the store shows for the read (an unlock, the wallet's open) shows once,
// however many parts of the application want the item at that moment.
class PendingSecretRead : public QObject {
    Q_OBJECT
public:
    using Start = std::function<QCoro::Task<Keychain::Reading>()>;

    // The answer of the read of `item` on its way (started with `start` when
    // none is), waited for at most `deadline`; a read still on its way then
    // goes on for those who come later.
    static QCoro::Task<Keychain::Reading> join(const Keychain::Item& item, Start start,
                                               std::chrono::milliseconds deadline);
    // The item is being changed: whoever reads it from now on asks the store anew.
    static void forget(const Keychain::Item& item);

signals:
    void answered(const Keychain::Reading& reading);

private:
    explicit PendingSecretRead(Keychain::Item item);
    QCoro::Task<> run(Start start);

    Keychain::Item m_item;
};
