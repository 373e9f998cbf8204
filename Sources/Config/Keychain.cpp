#include "Config/Keychain.h"

#include "Config/KWalletClient.h"
#include "Config/PendingSecretRead.h"

#include "Shared/Log.h"
#include "Shared/Utf8Text.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>
#include <tuple>

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template<typename Job>
std::unique_ptr<Job, JobDeleter> makeJob(const Keychain::Item& item)
{
    std::unique_ptr<Job, JobDeleter> job(new Job(item.service));
    job->setAutoDelete(false);
    // Never store a secret in a plain file when no secret service answers.
    job->setInsecureFallback(false);
    job->setKey(item.account);
    return job;
}

void logFailure(const QKeychain::Job* job)
{
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        qCWarning(lcConfig).noquote() << "Vorn: secret store failed for" << job->service() << ":" << job->errorString();
}

// Starts the job and resumes once it has finished, or with nullopt once
// `deadline` has passed (never for noDeadline). A job still running then is
// let go to finish and delete itself: the secret service's answer calls back
// into it, and its error then goes to `lateError` when one is given.
template<typename Job>
QCoro::Task<std::optional<QKeychain::Error>> run(std::unique_ptr<Job, JobDeleter>& job, std::chrono::milliseconds deadline,
                                                 std::function<void(QKeychain::Error)> lateError = {})
{
    auto finished = qCoro(static_cast<QKeychain::Job*>(job.get()), &QKeychain::Job::finished, deadline);
    job->start();
    if (!(co_await std::move(finished))) {
        qCWarning(lcConfig).noquote() << "Vorn: secret store did not answer in time for" << job->service();
        Job* late = job.release();
        QObject::connect(late, &QKeychain::Job::finished, late, [late, lateError] {
            logFailure(late);
            if (lateError)
                lateError(late->error());
        });
        late->setAutoDelete(true);
        co_return std::nullopt;
    }
    logFailure(job.get());
    co_return job->error();
}

template<typename Job>
QCoro::Task<QKeychain::Error> run(std::unique_ptr<Job, JobDeleter>& job)
{
    auto running = run(job, Keychain::noDeadline);
    const std::optional<QKeychain::Error> error = co_await std::move(running);
    co_return error.value_or(QKeychain::OtherError);
}

using WalletAnswer = std::optional<std::tuple<bool, QString>>;

// Starts one request to the desktop's KDE wallet and resumes with its answer
// (succeeded, value), or with nullopt once `deadline` has passed; the request
// then still finishes on its own, and tells `lateSuccess` (when given) whether
// it succeeded.
template<typename Start>
QCoro::Task<WalletAnswer> askWallet(const QString& wallet, const Keychain::Item& item, Start start,
                                    std::chrono::milliseconds deadline = Keychain::noDeadline,
                                    std::function<void(bool)> lateSuccess = {})
{
    auto* client = new KWalletClient(wallet, item.service, item.account);
    auto answered = qCoro(client, &KWalletClient::finished, deadline);
    start(*client);
    WalletAnswer answer = co_await std::move(answered);
    if (!answer) {
        qCWarning(lcConfig).noquote() << "Vorn: the KDE wallet did not answer in time for" << item.service;
        // The client deletes itself once the wallet has answered.
        if (lateSuccess)
            QObject::connect(client, &KWalletClient::finished, client,
                             [lateSuccess](bool succeeded, const QString&) { lateSuccess(succeeded); });
    }
    co_return answer;
}

bool walletSucceeded(const WalletAnswer& answer) { return answer && std::get<0>(*answer); }

}

// Where the desktop's store is KWallet, the application asks the wallet itself,
// so that its prompts name the application; everywhere else the keychain library
// picks the store.
QCoro::Task<std::optional<QString>> Keychain::read(Item item)
{
    auto reading = read(std::move(item), noDeadline);
    const Reading found = co_await std::move(reading);
    co_return found.value;
}

QCoro::Task<Keychain::Reading> Keychain::read(Item item, std::chrono::milliseconds deadline)
{
    auto joining = PendingSecretRead::join(item, [item] { return readFromStore(item); }, deadline);
    co_return co_await std::move(joining);
}

// One request to the store, answered whenever the store answers (a prompt may be open for long).
QCoro::Task<Keychain::Reading> Keychain::readFromStore(Item item)
{
    auto finding = KWalletClient::desktopWallet();
    if (const std::optional<QString> wallet = co_await std::move(finding)) {
        auto asking = askWallet(*wallet, item, [](KWalletClient& client) { client.read(); });
        const WalletAnswer answer = co_await std::move(asking);
        if (!walletSucceeded(answer))
            co_return Reading{};
        co_return Reading{std::get<1>(*answer)};
    }
    auto job = makeJob<QKeychain::ReadPasswordJob>(item);
    auto running = run(job);
    const QKeychain::Error error = co_await std::move(running);
    if (error != QKeychain::NoError)
        co_return Reading{};
    co_return Reading{Utf8Text::decode(job->binaryData())};
}

QCoro::Task<Keychain::WriteResult> Keychain::write(QString value, Item item, std::chrono::milliseconds deadline,
                                                   std::function<void(WriteResult)> lateOutcome)
{
    // A lone surrogate has no UTF-8 form; storing a replacement would change the secret.
    if (value.isEmpty() || !value.isValidUtf16())
        co_return WriteResult::refused;
    PendingSecretRead::forget(item);
    auto finding = KWalletClient::desktopWallet();
    if (const std::optional<QString> wallet = co_await std::move(finding)) {
        std::function<void(bool)> lateSuccess;
        if (lateOutcome)
            lateSuccess = [lateOutcome](bool stored) { lateOutcome(stored ? WriteResult::stored : WriteResult::refused); };
        auto asking = askWallet(
            *wallet, item, [&value](KWalletClient& client) { client.write(value); }, deadline, std::move(lateSuccess));
        const WalletAnswer answer = co_await std::move(asking);
        if (!answer)
            co_return WriteResult::timedOut;
        co_return walletSucceeded(answer) ? WriteResult::stored : WriteResult::refused;
    }
    auto job = makeJob<QKeychain::WritePasswordJob>(item);
    job->setTextData(value);
    std::function<void(QKeychain::Error)> lateError;
    if (lateOutcome)
        lateError = [lateOutcome](QKeychain::Error error) {
            lateOutcome(error == QKeychain::NoError ? WriteResult::stored : WriteResult::refused);
        };
    auto running = run(job, deadline, std::move(lateError));
    const std::optional<QKeychain::Error> error = co_await std::move(running);
    if (!error)
        co_return WriteResult::timedOut;
    co_return *error == QKeychain::NoError ? WriteResult::stored : WriteResult::refused;
}

QCoro::Task<bool> Keychain::deleteItem(Item item)
{
    PendingSecretRead::forget(item);
    auto finding = KWalletClient::desktopWallet();
    if (const std::optional<QString> wallet = co_await std::move(finding)) {
        auto asking = askWallet(*wallet, item, [](KWalletClient& client) { client.remove(); });
        const WalletAnswer answer = co_await std::move(asking);
        co_return walletSucceeded(answer);
    }
    auto job = makeJob<QKeychain::DeletePasswordJob>(item);
    auto running = run(job);
    const QKeychain::Error error = co_await std::move(running);
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}
