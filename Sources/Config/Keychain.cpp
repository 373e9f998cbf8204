#include "Config/Keychain.h"

#include "Shared/Log.h"
#include "Shared/Utf8Text.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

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

// Starts the job and resumes once it has finished; returns its error code.
QCoro::Task<QKeychain::Error> run(QKeychain::Job* job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        qCWarning(lcConfig).noquote() << "Vorn: secret store failed for" << job->service() << ":" << job->errorString();
    co_return job->error();
}

}

QCoro::Task<std::optional<QString>> Keychain::read(Item item)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(item);
    auto running = run(job.get());
    const QKeychain::Error error = co_await std::move(running);
    if (error != QKeychain::NoError)
        co_return std::nullopt;
    co_return Utf8Text::decode(job->binaryData());
}

QCoro::Task<bool> Keychain::write(QString value, Item item)
{
    // A lone surrogate has no UTF-8 form; storing a replacement would change the secret.
    if (value.isEmpty() || !value.isValidUtf16())
        co_return false;
    auto job = makeJob<QKeychain::WritePasswordJob>(item);
    job->setTextData(value);
    auto running = run(job.get());
    const QKeychain::Error error = co_await std::move(running);
    co_return error == QKeychain::NoError;
}

QCoro::Task<bool> Keychain::deleteItem(Item item)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(item);
    auto running = run(job.get());
    const QKeychain::Error error = co_await std::move(running);
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}
