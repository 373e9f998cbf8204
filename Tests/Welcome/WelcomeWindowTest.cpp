// "Open Web Dashboard" through a real xdg-open: the wizard closes only once
// the opener says it took the address; otherwise it stays with the message and
// "Copy Address".
#include "WelcomeTestServices.h"

#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "Welcome/SystemWelcomeDesktop.h"
#include "Welcome/WelcomeFooter.h"
#include "Welcome/WelcomeSymbolButton.h"
#include "Welcome/WelcomeText.h"
#include "Welcome/WelcomeView.h"
#include "Welcome/WelcomeViewModel.h"
#include "Welcome/WelcomeWindow.h"
#include "Welcome/WelcomeWindowController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

using namespace std::chrono_literals;

namespace {

struct OpenerRow {
    const char* name;
    const char* status;  // what the opener exits with; null: there is no xdg-open
    bool closes;
    const char* footer;  // what the footer then says, when it stays
};

void PrintTo(const OpenerRow& row, std::ostream* out)
{
    *out << row.name;
}

class DashboardOpener : public ::testing::TestWithParam<OpenerRow> {};

}

TEST_P(DashboardOpener, TheWizardClosesOnlyWhenTheOpenerTookTheAddress)
{
    TempHome home;
    WelcomeTestServices services;
    services.current.port = 8123;
    // The only programs on the PATH: this row's xdg-open, which notes what it was given.
    const QString bin = home.file(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString given = home.file(QStringLiteral("given"));
    if (GetParam().status) {
        QFile opener(QDir(bin).filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\nprintf %s \"$1\" > '%1'\nexit %2\n").arg(given, QLatin1String(GetParam().status)).toUtf8());
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    home.setEnv("PATH", QFile::encodeName(bin));
    SystemWelcomeDesktop desktop;
    WelcomeWindowController controller(services, nullptr, desktop, {});
    controller.show();
    WelcomeWindow* window = controller.window();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));

    const bool opened = runTask(controller.viewModel()->openWebDashboard(), 30s);
    QCoreApplication::processEvents();
    const QString address = QStringLiteral("http://127.0.0.1:8123/admin/auto-login?redirect=/admin/dashboard");
    if (GetParam().status) {
        QFile note(given);
        ASSERT_TRUE(note.open(QIODevice::ReadOnly)) << "the opener never ran";
        EXPECT_EQ(QString::fromUtf8(note.readAll()), address);
    }
    EXPECT_EQ(opened, GetParam().closes);
    EXPECT_EQ(window->isVisible(), !GetParam().closes) << (GetParam().closes ? "the wizard stayed" : "the wizard closed");
    WelcomeFooter* footer = window->view()->footer();
    EXPECT_EQ(footer->copyAddressButton()->isVisible(), !GetParam().closes);
    EXPECT_EQ(footer->errorText()->isVisible(), !GetParam().closes);
    if (!GetParam().closes) {
        // Read as laid out in the footer: whole, on its lines.
        WelcomeText* said = footer->errorText();
        EXPECT_EQ(said->lines(said->width()).join(QLatin1Char(' ')).toStdString(), std::string(GetParam().footer));
        EXPECT_EQ(controller.viewModel()->unopenedDashboard(), address);
    }
}

INSTANTIATE_TEST_SUITE_P(Openers, DashboardOpener,
                         ::testing::Values(OpenerRow {"NoOpener", nullptr, false, "No web browser was found to open it."},
                                           OpenerRow {"NoMethodAvailable", "3", false, "No web browser was found to open it."},
                                           OpenerRow {"TheBrowserFailed", "4", false, "The web browser could not open it."},
                                           OpenerRow {"Opened", "0", true, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });
