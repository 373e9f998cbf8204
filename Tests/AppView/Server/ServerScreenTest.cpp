// The Server screen on the offscreen platform, over the development server run
// by the real supervisor: immediate saves, Reset Defaults then Apply, the
// server card's buttons through a stop, and renders of the whole screen.
#include "AppView/ServerTestRig.h"

#include "AppView/Screens/Server/ServerAdvancedSection.h"
#include "AppView/Screens/Server/ServerDefaultProfileEditor.h"
#include "AppView/Screens/Server/ServerEndpointsList.h"
#include "AppView/Screens/Common/ServerHeroCard.h"
#include "AppView/Screens/Server/ServerModelDirectoriesEditor.h"
#include "AppView/Screens/Server/ServerStateNotice.h"
#include "AppView/Screens/Server/ServerScreen.h"
#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/VORNClient.h"
#include "Theme/Appearance.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QDir>
#include <QMessageBox>
#include <QScrollArea>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace std::chrono_literals;
using Kind = ServerTestRig::Kind;

namespace {

// The names end up in the render names, such as server-light and server-expanded-dark.
const Look screenLooks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

// The screen shown and loaded from the running server.
struct ShownScreen {
    // Needs a rig whose server is already running, because the wait below is for a completed read
    // of its settings.
    explicit ShownScreen(ServerTestRig& rig)
        : screen(rig.services)
    {
        screen.resize(760, 2000);
        screen.show();
        // Both conditions are needed: a screen that has loaded once may be reading again, and a
        // test should not act in the middle of that. EXPECT is used because gtest's fatal
        // assertions cannot stand in a constructor.
        EXPECT_TRUE(waitUntil([&] { return screen.viewModel().hasLoaded() && !screen.viewModel().isLoading(); }));
    }
    ServerScreen screen;
};

// Picks an entry as a user would. In a Qt combo box setCurrentIndex does not send activated, so it
// is emitted by hand. A missing value ends this helper through ASSERT_GE, but the calling test
// goes on.
void choose(Popup* popup, const QString& value)
{
    const int index = popup->findData(value);
    ASSERT_GE(index, 0) << value.toStdString();
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

// The height the screen takes at the render width, as the scrolling frame gives it.
int fullHeight(QWidget& screen)
{
    // Pending events and the layout are settled first, since a height taken before that could
    // belong to the previous content.
    QCoreApplication::processEvents();
    screen.layout()->activate();
    // Wrapped text makes the height depend on the width, so the 760 here must match the width that
    // the render is given.
    return screen.hasHeightForWidth() ? screen.heightForWidth(760) : screen.sizeHint().height();
}

// Lists the card's buttons in child order, marking disabled ones, as in "Working… (disabled)".
// isVisibleTo asks whether a button would show if the card did, so the result does not depend on
// the window being on screen.
QStringList heroButtons(const ServerHeroCard& card)
{
    QStringList texts;
    for (const VORNButton* button : card.findChildren<VORNButton*>()) {
        if (button->isVisibleTo(&card))
            texts << button->text() + (button->isEnabled() ? "" : " (disabled)");
    }
    return texts;
}

}

TEST(ServerScreen, PickingALogLevelSendsOneUpdateWithThatFieldAndChoosingItAgainNone)
{
    ServerTestRig rig;
    rig.startAndWait();
    ShownScreen shown(rig);
    // Drops what starting and loading sent, so the list compared at the end holds just what the
    // choices below caused.
    rig.forgetRequests();
    choose(shown.screen.logLevelChoice(), QStringLiteral("debug"));
    // The first save must reach the server before the same level is chosen again; otherwise the
    // second choice could run ahead of it.
    ASSERT_TRUE(waitUntil([&] { return !rig.settingsPosts().isEmpty(); }));
    choose(shown.screen.logLevelChoice(), QStringLiteral("debug"));
    // Picks the value the setting already has, which must send nothing either.
    choose(shown.screen.advancedSection()->keepaliveChoice(), shown.screen.viewModel().settings().sseKeepaliveMode);
    QCoreApplication::processEvents();
    // The whole list is compared, so a second update fails the test just as an extra field in the
    // first one does.
    EXPECT_EQ(rig.settingsPosts(), (QList<QJsonObject>{QJsonObject{{"log_level", "debug"}}}));
    EXPECT_FALSE(shown.screen.applyButton()->isEnabled()) << "an immediate save made Apply pending";
}

TEST(ServerScreen, ResetDefaultsThenOKThenApplySendsTheDefaults)
{
    ServerTestRig rig;
    rig.startAndWait();
    GlobalSettingsPatch earlier;
    // Two values are moved off their defaults and sent before the screen exists, so its first read
    // finds them and the reset has something to undo.
    earlier.logLevel = QStringLiteral("trace");
    earlier.samplingTopK = 3;
    runTask(rig.services.client().updateGlobalSettings(earlier));
    ShownScreen shown(rig);
    ServerScreenVM& vm = shown.screen.viewModel();
    EXPECT_EQ(vm.settings().logLevel, "trace");
    rig.forgetRequests();

    ASSERT_TRUE(shown.screen.resetButton()->isEnabled());
    shown.screen.resetButton()->click();
    ASSERT_TRUE(waitUntil([&] { return shown.screen.resetNotice() != nullptr; }));
    QMessageBox* notice = shown.screen.resetNotice();
    EXPECT_EQ(notice->text(), "Settings have been reset to defaults. Click Apply to save the changes.");
    // The button is found by its label, which ties the test to the text the user sees.
    for (QAbstractButton* button : notice->buttons()) {
        if (button->text() == "OK")
            button->click();
    }
    ASSERT_TRUE(waitUntil([&] { return !vm.showResetNotice(); }));
    // Closing the notice must not drop the defaults: they stay pending until Apply sends them.
    EXPECT_TRUE(vm.hasPendingDefaults());
    ASSERT_TRUE(shown.screen.applyButton()->isEnabled());
    shown.screen.applyButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !vm.hasPendingDefaults(); }));
    EXPECT_FALSE(vm.lastError());
    // Exactly one update, so neither the reset nor OK sent anything. It carries five fields
    // although the setup changed two: the level goes from trace back to info and top-k from 3 back
    // to 40.
    EXPECT_EQ(rig.settingsPosts(),
              (QList<QJsonObject>{QJsonObject{{"log_level", "info"}, {"sse_keepalive_mode", "comment"},
                                              {"auto_start_on_launch", true}, {"usage_history", true},
                                              {"sampling_top_k", 40}}}));
}

