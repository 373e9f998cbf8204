#pragma once

#include "Config/AppConfig.h"
#include "Welcome/WelcomeStep.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class ServerProcess;
class WelcomeDesktop;
class WelcomeServices;

// The first-run wizard's state and its one real job: write the first
// configuration, start the server, wait for it, set its API key and hand the
// configuration and the server to the application. Lives on the main thread;
// the pages only show it and call it.
class WelcomeViewModel : public QObject {
    Q_OBJECT
public:
    // How the completion page reports the start.
    enum class Outcome { none, started, stillStarting, keyFailed };

    // Waits of the start; tests shorten them.
    struct Timing {
        std::chrono::milliseconds settle {500};
        std::chrono::milliseconds runningDeadline {8000};
        std::chrono::milliseconds poll {200};
    };

    using FinishHandler = std::function<void(const AppConfig&, ServerProcess*)>;

    // `server` is the application's own supervisor when it has one.
    WelcomeViewModel(WelcomeServices& services, ServerProcess* server, WelcomeDesktop& desktop,
                     QObject* parent = nullptr);

    WelcomeStep step() const { return m_step; }
    const QString& basePath() const { return m_basePath; }
    const QString& modelDir() const { return m_modelDir; }
    const QString& portText() const { return m_portText; }
    const QString& apiKey() const { return m_apiKey; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    bool isStarting() const { return m_isStarting; }
    bool startCompleted() const { return m_startCompleted; }
    Outcome outcome() const { return m_outcome; }

    void setPortText(const QString& text);
    void setApiKey(const QString& key);
    void setTiming(const Timing& timing) { m_timing = timing; }

    // The pages' actions.
    void getStarted();
    void backToIntro();
    bool validateStorage();
    bool validateApiKey();
    void browseModelDirectory();
    // Validates, then starts; what the primary button of the setup page runs.
    QCoro::Task<> startFromSetup();
    // True when the wizard reached its completion page.
    QCoro::Task<bool> startServer();
    // Hands the dashboard to the browser and closes the wizard once the
    // opener took it; true then.
    QCoro::Task<bool> openWebDashboard();
    // The dashboard's address after no browser could open it, for the user to
    // copy; empty until then.
    const QString& unopenedDashboard() const { return m_unopenedDashboard; }
    void copyDashboardAddress() const;

    // Texts the pages show that depend on the state.
    QString modelDirDisplay() const;
    QString settingsHint() const;
    QString completionDescription() const;
    QString completionStatus() const;

    FinishHandler onFinish;
    std::function<void()> onOpenDashboard;
    std::function<void()> onClose;

signals:
    void changed();

private:
    bool fail(const QString& message);
    void setLastError(std::optional<QString> error);
    void setStarting(bool starting);
    QCoro::Task<> waitForRunning(ServerProcess* server);
    QCoro::Task<bool> failAndDiscard(ServerProcess* created, QString message);
    QCoro::Task<> sendApiKey(QString key);

    WelcomeServices& m_services;
    QPointer<ServerProcess> m_server;
    WelcomeDesktop& m_desktop;
    Timing m_timing;

    WelcomeStep m_step = WelcomeStep::intro;
    QString m_basePath;
    QString m_modelDir;
    QString m_portText;
    QString m_apiKey;
    std::optional<QString> m_lastError;
    QString m_unopenedDashboard;
    bool m_isStarting = false;
    bool m_isOpening = false;
    bool m_startCompleted = false;
    Outcome m_outcome = Outcome::none;
    std::optional<qint64> m_startedPort;
    QString m_keyError;
};
