#pragma once

// The Integrations screen shown offscreen over a development server, for the
// tests of its sections.
#include "AppView/ServerTestRig.h"
#include "Support/DevServer.h"

#include "AppView/Screens/Common/IntegrationsCommandBlock.h"
#include "AppView/Screens/Integrations/IntegrationsApplicationsSection.h"
#include "AppView/Screens/Integrations/IntegrationsScreen.h"
#include "AppView/Screens/Integrations/IntegrationsToolPanel.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Popup.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLayout>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace IntegrationsTesting {

inline const Look screenLooks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

// A development server with two models and the screen shown over it, loaded.
struct Shown {
    Shown()
        : services(ServerTestRig::configFor(server.basePath(), server.port()), nullptr)
        , screen(services)
    {
        TestFiles::writeText(server.basePath() + "/models/Qwen3-8B/config.json", "{}");
        TestFiles::writeText(server.basePath() + "/models/gemma-3-27b/config.json", "{}");
        screen.resize(760, 640);
        screen.show();
        EXPECT_TRUE(waitUntil([&] { return screen.viewModel().availableModels().size() == 2; }));
        server.clearRequests();
    }
    IntegrationsApplicationsSection& apps() { return *screen.applications(); }
    IntegrationsToolPanel* panel() { return qobject_cast<IntegrationsToolPanel*>(apps().detail()); }
    QStringList commands()
    {
        QStringList shown;
        for (const IntegrationsCommandBlock* block : apps().detail()->findChildren<IntegrationsCommandBlock*>())
            shown << block->command();
        return shown;
    }
    QList<QJsonObject> posts()
    {
        QList<QJsonObject> bodies;
        for (const QJsonObject& r : server.requestsTo("POST", "/admin/api/global-settings"))
            bodies << QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
        return bodies;
    }
    void render(const QString& name)
    {
        // A wrapped command asks for its height once it knows its width: let
        // that request travel up the rows before the picture is taken.
        for (int pass = 0; pass < 6; ++pass)
            QCoreApplication::processEvents();
        // The main window scrolls the screen: the picture shows all of it.
        const int width = screen.width();
        const QLayout* column = screen.layout();
        const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                       : column->totalSizeHint().height();
        renderScreen(screen, QSize(width, std::max(height, 720)), name);
    }

    DevServer server;
    AppServices services;
    IntegrationsScreen screen;
};

// The height the widget's layout gives it at its width.
inline int laidOutHeight(const QWidget& widget)
{
    QCoreApplication::processEvents();
    return widget.hasHeightForWidth() ? widget.heightForWidth(widget.width()) : widget.sizeHint().height();
}

inline void choose(Popup* popup, const QString& value)
{
    const int index = popup->findData(value);
    ASSERT_GE(index, 0) << value.toStdString();
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

}

