#pragma once

#include "Net/DTO/ModelDTO.h"

#include "AppView/ViewModels/Common/HeldError.h"
#include "AppView/ViewModels/Common/ModelCardTarget.h"
#include "Net/DTO/HFModelUpdateDTO.h"

#include "Shared/Poller.h"
#include "Shared/ReplyOrder.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>

class VORNClient;

// The state of the Models section: the server's models (polled every two
// seconds while the screen is shown), the loaded ones among them, and the
// library's actions. One instance lives as long as the application. Main
// thread only; every field notifies only when its value changes, so an
// unchanged poll redraws nothing.
//
// A failed action (including a reply that says `success: false`) keeps its
// message in `lastError` until the user dismisses it or the next action
// succeeds, so a user who looked away still learns why nothing happened; a
// failed poll's message goes with the next good poll. A dismissed error is
// over for every later Models screen too.
class ModelsScreenVM : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPollPeriod{2000};

    explicit ModelsScreenVM(QObject* parent = nullptr);
    // `pollPeriod` is a seam for tests.
    explicit ModelsScreenVM(std::chrono::milliseconds pollPeriod, QObject* parent = nullptr);
    ~ModelsScreenVM() override;

    const QList<ModelDTO>& allModels() const { return m_allModels; }
    // Whether a list has come from the server yet: before it, an empty list
    // means "not known", not "no models" (announced with allModelsChanged).
    bool hasListed() const { return m_hasListed; }
    QList<ModelDTO> activeModels() const;  // loaded or loading, in the order of allModels
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The user dismissed the shown error.
    void dismissError();
    const std::optional<QString>& pendingRemoveID() const { return m_pendingRemoveID; }
    void setPendingRemoveID(const std::optional<QString>& id);
    const std::optional<QString>& deletingID() const { return m_deletingID; }

    // Polling: the first request at once, then one `pollPeriod` after each reply.
    // The client is not owned and must outlive polling (it lives in AppServices).
    void start(VORNClient* client);
    void stop();
    bool isPolling() const { return m_poller.isRunning(); }

    // One list request through the client given to start; nothing without one.
    QCoro::Task<> refresh();

    // Each returns at once; the request runs as a task and refreshes the list
    // after it succeeds. `client` must outlive the request.
    void load(const QString& id, VORNClient& client);
    void unload(const QString& id, VORNClient& client);
    void setFavorite(const QString& id, bool favorite, VORNClient& client);
    void remove(const QString& id, VORNClient& client);

    // The update check of the models downloaded into the model folder.
    bool isCheckingUpdates() const { return m_isCheckingUpdates; }
    const std::optional<QString>& updateStatus() const { return m_updateStatus; }
    QCoro::Task<> checkForUpdates(VORNClient& client);
    std::optional<HFModelUpdateDTO> update(const QString& modelName) const;
    // The model card shown to review an update; the screen clears it when its sheet closes.
    const std::optional<ModelCardTarget>& updateTarget() const { return m_updateTarget; }
    void setUpdateTarget(const std::optional<ModelCardTarget>& target);
    // Opens the card of the model's repository on its files; nothing for a model without one.
    void reviewUpdate(const QString& modelName);
    // Starts downloading the changed files; true when the server took it.
    QCoro::Task<bool> startUpdate(QString repo, std::optional<QList<QString>> files, VORNClient& client);

signals:
    void allModelsChanged();
    void isCheckingUpdatesChanged();
    void updateStatusChanged();
    void updatesChanged();
    void updateTargetChanged();
    void lastErrorChanged();
    void pendingRemoveIDChanged();
    void deletingIDChanged();

private:
    enum class Action { load, unload, favorite };
    QCoro::Task<> runAction(Action action, QString id, bool favorite, VORNClient* client);
    QCoro::Task<> runRemove(QString id, VORNClient* client);
    void setAllModels(QList<ModelDTO> models);
    // The shown error: an action's, else a poll's.
    void showErrors();
    void actionFailed(const std::exception& error);
    void actionSucceeded();
    void setDeletingID(std::optional<QString> id);

    QList<ModelDTO> m_allModels;
    bool m_hasListed = false;
    std::optional<QString> m_lastError;
    std::optional<QString> m_pendingRemoveID;
    std::optional<QString> m_deletingID;
    bool m_isCheckingUpdates = false;
    std::optional<QString> m_updateStatus;
    QMap<QString, HFModelUpdateDTO> m_updates;  // by lower-cased repository id
    QMap<QString, QString> m_repoByModel;       // local model name to repository id
    std::optional<ModelCardTarget> m_updateTarget;
    HeldError m_errors;
    VORNClient* m_client = nullptr;
    ReplyOrder m_listOrder;
    // Last, so polling ends before anything it reads is destroyed.
    Poller m_poller;
};
