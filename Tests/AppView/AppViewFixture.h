#pragma once

#include "FakeUpdateController.h"

#include "AppView/AppServices.h"
#include "Support/TempHome.h"

#include <memory>
#include <optional>

// AppServices with no server and a fake update controller, in a temporary home;
// its client asks `port` on loopback when one is given (a development server).
struct AppViewFixture {
    explicit AppViewFixture(std::optional<int> port = std::nullopt)
    {
        AppServicesFactories factories;
        factories.updates = [this] {
            auto controller = std::make_unique<FakeUpdateController>();
            updates = controller.get();
            return controller;
        };
        AppConfig config;
        config.basePath = home.path() + QStringLiteral("/base");
        if (port)
            config.port = *port;
        services = std::make_unique<AppServices>(config, nullptr, factories);
    }

    static AvailableUpdate offer(const char* version, bool withImage = true)
    {
        AvailableUpdate update{QString::fromLatin1(version), QStringLiteral("10 MB"), QStringLiteral("Notes"),
                               QUrl("https://releases.test/" + QString::fromLatin1(version)), std::nullopt};
        if (withImage)
            update.dmgURL = QUrl("https://releases.test/vorn.tar");
        return update;
    }

    TempHome home;
    FakeUpdateController* updates = nullptr;
    std::unique_ptr<AppServices> services;
};