TEST(ServerScreen, TheServerCardGoesFromRunningThroughWorkingToStoppedOnStop)
{
    ServerTestRig rig;
    rig.startAndWait();
    ShownScreen shown(rig);
    ServerHeroCard& card = *shown.screen.heroCard();
    EXPECT_EQ(heroButtons(card), (QStringList{"Restart", "Stop"}));

    QList<QStringList> seen;
    // The working state is short-lived, so the buttons are noted at each state change instead of
    // being polled. Events are processed first because this slot may run before the card has
    // caught up with the new state.
    QObject::connect(&rig.services, &AppServices::serverStateChanged, &card, [&] {
        QCoreApplication::processEvents();
        seen << heroButtons(card);
    });
    for (VORNButton* button : card.findChildren<VORNButton*>()) {
        if (button->text() == "Stop")
            button->click();
    }
    // Waits for the stopped state and for an idle lifecycle, since the card is expected to offer
    // Start Server once the operation is over.
    ASSERT_TRUE(waitUntil([&] { return rig.server.state().kind == Kind::stopped && !rig.services.lifecycle().isBusy(); }, 30s));
    QCoreApplication::processEvents();
    ASSERT_FALSE(seen.isEmpty());
    // Only the first snapshot is compared, because how many state changes follow is not part of
    // what is tested.
    EXPECT_EQ(seen.first(), QStringList{"Working… (disabled)"});
    EXPECT_EQ(heroButtons(card), QStringList{"Start Server"});
    EXPECT_EQ(card.findChild<StatusPill*>()->status(), StatusPill::Status::stopped());
    // A server that is down is not read: no connection error lands in the footer.
    ASSERT_TRUE(waitUntil([&] { return !shown.screen.viewModel().isLoading(); }));
    EXPECT_FALSE(shown.screen.viewModel().lastError());
}

