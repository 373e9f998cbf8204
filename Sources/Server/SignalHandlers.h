#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <thread>

#include <QSocketNotifier>

// Makes sure the server child does not outlive the application: SIGTERM,
// SIGINT, SIGHUP and SIGQUIT end the application on the main thread with
// 128 plus the signal number, through the application's own quit when one is
// given, else by reaping and leaving the event loop; an exit hook reaps on any
// other exit. Signals reach the main loop through a self-pipe, so the handler
// itself only writes one byte and no disposition a child could inherit is
// changed. The process leaves through the event loop and `main`, never from
// inside the handler, so every object and thread goes down in order.
class SignalHandlers : public QObject {
    Q_OBJECT
public:
    using Reap = std::function<void()>;
    // The application's own way out for a signal: it ends the event loop with
    // `status`; `saveEdits` is false when the signal asks to leave at once.
    using Quit = std::function<void(int status, bool saveEdits)>;
    // How the event loop is left after a signal; replaceable so tests can observe it.
    using Exit = std::function<void(int status)>;

    static SignalHandlers& shared();

    // Catches the four signals from now on; the main thread's event loop
    // handles them once it runs. Needs the application object; called once
    // it exists, and by every `install`.
    void listen();
    // Called on the main thread; each call replaces the previous routines.
    void install(Reap reap, Quit quit = {});
    void setExit(Exit exit) { m_exit = std::move(exit); }

    // Runs the current routine on the main thread (the exit hook's work).
    void runReap();

private:
    SignalHandlers();
    void onSignalReady();
    void handle(int number);

    Reap m_reap;
    Quit m_quit;
    Exit m_exit;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::thread::id m_mainThread;
    bool m_atexitRegistered = false;
    bool m_quitting = false;  // a signal's quit is under way
};
