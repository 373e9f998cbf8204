#pragma once

#include "AppView/FakeUpdateController.h"

#include "AppView/AppServices.h"
#include "Support/DevServer.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"
#include "Theme/ThemeText.h"

#include <QLayout>

#include <memory>

#include "AppView/ScreenRender.h"

// The application's services over a development server with the given models,
// as the benchmark screens run in the main window.
struct BenchScreenFixture {
    BenchScreenFixture(DevServer::Options options, const QStringList& models) : server(std::move(options))
    {
        for (const QString& id : models)
            TestFiles::writeText(server.basePath() + QStringLiteral("/models/") + id + QStringLiteral("/config.json"),
                                 R"({"model_type": "llama"})");
        AppServicesFactories factories = AppServicesFactories::standard();
        factories.updates = [] { return std::make_unique<FakeUpdateController>(); };
        AppConfig config;
        config.basePath = home.path() + QStringLiteral("/base");
        config.port = server.port();
        services = std::make_unique<AppServices>(config, nullptr, factories);
    }

    TempHome home;
    DevServer server;
    std::unique_ptr<AppServices> services;
};

// Server options whose long work runs `speed` times faster than real time.
inline DevServer::Options workingAt(const QString& speed)
{
    DevServer::Options options;
    options.env.insert(QStringLiteral("VORN_DEV_WORK_SPEED"), speed);
    return options;
}

// Whether `child` shows once `top` does: nothing between them was hidden on
// purpose (a widget added to a shown layout shows on the next turn of the loop).
inline bool shownWithin(const QWidget* child, const QWidget* top)
{
    for (const QWidget* w = child; w && w != top; w = w->parentWidget())
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    return true;
}

// The texts a screen shows.
inline QStringList shownTexts(const QWidget& widget)
{
    QStringList found;
    for (const ThemeText* text : widget.findChildren<ThemeText*>())
        if (shownWithin(text, &widget))
            found << text->text();
    return found;
}

// Writes the screen at the content column's width, as tall as its wrapped texts need.
inline void renderTall(QWidget& screen, const QString& name)
{
    screen.resize(720, screen.height());
    screen.layout()->activate();
    const int height = screen.hasHeightForWidth() ? screen.heightForWidth(720) : screen.sizeHint().height();
    renderScreen(screen, QSize(720, std::max(height, screen.sizeHint().height())), name);
}