// These are static functions of a state and a config, so no server or screen is needed.
TEST(ServerHeroCard, TitlesSubtitlesAndPillsFollowTheState)
{
    AppConfig config;
    config.bindAddress = QStringLiteral("0.0.0.0");
    config.port = 12345;
    // The version is trimmed before it is used: " 1.4.2 " gives "Vorn 1.4.2", and one of blanks
    // alone leaves just the name.
    EXPECT_EQ(ServerHeroCard::title(" 1.4.2 "), "Vorn 1.4.2");
    EXPECT_EQ(ServerHeroCard::title("  "), "Vorn");
    EXPECT_EQ(ServerHeroCard::subtitle(ServerProcess::State::running(4), config), "Listening on 127.0.0.1:12345");
    EXPECT_EQ(ServerHeroCard::subtitle(ServerProcess::State::unresponsive(4), config), "Listening on 127.0.0.1:12345");
    config.bindAddress = QStringLiteral("::1");
    config.port = 8000;
    // The card puts an IPv6 address before the port without brackets, unlike the URLs in the
    // endpoints list.
    EXPECT_EQ(ServerHeroCard::subtitle(ServerProcess::State::starting(), config), "Starting on ::1:8000…");
    // A failure shows its own message instead of the address.
    EXPECT_EQ(ServerHeroCard::subtitle(ServerProcess::State::failed("Port 8000 in use"), config), "Port 8000 in use");
    EXPECT_EQ(ServerHeroCard::subtitle(ServerProcess::State::stopped(), config), "Not running");
    EXPECT_EQ(ServerHeroCard::pillStatus(ServerProcess::State::failed("x")), StatusPill::Status::error());
    EXPECT_EQ(ServerHeroCard::pillStatus(ServerProcess::State::unresponsive(1)).label, "Unresponsive");
}

TEST(ServerScreen, SectionsStartClosedAndTheDirectoryRowsNumberThemselves)
{
    ServerTestRig rig;
    {
        // The inner scope destroys this screen before the server starts, so it plays no part in
        // the checks that follow.
        ServerScreen stopped(rig.services);
        // With the server stopped, Reset Defaults waits for it.
        EXPECT_FALSE(stopped.resetButton()->isEnabled());
    }
    rig.startAndWait();
    ShownScreen shown(rig);
    ServerScreen& screen = shown.screen;
    EXPECT_FALSE(screen.profileEditor()->isExpanded());
    EXPECT_FALSE(screen.advancedSection()->isExpanded());
    EXPECT_TRUE(screen.findChild<QWidget*>("server.defaultProfile"));
    EXPECT_TRUE(screen.findChild<QWidget*>("server.usageHistory"));
    ServerScreenVM& vm = screen.viewModel();
    // Goes through the view model's edit and saves nothing; the rows must follow from the edit
    // alone.
    vm.edit(&ServerScreenVM::Settings::modelDirTexts, QStringList{"/a", "/b", "/c"});
    QCoreApplication::processEvents();
    QStringList badges;
    for (const ThemeText* text : screen.findChildren<ThemeText*>()) {
        // Badges are recognised by their text, and hidden ones are skipped. The first directory is
        // Primary and numbering starts at the second row, so three rows give Primary, #2 and #3.
        if (text->isVisibleTo(&screen) && (text->text() == "Primary" || text->text().startsWith('#')))
            badges << text->text();
    }
    EXPECT_EQ(badges, (QStringList{"Primary", "#2", "#3"}));
}

namespace {

// What the screen shows before the server has told it anything.
struct ServerStateOf {
    ServerStateNotice::Kind kind;
    bool noticeShown;
    // True when every server-only section is visible; a single hidden one makes it false.
    bool serverSectionsShown;
    bool applyEnabled;
};

// Reads what the user would see. Pending events are handled first, so callers can use it straight
// after an edit or a change of state.
ServerStateOf stateOf(ServerScreen& screen)
{
    QCoreApplication::processEvents();
    bool sections = true;
    for (QWidget* section : screen.serverOnlySections())
        sections = sections && section->isVisibleTo(&screen);
    return {screen.serverStateNotice()->kind(), screen.serverStateNotice()->isVisibleTo(&screen), sections,
            screen.applyButton()->isEnabled()};
}

}

