/*
 * Sets up what the model settings screen tests run on: a temporary home, a development server, and
 * application services pointed at that server. A test either opens a screen of its own or lets a
 * window create one, then waits until the view model holds the requested model. Everything runs on
 * the test's thread, so queued work moves on only while a helper processes events.
 */
#pragma once

#include "ModelSettingsTestSupport.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/ModelSettings/ModelSettingsScreen.h"
#include "AppView/Utils/PresetBundleStore.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QCoreApplication>

#include <memory>

// AppServices whose client talks to the model settings fixture's development
// server, with a preset store read from a shipped bundle in a temporary folder.
struct ModelSettingsScreenFixture {
    explicit ModelSettingsScreenFixture(QMap<QString, QString> env = {})
        : fixture(std::move(env))
    {
        const QString resources = home.file(QStringLiteral("resources"));
        TestFiles::writeText(resources + QStringLiteral("/vorn_web/static/vorn_preset.json"),
                             R"({"version": 1, "presets": [
                                 {"name": "balanced", "display_name": "Balanced", "settings": {"temperature": 0.6, "top_p": 0.9}},
                                 {"name": "precise", "display_name": "Precise", "settings": {"temperature": 0.1}}]})");
        AppServicesFactories factories;
        // Keeps a pointer to this fixture, which must therefore stay at its address while the
        // services live. The folder is a local and is copied.
        factories.presetBundle = [this, resources](QObject* parent) {
            return new PresetBundleStore(home.file(QStringLiteral("cache/preset_cache.json")), resources, parent);
        };
        AppConfig config;
        config.basePath = fixture.server.basePath();
        config.port = fixture.server.port();
        // Uses the same key as the fixture's own client, so the server sees one set of
        // credentials.
        config.apiKey = fixture.client->apiKey();
        services = std::make_unique<AppServices>(config, nullptr, factories);
    }

    // Opens a model's settings the way the models library does, and waits for its load.
    std::unique_ptr<ModelSettingsScreen> open(const QString& modelID)
    {
        services->setModelDetailID(modelID);
        auto screen = std::make_unique<ModelSettingsScreen>(*services, modelID);
        screen->resize(760, 900);
        screen->show();
        waitLoaded(*screen, modelID);
        return screen;
    }
    static void waitLoaded(ModelSettingsScreen& screen, const QString& modelID)
    {
        // Comparing ids matters when a screen changes models: the previous model may still be set,
        // so having some model is not enough.
        EXPECT_TRUE(waitUntil([&] {
            return screen.viewModel().model() && screen.viewModel().model()->id == modelID;
        })) << modelID.toStdString();
        settle();
    }
    // Lets queued redraws run.
    static void settle()
    {
        // Handling one event can queue another, so a single pass may stop short. The fixed count
        // keeps a repeating timer from holding the test here.
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
    }

    // Order matters: services is declared last and so destroyed first, while the server and the
    // folder it was given still exist.
    TempHome home;
    ModelSettingsServer fixture;
    std::unique_ptr<AppServices> services;
};
