#pragma once

#include "Shared/Poller.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class SettingsRowSet;
class ModelSettingsScreenVM;
class QHBoxLayout;
class StatusPill;
class ThemeText;
class VORNClient;

// The grouped list in which the user picks another computer of the cluster to
// run the first layers of long prompts, its layer count, and acts on its state.
// While the group is on screen it reads the candidates once and then the
// helper's status every 2 seconds; leaving the page stops the reads.
class PrefillAcceleratorGroup : public QWidget {
    Q_OBJECT
public:
    PrefillAcceleratorGroup(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client,
                            std::function<void()> openCluster, QWidget* parent = nullptr);

    SettingsRowSet& rowSet() const { return *rows; }
    ThemeText* statusLine() const { return statusText; }
    StatusPill* statusPill() const { return pill; }
    QWidget* buttonBar() const { return buttonHost; }
    bool isPolling() const { return poller.isRunning(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void save();
    void startPolling();
    void stopPolling();
    void refreshButtons();
    // One status read (the helper candidates first, once per start).
    QCoro::Task<> pollOnce();

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    std::function<void()> openCluster;
    SettingsRowSet* rows;
    StatusPill* pill;
    ThemeText* statusText;
    QWidget* buttonHost;
    QHBoxLayout* buttonLine;
    QString shownButtons;
    static constexpr std::chrono::seconds kStatusPeriod{2};
    Poller poller;
    quint64 pollRun = 0;
    bool candidatesLoaded = false;
    bool checkSent = false;
};
