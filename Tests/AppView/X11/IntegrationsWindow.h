/*
 * Construction alone starts the server, points the client at its port and opens the window, so a
 * test declares one and then checks screen.
 */
#pragma once

#include "AppView/AppViewFixture.h"
#include "AppView/X11/ActiveSection.h"
#include "AppView/Screens/Integrations/IntegrationsApplicationsSection.h"
#include "AppView/Screens/Integrations/IntegrationsScreen.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"

// The main window open on Integrations, with the keyboard, over a development server.
struct IntegrationsWindow {
    IntegrationsWindow() { screen = openActiveSection<IntegrationsScreen>(window, AppSection::integrations); }

    // Needs a non-null screen.
    IntegrationsApplicationsSection* applications() const { return screen->applications(); }

    // Runs inside window's initializer, so the client has its address before AppView is built.
    static AppServices& onLoopback(AppViewFixture& fixture)
    {
        fixture.services->client().setHost(QStringLiteral("127.0.0.1"));
        return *fixture.services;
    }

    // Order matters: each member down to window is built from the one above, and destroyed before
    // it.
    DevServer server;
    AppViewFixture app {server.port()};
    AppView window {onLoopback(app)};
    IntegrationsScreen* screen = nullptr;
};
