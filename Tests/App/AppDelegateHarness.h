#pragma once

// The application shell launched in this process: recorded tray and first-run
// window, a configured base path and the development server.
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "App/AppDelegate.h"
#include "App/WelcomeFlow.h"
#include "AppView/AskAIControlling.h"
#include "Shared/AtomicFile.h"
#include "Shared/Preferences.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace AppDelegateHarness {

using namespace std::chrono_literals;

// Records the termination steps it is asked for, with what was true then.
struct RecordingAskAI : AskAIControlling {
    explicit RecordingAskAI(std::function<QString()> context) : context(std::move(context)) {}
    void start(AppServices&, std::function<void()>) override { steps << QStringLiteral("start"); }
    bool askEnabled() const override { return askOn; }
    bool talkEnabled() const override { return talkOn; }
    void askShortcut() override { steps << QStringLiteral("ask"); }
    void talkShortcut() override { steps << QStringLiteral("talk"); }
    void tearDownVoice() override { steps << QStringLiteral("tearDownVoice ") + context(); }
    void flushPreferences() override { steps << QStringLiteral("flushPreferences"); }
    void releaseHotKey() override { steps << QStringLiteral("releaseHotKey"); }

    std::function<QString()> context;
    QStringList steps;
    bool askOn = true;
    bool talkOn = true;
};

// A launch whose tray and first-run window are recorded instead of shown.
struct RecordedSeams {
    struct Menubar {
        ServerProcess* server;
        std::optional<QString> lastError;
        MenubarCallbacks callbacks;
    };
    struct Welcome : WelcomeFlow {
        void show() override { shown = true; }
        bool shown = false;
    };

    AppSeams seams()
    {
        AppSeams seams = AppSeams::standard();
        seams.makeMenubar = [this](const MenubarRequest& request) {
            menubars.push_back({request.server, request.lastError, request.callbacks});
            return std::make_unique<QObject>();
        };
        seams.makeWelcome = [this](const WelcomeRequest& request) -> std::unique_ptr<WelcomeFlow> {
            auto made = std::make_unique<Welcome>();
            welcome = made.get();
            didFinish = request.didFinish;
            return made;
        };
        return seams;
    }

    std::vector<Menubar> menubars;
    Welcome* welcome = nullptr;
    std::function<void(std::unique_ptr<ServerProcess>)> didFinish;
};

// Settings for a loopback port (answered) unless a first run, and the
// shell-path question already answered.
inline int configure(TempHome& home, bool withSettings)
{
    const QString base = home.file(QStringLiteral("base"));
    QDir().mkpath(base);
    const int port = freeLoopbackPort();
    if (withSettings)
        AtomicFile::write(QDir(base).filePath(QStringLiteral("settings.json")),
                          QJsonDocument(QJsonObject {{QStringLiteral("server"), QJsonObject {{QStringLiteral("port"), port}}}})
                              .toJson());
    home.setEnv("VORN_BASE_PATH", QFile::encodeName(base));
    const QString support = QDir(home.dataHome()).filePath(QStringLiteral("Vorn"));
    QDir().mkpath(support);
    AtomicFile::write(QDir(support).filePath(QStringLiteral("cli-path-prefs.json")), R"({"suppressShellPathPrompt":true})");
    return port;
}

// This test's executable is not inside an application folder: the server
// runs from the development server's script on the system's Python.
inline void useDevelopmentScript(TempHome& home)
{
    home.setEnv("VORN_PYTHON_OVERRIDE", QByteArray("/usr/bin/python3"));
    home.setEnv("VORN_DEV_SERVER_SCRIPT", QByteArray(VORN_DEVSERVER_DIR "/vorn_dev_server.py"));
}

// A delegate launched as from the event loop's first turn, its exit recorded.
struct Launched {
    explicit Launched(AppSeams seams, const AppServicesFactories& factories = AppServicesFactories::standard())
        : delegate(std::move(seams), factories)
    {
        delegate.setExit([this](int status) { exited = status; });
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
    }
    bool serverRuns()
    {
        return waitUntil([&] { return delegate.services().serverState().kind == ServerProcess::State::Kind::running; },
                         30s);
    }

    std::optional<int> exited;
    AppDelegate delegate;
};

// "showDockIcon" set for one test, removed after it.
struct ShowInTaskbar {
    explicit ShowInTaskbar(bool on) { set(on); }
    ~ShowInTaskbar() { Preferences::shared().remove(QStringLiteral("showDockIcon")); }
    static void set(bool on) { Preferences::shared().setValue(QStringLiteral("showDockIcon"), on); }
};

}