TEST(ServerScreen, WithTheServerStoppedItSaysSoShowsNoMadeUpValuesAndOffersStart)
{
    ServerTestRig rig;  // its port is not the built-in 8000
    // Built directly because ShownScreen waits for a load, and a stopped server gives the screen
    // nothing to load.
    ServerScreen screen(rig.services);
    screen.resize(760, 1400);
    screen.show();
    ServerStateOf state = stateOf(screen);
    EXPECT_EQ(state.kind, ServerStateNotice::Kind::notRunning);
    EXPECT_EQ(screen.serverStateNotice()->title(), QStringLiteral("The server is not running"));
    // Only the port can be changed while stopped: a new listen address needs the running server.
    EXPECT_EQ(screen.serverStateNotice()->detailText(),
              QStringLiteral("Start it to see and change its settings. The port above can be changed now."));
    EXPECT_TRUE(state.noticeShown);
    EXPECT_FALSE(state.serverSectionsShown) << "built-in defaults shown as the server's values";
    EXPECT_FALSE(state.applyEnabled) << "Apply offered without an edit";
    // The port is shown without asking the server, and it must be the configured one rather than a
    // default.
    EXPECT_EQ(screen.viewModel().settings().portText, QString::number(rig.port));
    renderScreen(screen, QSize(920, 600), QStringLiteral("server-stopped"));
    // The render asked for 920 by 600, so the earlier size is set again before the test goes on.
    screen.resize(760, 1400);

    // A real edit of the port (the offline port apply) is what enables Apply.
    screen.viewModel().edit(&ServerScreenVM::Settings::portText, QString::number(rig.port + 1));
    EXPECT_TRUE(stateOf(screen).applyEnabled);
    // Putting the old number back must disable Apply again. What counts is the difference from the
    // current value, not that an edit took place: from 9000 to 9001 it is enabled, back at 9000 it
    // is not.
    screen.viewModel().edit(&ServerScreenVM::Settings::portText, QString::number(rig.port));
    EXPECT_FALSE(stateOf(screen).applyEnabled);

    ASSERT_EQ(screen.serverStateNotice()->actionButton()->text(), QStringLiteral("Start Server"));
    screen.serverStateNotice()->actionButton()->click();
    rig.waitRunning();
    // A running server is not yet a loaded screen, so the first read is awaited separately.
    ASSERT_TRUE(waitUntil([&] { return screen.viewModel().hasLoaded() && !screen.viewModel().isLoading(); }));
    state = stateOf(screen);
    EXPECT_FALSE(state.noticeShown);
    EXPECT_TRUE(state.serverSectionsShown);
    // Filling the fields from the first read must not count as an edit.
    EXPECT_FALSE(state.applyEnabled);
}

// A stop while the screen is shown (from the hero card, the tray or a terminal)
// leaves it as it is when opened with the server stopped: the notice with
// Start Server, and none of the last values shown as if they were live.
TEST(ServerScreen, AStopWhileShownLeavesItAsItOpensWithTheServerStopped)
{
    ServerTestRig rig;
    rig.startAndWait();
    ShownScreen shown(rig);
    ServerScreen& screen = shown.screen;
    // Establishes the live state first, so the checks after the stop show a change and not a
    // screen that had looked that way from the start.
    ASSERT_FALSE(stateOf(screen).noticeShown);
    ASSERT_TRUE(stateOf(screen).serverSectionsShown);

    // Stopped through the lifecycle and not through a control of the screen, so the screen has to
    // notice the change by itself.
    runTask(rig.services.lifecycle().stop());
    ASSERT_TRUE(waitUntil([&] { return rig.server.state().kind == Kind::stopped && !rig.services.lifecycle().isBusy(); }, 30s));
    ServerStateOf state = stateOf(screen);
    EXPECT_TRUE(state.noticeShown) << "the screen went on as if the server were live";
    EXPECT_EQ(state.kind, ServerStateNotice::Kind::notRunning);
    EXPECT_FALSE(state.serverSectionsShown) << "the last values shown as live";
    EXPECT_FALSE(state.applyEnabled);
    EXPECT_FALSE(screen.resetButton()->isEnabled());

    screen.serverStateNotice()->actionButton()->click();
    rig.waitRunning();
    // The earlier load had already succeeded, so this waits for the sections to be visible again
    // instead of relying on hasLoaded.
    ASSERT_TRUE(waitUntil([&] { return !screen.viewModel().isLoading() && stateOf(screen).serverSectionsShown; }, 30s));
    EXPECT_FALSE(stateOf(screen).noticeShown);
}

