// Both windows on a netbook's 1024x600 screen under openbox, frame included:
// every button, field and message stays inside the screen's available area
// (what lies in a scrolling part is reached by scrolling its view, which is
// inside). Screenshots of both go to the render folder.
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "App/AppDelegate.h"
#include "App/WelcomeWizard.h"
#include "App/X11/SmallScreenChecks.h"
#include "AppView/Screens/Common/ModelCardSheet.h"
#include "AppView/ViewModels/Common/ModelCardSheetVM.h"
#include "Net/VORNClient.h"
#include "Theme/ThemeText.h"
#include "Welcome/WelcomeViewModel.h"
#include "Welcome/WelcomeWindow.h"
#include "Welcome/WelcomeWindowController.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace SmallScreenChecks;

namespace {

// A first run: the application shows the wizard.
struct FirstRun {
    FirstRun()
    {
        delegate.setExit([](int) {});
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
    }
    WelcomeWindowController* controller()
    {
        auto* wizard = qobject_cast<WelcomeWizard*>(delegate.welcome());
        return wizard ? &wizard->controller() : nullptr;
    }
    WelcomeWindow* window()
    {
        WelcomeWindowController* shown = controller();
        return shown ? shown->window() : nullptr;
    }

    TempHome home;
    AppDelegate delegate;
};

}

TEST(SmallScreenX11, TheMainWindowKeepsEveryControlOnScreen)
{
    ASSERT_LT(available().height(), 645) << "not a small screen";
    TempHome home;
    AppDelegate delegate;
    delegate.setExit([](int) {});
    delegate.applicationWillFinishLaunching();
    QCoreApplication::processEvents();
    delegate.presentAppView();
    QWidget* window = delegate.mainWindow();
    ASSERT_NE(window, nullptr);
    const QRect framed = framedInside(window);
    EXPECT_TRUE(available().contains(framed)) << "frame " << describe(framed).toStdString();
    const QRect centred = framedCentred(window);
    EXPECT_LE((centred.center() - available().center()).manhattanLength(), 2) << "frame " << describe(centred).toStdString();
    QCoreApplication::processEvents();
    expectEveryControlOnScreen(window);
    saveScreenshot(framed, QStringLiteral("small-screen-main-window.png"));
}

TEST(SmallScreenX11, TheWizardKeepsItsFooterAndMessagesOnScreen)
{
    FirstRun run;
    ASSERT_TRUE(waitUntil([&] { return run.window() && run.window()->isVisible(); }, 10s));
    WelcomeWindow* window = run.window();
    const QRect framed = framedInside(window);
    EXPECT_TRUE(available().contains(framed)) << "frame " << describe(framed).toStdString();
    const QRect centred = framedCentred(window);
    EXPECT_LE((centred.center() - available().center()).manhattanLength(), 2) << "frame " << describe(centred).toStdString();

    // The setup page with a key too short: the footer shows why it will not start.
    WelcomeViewModel& vm = *run.controller()->viewModel();
    vm.getStarted();
    vm.setApiKey(QStringLiteral("ab"));
    EXPECT_FALSE(vm.validateApiKey());
    QCoreApplication::processEvents();
    bool messageShown = false;
    for (ThemeText* text : window->findChildren<ThemeText*>())
        messageShown |= text->isVisibleTo(window) && text->text() == QStringLiteral("API key must be at least 4 characters.");
    EXPECT_TRUE(messageShown);
    expectEveryControlOnScreen(window);
    saveScreenshot(framed, QStringLiteral("small-screen-wizard.png"));
}

// The model card sheet over a main window of the small screen: shorter than its
// own 600 so that its footer and notices stay on screen; the file list scrolls.
struct CardCase {
    const char* name;
    const char* repoId;
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

class SmallScreenCards : public testing::TestWithParam<CardCase> {};

TEST_P(SmallScreenCards, TheModelCardKeepsItsFooterOnScreen)
{
    DevServer server;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
    QWidget main;
    main.resize(920, 600);
    main.show();
    ASSERT_TRUE(waitUntil([&] { return main.windowHandle() && main.windowHandle()->isExposed(); }, 10s));
    ModelCardSheet* sheet = ModelCardSheet::present(
        &main, {QString::fromLatin1(GetParam().repoId), ModelCardSource::huggingFace, ModelCardTab::files}, client,
        [](const QString&, const std::optional<QList<QString>>&) {}, {});
    ASSERT_TRUE(waitUntil([&] { return sheet->viewModel().state() == ModelCardSheetVM::LoadState::loaded; }, 20s));
    const QRect framed = framedInside(sheet);
    EXPECT_TRUE(available().contains(framed)) << "frame " << describe(framed).toStdString();
    QCoreApplication::processEvents();
    expectEveryControlOnScreen(sheet);
    saveScreenshot(framed, QStringLiteral("small-screen-model-card-%1.png").arg(QLatin1String(GetParam().name)));
    sheet->close();
}

INSTANTIATE_TEST_SUITE_P(Cards, SmallScreenCards,
                         testing::Values(CardCase{"gguf", "unsloth/gemma-3-4b-it-GGUF"},
                                         CardCase{"whisper", "openai/whisper-tiny"}),
                         [](const testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });
