#pragma once

#include "AskAIControllerFakes.h"

#include "AppView/AppServices.h"
#include "AppView/AppServicesFactories.h"
#include "AskAI/AskAIStore.h"
#include "Config/AppConfig.h"

#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>

// A controller over a real store in a temporary home, with a fake shortcut,
// a fake panel, a clock the test moves and a remote key the test sets (or the
// secret store's). The services point at `port` (nothing listens there unless
// the test starts a server).
class AskAIControllerFixture {
public:
    // Where the controller reads the other server's key: `remoteKey` below, or the desktop's secret store.
    enum class KeySource { remoteKeyField, secretStore };

    explicit AskAIControllerFixture(qint64 port, KeySource keySource = KeySource::remoteKeyField)
    {
        store.setSaveDelay(std::chrono::hours(1));  // a save happens only when flushed
        AskAIController::Seams seams;
        seams.now = [this] { return now; };
        auto key = std::make_unique<FakeHotKey>();
        hotKey = key.get();
        seams.hotKey = std::move(key);
        seams.frontApplication = [] { return std::optional<QString>(QStringLiteral("Editor")); };
        if (keySource == KeySource::remoteKeyField)
            seams.readRemoteKey = [this] { return answer(remoteKey); };
        auto voiceKey = std::make_unique<FakeHotKey>();
        talkHotKey = voiceKey.get();
        seams.talk.hotKey = std::move(voiceKey);
        seams.talk.voiceUnavailable = [] { return QString(); };
        seams.talk.hasMicrophone = [] { return true; };
        controller = std::make_unique<AskAIController>(store, std::move(seams));
        controller->setPanelFactory([this](AskAIController& owner) {
            auto made = std::make_unique<FakePanel>(owner, [this] { return now; });
            panel = made.get();
            return made;
        });
        AppConfig config;
        config.basePath = home.path() + QStringLiteral("/base");
        config.port = port;
        config.apiKey = QStringLiteral("ask-key");
        services = std::make_unique<AppServices>(config, nullptr, AppServicesFactories{});
    }

    void startController()
    {
        controller->start(*services, [this] { ++settingsOpened; });
    }

    void setPrefs(const std::function<void(AskAIPrefs&)>& change) { store.update(change); }

    TempHome home;
    AskAIStore store{home.file(QStringLiteral("ask-ai.json"))};
    QDateTime now = QDateTime::currentDateTimeUtc();
    std::optional<QString> remoteKey;
    FakeHotKey* hotKey = nullptr;
    FakeHotKey* talkHotKey = nullptr;  // the voice assistant's
    FakePanel* panel = nullptr;  // made at the first show
    int settingsOpened = 0;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AskAIController> controller;

private:
    static QCoro::Task<std::optional<QString>> answer(std::optional<QString> key) { co_return key; }
};

// Model folders of a text model ("text-model") and a vision model ("vision-model")
// under a development server's base path.
inline void writeTextAndVisionModels(const QString& basePath)
{
    TestFiles::writeText(basePath + QStringLiteral("/models/text-model/config.json"), R"({"model_type": "llama"})");
    TestFiles::writeText(basePath + QStringLiteral("/models/vision-model/config.json"), R"({"model_type": "gemma3"})");
}