TEST(ServerScreen, WhileTheFirstReadRunsItShowsLoadingAndAFailedReadSaysItFailed)
{
    // Makes this one request answer late and with status 500. The delay leaves time to observe the
    // loading state, and the detail text is what the footer must show later.
    ServerTestRig rig({{"VORN_DEV_PATH_FAULTS",
                        R"({"GET /admin/api/global-settings": {"delay": 1.0, "status": 500,
                            "body": {"detail": "settings.json could not be read"}}})"}});
    rig.startAndWait();
    ServerScreen screen(rig.services);
    screen.resize(760, 1400);
    screen.show();
    // The read must be under way before the state is taken, or the loading checks could run too
    // early.
    ASSERT_TRUE(waitUntil([&] { return screen.viewModel().isLoading(); }));
    ServerStateOf state = stateOf(screen);
    EXPECT_EQ(state.kind, ServerStateNotice::Kind::loading);
    EXPECT_TRUE(state.noticeShown);
    EXPECT_FALSE(state.serverSectionsShown);
    EXPECT_FALSE(state.applyEnabled);
    EXPECT_FALSE(screen.resetButton()->isEnabled());

    // isLoading is also false before a read begins, so the error is required too as the sign that
    // the read has ended in failure.
    ASSERT_TRUE(waitUntil([&] { return !screen.viewModel().isLoading() && screen.viewModel().lastError(); }, 10s));
    state = stateOf(screen);
    EXPECT_EQ(state.kind, ServerStateNotice::Kind::failed);
    // A failed read gives no values to show, so the sections stay hidden and both buttons stay
    // disabled, as they were during loading.
    EXPECT_FALSE(state.serverSectionsShown);
    EXPECT_FALSE(state.applyEnabled);
    EXPECT_FALSE(screen.resetButton()->isEnabled());
    auto* footer = screen.findChild<FooterBar*>();
    ASSERT_NE(footer, nullptr);
    // The user reads the server's own detail text; the HTTP status is left to the tooltip.
    EXPECT_EQ(footer->errorText()->text(), QStringLiteral("settings.json could not be read"));
    EXPECT_TRUE(footer->toolTip().contains(QStringLiteral("HTTP 500")));
}

TEST(ServerScreen, ARefusedValueMarksItsFieldUntilTheUserChangesIt)
{
    ServerTestRig rig;
    rig.startAndWait();
    ShownScreen shown(rig);
    ServerScreenVM& vm = shown.screen.viewModel();
    using S = ServerScreenVM::Settings;
    // Each case names its field by member pointer, so one loop can read, edit and query the right
    // setting. 70000 is above 65535, 9 lies outside [0, 2], and "lots" is no size.
    const struct {
        const char* name;
        QString S::*field;
        const char* refused;
        const char* message;
    } cases[] = {
        {"port", &S::portText, "70000", "Port must be a number between 1 and 65535."},
        {"temperature", &S::samplingTemperatureText, "9", "Temperature must be a number in [0, 2]."},
        {"audio size", &S::maxAudioUploadSizeText, "lots", "Maximum Audio Upload Size must be a positive value such as 100MB or 1GB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Remembered so that the field can be put back to a valid value at the end of the round.
        const QString good = vm.settings().*c.field;
        vm.edit(c.field, QString::fromUtf8(c.refused));
        // A bad value still enables Apply, because it is judged on the click and not while typing.
        ASSERT_TRUE(shown.screen.applyButton()->isEnabled());
        shown.screen.applyButton()->click();
        // Checked straight after the click without waiting, so the refusal has to be raised within
        // the click itself.
        EXPECT_EQ(vm.lastError(), QString::fromUtf8(c.message));
        EXPECT_TRUE(vm.isRefused(c.field));
        // The port field is marked when the port is the refused value and stays unmarked in the
        // other two cases.
        EXPECT_EQ(shown.screen.portInput()->isInvalid(), c.field == &S::portText);
        if (c.field == &S::portText) {
            const QString dir = QStringLiteral(VORN_APPVIEW_RENDER_DIR);
            QDir().mkpath(dir);
            EXPECT_TRUE(shown.screen.portInput()->parentWidget()->grab().save(dir + QStringLiteral("/server-port-refused.png")));
        }
        // Restoring the value must clear both the mark and the message without another Apply.
        vm.edit(c.field, good);
        EXPECT_FALSE(vm.isRefused(c.field));
        EXPECT_FALSE(vm.lastError());
        EXPECT_FALSE(shown.screen.portInput()->isInvalid());
    }
}

TEST(ServerScreen, RendersLightAndDark)
{
    ServerTestRig rig;
    rig.startAndWait();
    for (const Look& look : screenLooks) {
        // Declared before the screen, so the look is set when the widgets are built and is
        // destroyed after them at the end of each round.
        Appearance appearance(look.scheme, false);
        ShownScreen shown(rig);
        shown.screen.viewModel().addModelDirectory(QStringLiteral("/srv/shared-models"));
        // Takes the focus away so that no caret or focus frame gets into the image.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        // The height is worked out for each render, because opening the two sections below makes
        // the screen taller.
        renderScreen(shown.screen, QSize(760, fullHeight(shown.screen)), QStringLiteral("server-") + look.name);
        shown.screen.profileEditor()->setExpanded(true);
        shown.screen.advancedSection()->setExpanded(true);
        // Set by hand so that the expanded render includes the footer with an error in it.
        shown.screen.viewModel().setLastError(QStringLiteral("Port must be a number between 1 and 65535."));
        renderScreen(shown.screen, QSize(760, fullHeight(shown.screen)), QStringLiteral("server-expanded-") + look.name);
    }
}

// In a URL an IPv6 host stands in brackets and the percent sign before its zone is written as %25,
// so fe80::1%en0 becomes [fe80::1%25en0].
TEST(ServerScreen, TheEndpointsListShowsABracketedScopedIPv6Host)
{
    ServerEndpointsList list;
    list.setEndpoint(QStringLiteral("fe80::1%en0"), 8000);
    EXPECT_EQ(list.addresses(), (QStringList{"http://[fe80::1%25en0]:8000/v1", "http://[fe80::1%25en0]:8000",
                                             "http://[fe80::1%25en0]:8000/health", "http://[fe80::1%25en0]:8000/metrics"}));
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        QWidget frame;
        auto* column = new QVBoxLayout(&frame);
        column->setContentsMargins(0, 12, 0, 6);
        // Adding it to the layout makes the frame its parent, so it is deleted along with the
        // frame in each round.
        auto* shown = new ServerEndpointsList;
        shown->setEndpoint(QStringLiteral("fe80::1%en0"), 8000);
        column->addWidget(shown);
        renderScreen(frame, QSize(620, frame.sizeHint().height()), QStringLiteral("server-endpoints-ipv6-") + look.name);
    }
}

