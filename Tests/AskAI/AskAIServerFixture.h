#pragma once

#include "AskAIControllerFixture.h"

#include "Support/DevServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A started, enabled controller over the development server, whose model
// folders hold a text model ("text-model") and a vision model ("vision-model").
class AskAIServerFixture : public testing::Test {
protected:
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("ask-key")}};
    std::unique_ptr<AskAIControllerFixture> fixture;
    AskAIController* controller = nullptr;

    void start(const std::function<void(AskAIPrefs&)>& settings)
    {
        writeTextAndVisionModels(server.basePath());
        fixture = std::make_unique<AskAIControllerFixture>(server.port());
        controller = fixture->controller.get();
        fixture->setPrefs([&](AskAIPrefs& prefs) {
            prefs.enabled = true;
            settings(prefs);
        });
        fixture->startController();
    }
};
