/*
 * Polls the server for its models and runs the library's actions and update check as coroutines
 * that publish results through change signals. A list request takes a ticket from m_listOrder, and
 * its reply counts only if that ticket is accepted. A successful action clears the held action
 * error, supersedes the list requests already asked and refreshes; a failed one stores its message
 * in m_errors. The update check fills m_repoByModel and m_updates, on which update, reviewUpdate
 * and startUpdate rely. Coroutines hold a QPointer to this object, which may be destroyed during
 * an await.
 */
#include "AppView/ViewModels/Models/ModelsScreenVM.h"

#include "Net/DTO/HFLocalModelsResponse.h"
#include "Net/DTO/HFUpdateCheckResponse.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/ModelSettingsPatch.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StartHFDownloadResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Assign.h"
#include "Shared/Localized.h"
#include "Theme/ModelOrdering.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

ModelsScreenVM::ModelsScreenVM(QObject* parent)
    : ModelsScreenVM(defaultPollPeriod, parent)
{
}

ModelsScreenVM::ModelsScreenVM(std::chrono::milliseconds pollPeriod, QObject* parent)
    : QObject(parent)
    , m_poller(pollPeriod, [this] { return refresh(); })
{
}

ModelsScreenVM::~ModelsScreenVM() = default;

QList<ModelDTO> ModelsScreenVM::activeModels() const
{
    QList<ModelDTO> active;
    std::copy_if(m_allModels.begin(), m_allModels.end(), std::back_inserter(active),
                 [](const ModelDTO& model) { return model.loaded || model.isLoading; });
    return active;
}

void ModelsScreenVM::setAllModels(QList<ModelDTO> models)
{
    assign(this, m_allModels, std::move(models), &ModelsScreenVM::allModelsChanged);
}

// Copies the message m_errors currently picks into m_lastError. Each change to m_errors in this
// class is followed by this call; without it the screen would keep the old message.
void ModelsScreenVM::showErrors()
{
    assign(this, m_lastError, m_errors.shown(), &ModelsScreenVM::lastErrorChanged);
}

void ModelsScreenVM::setPendingRemoveID(const std::optional<QString>& id)
{
    assign(this, m_pendingRemoveID, id, &ModelsScreenVM::pendingRemoveIDChanged);
}

void ModelsScreenVM::setDeletingID(std::optional<QString> id)
{
    assign(this, m_deletingID, std::move(id), &ModelsScreenVM::deletingIDChanged);
}

void ModelsScreenVM::actionFailed(const std::exception& error)
{
    m_errors.actionFailed(vornDescription(error));
    showErrors();
}

void ModelsScreenVM::dismissError()
{
    m_errors.dismiss();
    showErrors();
}

void ModelsScreenVM::actionSucceeded()
{
    m_errors.actionSucceeded();
    showErrors();
}

void ModelsScreenVM::start(VORNClient* client)
{
    // Set before polling starts, because refresh returns without asking anything while there is no
    // client.
    m_client = client;
    m_poller.start();
}

void ModelsScreenVM::stop()
{
    m_poller.stop();
}

QCoro::Task<> ModelsScreenVM::refresh()
{
    if (!m_client)
        co_return;
    QPointer<ModelsScreenVM> self = this;
    // Taken before the request goes out, so tickets follow the order of asking, not the order in
    // which replies arrive.
    const quint64 ticket = m_listOrder.ask();
    try {
        auto request = m_client->listModels();
        ListModelsResponse reply = co_await request;
        // `self` is tested first because m_listOrder is itself a member. A refused reply is
        // dropped whole: it changes neither the models nor the held error.
        if (!self || !m_listOrder.accept(ticket))
            co_return;
        if (!m_hasListed) {
            // If the first reply has no models, m_allModels stays equal to its empty start and
            // setAllModels signals nothing, so the signal is sent by hand. With models,
            // setAllModels signals the change, and the flag is already true by then.
            m_hasListed = true;
            if (reply.models.isEmpty())
                emit allModelsChanged();  // still no models, but now known to be none
        }
        setAllModels(sortModelsByName(reply.models));
        m_errors.pollSucceeded();
        showErrors();
    } catch (const std::exception& error) {
        // A failure that belongs to an outdated request is ignored, so it cannot put an error over
        // the outcome of a newer one.
        if (self && m_listOrder.isCurrent(ticket)) {
            m_errors.pollFailed(vornDescription(error));
            showErrors();
        }
    }
}

