#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <thread>

#include <QSocketNotifier>

// Makes sure the server child does not outlive the application: SIGTERM,
// SIGINT, SIGHUP and SIGQUIT run the reaping routine on the main thread and
// exit with 128 plus the signal number; an exit hook reaps on any other exit.
// Signals reach the main loop through a self-pipe, so the handler itself only
// writes one byte and no disposition a child could inherit is changed.
class SignalHandlers : public QObject {
    Q_OBJECT
public:
    using Reap = std::function<void()>;
    // How the process ends after a signal; replaceable so tests can observe it.
    using Exit = std::function<void(int status)>;

    static SignalHandlers& shared();

    // Called on the main thread; each call replaces the previous routine.
    void install(Reap reap);
    void setExit(Exit exit) { m_exit = std::move(exit); }

    // Runs the current routine on the main thread (the exit hook's work).
    void runReap();

private:
    SignalHandlers();
    void onSignalReady();

    Reap m_reap;
    Exit m_exit;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::thread::id m_mainThread;
    bool m_atexitRegistered = false;
};
