#pragma once

#include "AppView/ViewModels/Common/ModelCardTarget.h"
#include "Net/DTO/ModelCardDTO.h"
#include "Net/DTO/ModelCardFileSelection.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class VORNClient;

// The state of one model card sheet: the card loaded from the server, the tab
// shown, the files chosen and what the footer offers. One per presentation;
// main thread only. The sheet never starts a download: its download actions
// give the presenter a repository id and a file list (none: everything).
class ModelCardSheetVM : public QObject {
    Q_OBJECT

public:
    enum class LoadState { idle, loading, loaded, failed };

    // The client is not owned and must outlive the sheet (it lives in AppServices).
    ModelCardSheetVM(ModelCardTarget target, VORNClient& client, QObject* parent = nullptr);

    const ModelCardTarget& target() const { return m_target; }
    LoadState state() const { return m_state; }
    const QString& errorMessage() const { return m_error; }
    // The loaded card with the user's choice of files; none until one arrived.
    const std::optional<ModelCardFileSelection>& selection() const { return m_selection; }
    ModelCardTab activeTab() const { return m_activeTab; }
    void setActiveTab(ModelCardTab tab);
    QList<ModelCardTab> tabs() const { return modelCardTabs(m_target.source); }

    // Opens on the target's tab and loads the card.
    QCoro::Task<> start();
    // A new request; the answer that arrives last is shown. The tab stays.
    QCoro::Task<> load();
    void toggle(const QString& fileName);

    // Opened to choose files for a download, a card that failed to load still
    // offers the whole repository.
    bool offersDownloadAllOnError() const;
    bool showsCheckBoxes() const { return m_target.source == ModelCardSource::huggingFace; }
    // The hint over the file list, for the two layouts that have one.
    std::optional<QString> filesHint() const;
    QString downloadAllTitle() const;
    QString downloadSelectedTitle() const;
    QString updateTitle() const;
    QString viewUpstreamLabel() const;
    // The chosen files in list order; the changed files sorted, each once.
    QStringList selectedNames() const;
    QStringList updateNames() const;

signals:
    void stateChanged();      // loading, loaded (a new card) or failed
    void tabChanged();
    void selectionChanged();

private:
    ModelCardTarget m_target;
    VORNClient& m_client;
    LoadState m_state = LoadState::idle;
    QString m_error;
    std::optional<ModelCardFileSelection> m_selection;
    ModelCardTab m_activeTab = ModelCardTab::card;
};