void ModelsScreenVM::load(const QString& id, VORNClient& client) { runAction(Action::load, id, false, &client); }
void ModelsScreenVM::unload(const QString& id, VORNClient& client) { runAction(Action::unload, id, false, &client); }

void ModelsScreenVM::setFavorite(const QString& id, bool favorite, VORNClient& client)
{
    runAction(Action::favorite, id, favorite, &client);
}

// The id is taken by value so that it lives in the coroutine's frame after the caller has
// returned. The client is only pointed to, so it must outlive the request. `favorite` is read for
// Action::favorite alone.
QCoro::Task<> ModelsScreenVM::runAction(Action action, QString id, bool favorite, VORNClient* client)
{
    QPointer<ModelsScreenVM> self = this;
    try {
        if (action == Action::load) {
            auto request = client->loadModel(id);
            co_await request;
        } else if (action == Action::unload) {
            auto request = client->unloadModel(id);
            co_await request;
        } else {
            ModelSettingsPatch patch;
            patch.isFavorite = favorite;
            auto request = client->updateModelSettings(id, patch);
            co_await request;
        }
    } catch (const std::exception& error) {
        if (self)
            self->actionFailed(error);
        co_return;
    }
    if (!self)
        co_return;
    actionSucceeded();
    // A list asked for before the action finished may still show the old state, so such requests
    // are superseded first. The order matters: after refresh, this call would supersede the new
    // request as well.
    m_listOrder.supersede();
    auto refreshed = refresh();
    co_await refreshed;
}

void ModelsScreenVM::remove(const QString& id, VORNClient& client)
{
    // The confirmation ends and the deletion is marked before the request starts, so the screen
    // never shows the model as waiting for an answer while it is being deleted.
    setPendingRemoveID(std::nullopt);
    setDeletingID(id);
    runRemove(id, &client);
}

QCoro::Task<> ModelsScreenVM::runRemove(QString id, VORNClient* client)
{
    QPointer<ModelsScreenVM> self = this;
    // Carries the outcome out of the try block, so the code after it can refresh on success only
    // and still clear the deleting id after a failure.
    bool deleted = false;
    try {
        auto request = client->deleteHFModel(id);
        co_await request;
        deleted = true;
    } catch (const std::exception& error) {
        if (self)
            self->actionFailed(error);
    }
    if (self && deleted) {
        actionSucceeded();
        m_listOrder.supersede();
        auto refreshed = self->refresh();
        co_await refreshed;
    }
    // Cleared on the next turn of the event loop, after whatever the
    // deletion's reply caused has been shown.
    QTimer::singleShot(0, self, [self] {
        if (self)
            self->setDeletingID(std::nullopt);
    });
}

// Looks up in two steps, from model name to repository id and from the lower-cased id to its
// update: a model recorded under `Org/Name` is found by the key `org/name`. A miss in either step
// gives nothing, which is also the answer before the first check.
std::optional<HFModelUpdateDTO> ModelsScreenVM::update(const QString& modelName) const
{
    const auto repo = m_repoByModel.constFind(modelName);
    if (repo == m_repoByModel.constEnd())
        return std::nullopt;
    const auto found = m_updates.constFind(repo->toLower());
    if (found == m_updates.constEnd())
        return std::nullopt;
    return *found;
}

void ModelsScreenVM::setUpdateTarget(const std::optional<ModelCardTarget>& target)
{
    assign(this, m_updateTarget, target, &ModelsScreenVM::updateTargetChanged);
}

void ModelsScreenVM::reviewUpdate(const QString& modelName)
{
    // The map keeps the repository id in the server's spelling, so the card gets it as written and
    // not lower-cased.
    const auto repo = m_repoByModel.constFind(modelName);
    if (repo != m_repoByModel.constEnd())
        setUpdateTarget(ModelCardTarget{*repo, ModelCardSource::huggingFace, ModelCardTab::files});
}