TEST(ServerScreen, AFailedBasePathMoveKeepsItsMessageWhileTheServerIsDown)
{
    ServerTestRig rig;
    rig.startAndWait();
    ShownScreen shown(rig);
    ServerScreenVM& vm = shown.screen.viewModel();
    // Enters a base path, applies it and waits for the failure both callers expect. An ASSERT in
    // here leaves just the lambda, not the test.
    const auto apply = [&](const QString& base) {
        vm.edit(&ServerScreenVM::Settings::basePathText, base);
        ASSERT_TRUE(shown.screen.applyButton()->isEnabled());
        shown.screen.applyButton()->click();
        // The message may appear while the operation is still winding down, so an idle lifecycle
        // and a finished move are awaited as well before the server's state is read.
        ASSERT_TRUE(waitUntil([&] { return vm.lastError() && !rig.services.lifecycle().isBusy() && !vm.isMovingBasePath(); }, 30s));
        QCoreApplication::processEvents();
    };

    // Refused before anything stops: the message shows and the server runs on.
    const QString taken = rig.home.file(QStringLiteral("taken"));
    // One file is enough to make the folder count as used, and its name must appear in the
    // message.
    TestFiles::writeText(taken + QStringLiteral("/notes.txt"), "mine");
    apply(taken);
    EXPECT_EQ(vm.lastError(), taken + " (1 item: notes.txt) already exists and isn't empty. Pick an unused folder.");
    EXPECT_EQ(rig.server.state().kind, Kind::running);

    // The move itself fails: the server stays down and the message stays.
    rig.services.renameFolder = [](const QByteArray&, const QByteArray&) {
        // EACCES is a failure the move has to report, unlike EXDEV, which stands for a rename
        // across devices.
        errno = EACCES;
        return -1;
    };
    apply(rig.home.file(QStringLiteral("elsewhere")));
    EXPECT_TRUE(vm.lastError()->startsWith(QStringLiteral("Move failed: "))) << vm.lastError()->toStdString();
    // The rename comes after the server was stopped, so this failure leaves it down, whereas the
    // refusal above came before the stop.
    EXPECT_EQ(rig.server.state().kind, Kind::stopped);
    // The data must still be at the old base after the failed move.
    EXPECT_TRUE(QFileInfo::exists(rig.base + QStringLiteral("/models/m1/config.json")));
    EXPECT_TRUE(shown.screen.applyButton()->isEnabled()) << "the move is still pending";
}