QCoro::Task<bool> ModelsScreenVM::startUpdate(QString repo, std::optional<QList<QString>> files, VORNClient& client)
{
    QPointer<ModelsScreenVM> self = this;
    try {
        auto request = client.startHFDownload(repo, QString(), files);
        co_await request;
    } catch (const std::exception& error) {
        // This failure goes to the update status and not to lastError. The entry in m_updates
        // stays, so the model still shows its update.
        if (self)
            assign(this, m_updateStatus,
                   std::optional(localized("models.updates.start_error", "Could not start the model update: %1",
                                           "An update download the server did not start")
                                     .arg(vornDescription(error))),
                   &ModelsScreenVM::updateStatusChanged);
        co_return false;
    }
    // The badge goes at once, while the download has only started.
    if (self && m_updates.remove(repo.toLower()) > 0)
        emit updatesChanged();
    // True even if this object has gone during the request, since the server took the download
    // either way.
    co_return true;
}

QCoro::Task<> ModelsScreenVM::checkForUpdates(VORNClient& client)
{
    QPointer<ModelsScreenVM> self = this;
    assign(this, m_isCheckingUpdates, true, &ModelsScreenVM::isCheckingUpdatesChanged);
    std::optional<QString> status;
    try {
        auto local = client.listHFLocalModels();
        HFLocalModelsResponse records = co_await local;
        if (!self)
            co_return;
        QMap<QString, QString> repoByModel;
        for (const HFLocalModelDTO& record : records.models) {
            // Records of another source type, or without a repository id, take no part in the
            // check. If two records share a name, the later one replaces the earlier.
            if (record.sourceType == QLatin1String("local") && record.repoId)
                repoByModel.insert(record.name, *record.repoId);
        }
        // Stored before the second request, so the new mapping holds even if the check itself
        // fails.
        m_repoByModel = repoByModel;
        QStringList repos = repoByModel.values();
        // Several models can come from one repository, which is then asked about once. The
        // comparison respects case, so two spellings of one id both stay in the list.
        repos.sort(Qt::CaseSensitive);
        repos.removeDuplicates();
        auto check = client.checkHFUpdates(repos, QString());
        HFUpdateCheckResponse reply = co_await check;
        if (!self)
            co_return;
        // Tested before the failure case: with nothing checked and nothing failed, 0 == 0 would
        // otherwise be reported as a failed check.
        if (reply.checked == 0) {
            m_updates.clear();
            emit updatesChanged();
            status = localized("models.updates.nothing", "No eligible models to check.", "No model to check");
        } else if (reply.failed.size() == reply.checked) {
            // m_updates is left untouched here, which is what lets the message speak of the last
            // known results.
            status = localized("models.updates.check_failed",
                               "Could not check for model updates. Previous results are last known results.",
                               "Every repository of the check failed");
        } else {
            // One repository that answered is enough to replace all earlier results. With 5
            // checked, 2 failed and 1 update, the old entries of the 2 failed ones go too, and the
            // status reads 1, 5 and 2.
            m_updates.clear();
            // Keys are lower-cased to match the lookups in update and startUpdate. Keys that
            // differ only in case become one entry, and the count in the status is taken after
            // that.
            for (auto entry = reply.updates.constBegin(); entry != reply.updates.constEnd(); ++entry)
                m_updates.insert(entry.key().toLower(), entry.value());
            emit updatesChanged();
            status = localized("models.updates.result", "Updates available: %1 · Checked: %2 · Failed: %3",
                               "Updates found, repositories checked, repositories failed")
                         .arg(m_updates.size())
                         .arg(reply.checked)
                         .arg(reply.failed.size());
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        status = localized("models.updates.check_error", "Could not check for model updates: %1",
                           "The check failed; the reason").arg(vornDescription(error));
    }
    // The status is set before the busy flag falls, so a listener to isCheckingUpdatesChanged
    // already finds the new text.
    assign(this, m_updateStatus, status, &ModelsScreenVM::updateStatusChanged);
    assign(this, m_isCheckingUpdates, false, &ModelsScreenVM::isCheckingUpdatesChanged);
}
