/*
 * Drives the real settings window through its widgets and checks what the user would see: the
 * shown section, title, search results, focus, update sheet and layout. Input arrives as clicks,
 * text and key events on the window, or as changes made on the services and the fake update
 * controller, which the window must follow. Expectations are then read from the widgets, the view
 * model and the services, so that a break between any two of them shows up. Much of the work
 * happens in the event loop, so tests process events or wait before they read geometry or delayed
 * results. One test builds a bare ContentScaffold instead, to control the height of its content.
 */
#include "AppViewFixture.h"

#include "AppView/AppView.h"
#include "AppView/ContentScaffold.h"
#include "AppView/Screens/Logs/LogsScreen.h"
#include "AppView/Screens/Common/PlaceholderScreen.h"
#include "AppView/ViewModels/Logs/LogsScreenVM.h"
#include "AppView/SettingsSearchResultRow.h"
#include "AppView/SettingsSearchResults.h"
#include "AppView/SettingsSidebar.h"
#include "AppView/SidebarRow.h"
#include "AppView/UpdateConfirmationSheet.h"
#include "Support/RunTask.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/VORNButton.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

#include "ScreenRender.h"

#include <gtest/gtest.h>

namespace {

// Delivers a key press straight to the target, whether or not it has the focus, and sends no
// release. The event can live on the stack because sendEvent returns only after delivery. A press
// the target ignores travels on to its parents, as with a real key.
void press(QWidget* target, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

// The window refers to the services of the AppViewFixture base, so it is created after them. As a
// member of the derived class it is also destroyed before them.
class AppViewTest : public testing::Test, protected AppViewFixture {
protected:
    void SetUp() override
    {
        window = std::make_unique<AppView>(*services);
        window->show();
        // Lets the layout and other posted events of the first show run, so each test starts from
        // a settled window.
        QCoreApplication::processEvents();
    }
    std::unique_ptr<AppView> window;
};

}

TEST_F(AppViewTest, ShowsEverySectionOnceAndIsFixedInWidth)
{
    // Counts the listed sections, not the distinct ones: a section listed in two groups raises the
    // sum just as a new one does, so a change to the groups needs a new number below.
    int rows = 0;
    for (const auto& group : SettingsSidebar::groups()) {
        for (AppSection section : group.sections) {
            ASSERT_NE(window->sidebar()->row(section), nullptr);
            ++rows;
        }
    }
    EXPECT_EQ(rows, 16);
    EXPECT_EQ(window->sidebar()->row(AppSection::about)->text(), "About Vorn");
    // Equal minimum and maximum width are what fix the width; the height has a lower bound only.
    EXPECT_EQ(window->minimumWidth(), 920);
    EXPECT_EQ(window->maximumWidth(), 920);
    EXPECT_EQ(window->minimumHeight(), 600);
    EXPECT_EQ(window->scaffold()->title(), "Status");
    EXPECT_NE(window->scaffold()->screen()->findChild<QWidget*>(), nullptr);
}

TEST_F(AppViewTest, ClickingASectionShowsItsScreenAndTitle)
{
    window->sidebar()->row(AppSection::logs)->click();
    EXPECT_EQ(window->viewModel().selection(), AppSection::logs);
    EXPECT_EQ(window->scaffold()->title(), "Logs");
    EXPECT_EQ(window->scaffold()->layout(), ContentScaffold::Layout::logs);
    EXPECT_EQ(window->scaffold()->screen()->objectName(), "logs-screen");
    EXPECT_TRUE(window->sidebar()->row(AppSection::logs)->isSelected());
    EXPECT_FALSE(window->sidebar()->row(AppSection::status)->isSelected());
}

TEST_F(AppViewTest, TypingShowsResultsAndReturnOpensTheFirst)
{
    window->searchField()->setFocus();
    // No events are processed before the next check, so the results must appear directly from the
    // field's text change.
    window->searchField()->setText("oom");
    ASSERT_TRUE(window->searchResults()->isVisible());
    ASSERT_FALSE(window->searchResults()->rows().isEmpty());
    const SettingsSearchResultRow* first = window->searchResults()->rows().first();
    // The row's name carries the key of the setting it opens. This ties the first hit for \"oom\"
    // to Performance before Return is pressed, so the selection checked afterwards has a known
    // cause.
    EXPECT_TRUE(first->objectName().startsWith("settings-search-result-sidebar.performance:"));
    press(window->searchField(), Qt::Key_Return);
    EXPECT_EQ(window->viewModel().selection(), AppSection::performance);
    EXPECT_EQ(window->scaffold()->title(), "Performance");
    EXPECT_TRUE(window->searchResults()->isVisible()); // the results stay, the opened one highlighted
    EXPECT_TRUE(window->searchResults()->rows().first()->isSelected());

    // A query of blanks counts as no query: the sidebar returns although the field still holds
    // three spaces.
    window->searchField()->setText("   ");
    EXPECT_TRUE(window->sidebar()->isVisible());
    EXPECT_FALSE(window->searchResults()->isVisible());
}

TEST_F(AppViewTest, DownMovesTheHighlightAndAClickOpensThatResult)
{
    window->searchField()->setText("tool calling");
    // Typing highlights nothing, so the first Down lands on row 0 and the second on row 1. The
    // click on row 2 then shows that a click opens its own row and not the highlighted one.
    press(window->searchField(), Qt::Key_Down);
    press(window->searchField(), Qt::Key_Down);
    const QList<SettingsSearchResultRow*> rows = window->searchResults()->rows();
    ASSERT_GE(rows.size(), 3);
    EXPECT_TRUE(rows[1]->isSelected());
    rows[2]->click();
    EXPECT_EQ(window->viewModel().selection(), AppSection::askAI);
    EXPECT_EQ(services->askAIPage(), rows[2]->entry().askAIPage);
    // Pins which page the third result leads to. If the ranking of results changes, the test stops
    // here instead of failing on the titles below.
    ASSERT_EQ(rows[2]->entry().askAIPage, AskAIPage::voiceAdvanced);
    EXPECT_EQ(window->scaffold()->title(), "Advanced Settings");
    EXPECT_EQ(window->scaffold()->subtitle(), "Ask via Voice");
}

// Esc empties a typed query from the field or the results list: the sidebar
// comes back with the shown section still selected and the keys in the field.
// With the query empty, Esc goes on to the window.
TEST_F(AppViewTest, EscClearsATypedQueryAndPassesOnOnceItIsEmpty)
{
    window->activateWindow();
    // Widgets report focus only in an active window, so the focus checks below depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->sidebar()->row(AppSection::network)->click();
    // Counts the Esc presses that get as far as the window and lets each event through. The type
    // is tested before the cast, since only key events may be read as QKeyEvent; the
    // shortcut-override event that Qt sends ahead of a press has another type and is not counted.
    struct EscapesSeen : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
            return false;
        }
    } reachedWindow;
    window->installEventFilter(&reachedWindow);
    const std::pair<const char*, QWidget*> keysIn[] = {{"the field", window->searchField()},
                                                       {"the results", window->searchResults()}};
    // The same sequence runs with the keys in the field and in the results list. The query is
    // typed in the field both times, then the focus moves to the widget under test.
    for (const auto& [where, holder] : keysIn) {
        SCOPED_TRACE(where);
        window->searchField()->setFocus();
        QTest::keyClicks(window->searchField(), QStringLiteral("proxy"));
        ASSERT_TRUE(window->searchResults()->isVisible());
        holder->setFocus();
        ASSERT_TRUE(holder->hasFocus());
        // Starts from zero after the typing, because the previous round ended with one Esc at the
        // window.
        reachedWindow.count = 0;

        QTest::keyClick(holder, Qt::Key_Escape);
        EXPECT_TRUE(window->searchField()->text().isEmpty());
        EXPECT_TRUE(window->viewModel().query().isEmpty());
        EXPECT_TRUE(window->sidebar()->isVisible());
        EXPECT_FALSE(window->searchResults()->isVisible());
        EXPECT_EQ(window->viewModel().selection(), AppSection::network);
        EXPECT_TRUE(window->sidebar()->row(AppSection::network)->isSelected());
        // Even when Esc was pressed in the results list, which is now hidden, the focus must end
        // up in the field so that typing can go on.
        EXPECT_EQ(QApplication::focusWidget(), window->searchField());
        EXPECT_EQ(reachedWindow.count, 0) << "the Esc that cleared the query went on";

        // The second Esc goes to whatever holds the focus now. With the query empty it must climb
        // unhandled to the window, and exactly once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(reachedWindow.count, 1) << "Esc with nothing typed was taken";
        EXPECT_EQ(window->viewModel().selection(), AppSection::network);
    }
}

TEST_F(AppViewTest, ReturnOutsideTheSearchIsNotConsumed)
{
    // The query has results waiting, so a Return wrongly taken by the search would open one and
    // move the selection away from Status.
    window->searchField()->setText("port");
    window->sidebar()->setFocus();
    press(window->scaffold(), Qt::Key_Return);
    EXPECT_EQ(window->viewModel().selection(), AppSection::status);
}

TEST_F(AppViewTest, AServerAnchorIsServedOnceTheServerScreenShows)
{
    services->setRequestedServerAnchor(ServerAnchor::usageHistory);
    // Gives a premature serving the chance to happen before the anchor is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(services->requestedServerAnchor(), ServerAnchor::usageHistory); // Status shown: stays pending
    services->setRequestedSection(AppSection::server);
    EXPECT_EQ(window->scaffold()->title(), "Server");
    // The anchor is cleared only after the scaffold's short scroll delay, so this has to wait,
    // while the title changes at once.
    EXPECT_TRUE(waitUntil([&] { return !services->requestedServerAnchor(); }));
}

TEST_F(AppViewTest, TheSheetFollowsTheControllersOffer)
{
    // The offer alone opens the sheet; the state is set as well because it decides how the
    // controller answers the Install click.
    updates->setState(UpdateCheckState::available(offer("3.0.0", false)));
    updates->setConfirmationUpdate(offer("3.0.0", false));
    ASSERT_NE(window->sheet(), nullptr);
    EXPECT_TRUE(window->sheet()->isVisible());
    EXPECT_EQ(window->sheet()->update().version, "3.0.0");

    // Install of a release without a disk image keeps the sheet open with the error.
    window->sheet()->installButton()->click();
    ASSERT_NE(window->sheet(), nullptr);
    EXPECT_EQ(window->sheet()->errorText(), "No installable DMG was attached to this release.");

    // Another version replaces the sheet; the platform's dismissal clears the offer.
    updates->setConfirmationUpdate(offer("3.1.0"));
    // The sheet is asked for again after each change of the offer, since a pointer kept from
    // before may belong to a sheet that has been replaced.
    ASSERT_NE(window->sheet(), nullptr);
    EXPECT_EQ(window->sheet()->update().version, "3.1.0");
    window->sheet()->reject();
    EXPECT_EQ(window->sheet(), nullptr);
    EXPECT_EQ(updates->confirmationUpdate(), std::nullopt);
}

TEST(ContentScaffold, ScrollsTheAnchoredGroupToTheTopAndReportsItServed)
{
    ContentScaffold scaffold;
    scaffold.resize(725, 600);
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    // Eight groups of 300 px make at least 2400 px of content for a 600 px scaffold. The top of
    // group 5 lies at 1500 px or lower with at least 900 px from there to the end, so the bar can
    // bring it right to the top; a group near the end could not get there.
    for (int i = 0; i < 8; ++i) {
        auto* group = new QWidget;
        group->setFixedHeight(300);
        if (i == 5)
            group->setObjectName("server.usageHistory");
        column->addWidget(group);
    }
    scaffold.setScreen(screen, AppSection::server, false);
    scaffold.show();
    QCoreApplication::processEvents();
    bool served = false;
    scaffold.scrollToAnchor("server.usageHistory", [&] { served = true; });
    EXPECT_FALSE(served); // not before the short delay
    ASSERT_TRUE(waitUntil([&] { return served; }));
    QWidget* target = screen->findChild<QWidget*>("server.usageHistory");
    // Measured inside the scrolled content, so the value does not depend on how far the view has
    // scrolled and can be compared with the bar.
    const int top = target->mapTo(scaffold.scrollArea()->widget(), QPoint(0, 0)).y();
    // Waits for the exact position, so scrolling still under way when the callback ran can finish.
    EXPECT_TRUE(waitUntil([&] { return scaffold.scrollArea()->verticalScrollBar()->value() == top; }));
    // The scaffold is 725 px wide, so this shows that the screen is held to 720 px and not
    // stretched.
    EXPECT_LE(screen->width(), 720);

    // Layouts without the scroll view neither scroll nor serve.
    served = false;
    scaffold.setScreen(new QWidget, AppSection::logs, false);
    scaffold.scrollToAnchor("server.usageHistory", [&] { served = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(served);
}

// Tab reaches the section list; its selected row must show that the arrow keys now act on it.
TEST_F(AppViewTest, TheSelectedRowShowsWhenTheListHasTheFocus)
{
    window->activateWindow();
    // Pending repaints run first, then the row is captured as an image, so any visible difference
    // counts, whatever way the row draws its focus.
    const auto look = [](QWidget* row) {
        QCoreApplication::processEvents();
        return row->grab().toImage();
    };
    SidebarRow* selected = window->sidebar()->row(AppSection::status);
    SidebarRow* other = window->sidebar()->row(AppSection::logs);
    // The reference images are taken with the focus in the search field, so the later comparison
    // differs only in where the focus is.
    window->searchField()->setFocus();
    ASSERT_TRUE(window->searchField()->hasFocus());
    const QImage selectedAway = look(selected);
    const QImage otherAway = look(other);
    window->sidebar()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(window->sidebar()->hasFocus());
    EXPECT_NE(look(selected), selectedAway);
    // The unselected row is the control: the list gaining focus must not change it.
    EXPECT_EQ(look(other), otherAway);
}

TEST_F(AppViewTest, TabWalksOnlyTheStopsThatShowTheirFocus)
{
    window->activateWindow();
    window->sidebar()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(window->sidebar()->hasFocus());
    // The shown screen's own controls come between the sidebar and the search
    // field; the frames around them (the scroll area, the content) never do.
    QList<QWidget*> visited;
    // Tabs until the focus is back at the sidebar. The limit of 40 stops ends the loop if the
    // chain never returns, and the check on the last stop then fails.
    while (visited.size() < 40 && (visited.isEmpty() || visited.last() != window->sidebar())) {
        press(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    ASSERT_GE(visited.size(), 2);
    EXPECT_EQ(visited.last(), window->sidebar());
    EXPECT_EQ(visited[visited.size() - 2], window->searchField());
    // Leaves out the last two stops, the search field and the sidebar, which is itself a scroll
    // area. With five stops, indexes 0 to 2 are checked.
    for (qsizetype i = 0; i + 2 < visited.size(); ++i)
        EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(visited[i]), nullptr) << visited[i]->metaObject()->className();
}

TEST_F(AppViewTest, EverySectionFitsTheSidebarAtTheSmallestHeight)
{
    window->resize(window->minimumWidth(), window->minimumHeight());
    QCoreApplication::processEvents();
    const auto* sidebar = window->sidebar();
    // A scroll bar maximum of 0 means there is nothing left to scroll, so the whole list is
    // visible.
    EXPECT_EQ(sidebar->verticalScrollBar()->maximum(), 0)
        << "content " << sidebar->widget()->sizeHint().height() << " in " << sidebar->viewport()->height();
}

// The Logs screen has no page scroll view: its pane takes the height the window
// gives, table and raw text alike, at the smallest and at a tall window.
TEST_F(AppViewTest, TheLogsPaneFillsTheWindowsHeight)
{
    window->sidebar()->row(AppSection::logs)->click();
    auto* logs = qobject_cast<LogsScreen*>(window->scaffold()->screen());
    ASSERT_NE(logs, nullptr);
    // The line is fed directly to the view model, so both panes have content without a server.
    logs->viewModel().apply(QStringLiteral("2024-03-01 10:00:00,000 - vorn - INFO - started\n"), 1);
    // No server answers: the failed fetch's error stands in the footer.
    ASSERT_TRUE(waitUntil([&] { return logs->findChild<FooterBar*>() != nullptr; }));
    for (int height : {600, 920}) {
        for (LogViewMode mode : {LogViewMode::table, LogViewMode::raw}) {
            logs->viewModel().setViewMode(mode);
            window->resize(920, height);
            // A resize or a switch of view can post layout work that posts more in turn, so one
            // pass may not settle the geometry.
            for (int pass = 0; pass < 3; ++pass)
                QCoreApplication::processEvents();
            // The cast gives both branches of the conditional a common pointer type.
            QWidget* pane = mode == LogViewMode::table ? static_cast<QWidget*>(logs->table()) : logs->rawPane();
            // This is the first y below the pane in window coordinates. At a height of 600 it must
            // be greater than 540 yet no greater than the footer's top, and the footer itself must
            // end by 600.
            const int paneBottom = pane->mapTo(window.get(), QPoint(0, pane->height())).y();
            EXPECT_GT(paneBottom, height - 60) << "the pane ends " << height - paneBottom << " px above the bottom of a "
                                               << height << " px window";
            // The whole screen fits: the pane ends above the footer's error, inside the window.
            const auto* footer = logs->findChild<FooterBar*>();
            ASSERT_NE(footer, nullptr);
            const int footerTop = footer->mapTo(window.get(), QPoint(0, 0)).y();
            EXPECT_LE(paneBottom, footerTop);
            EXPECT_LE(footerTop + footer->height(), height);
            const QString name = QStringLiteral("appview-logs-%1-%2")
                                     .arg(mode == LogViewMode::table ? QStringLiteral("table") : QStringLiteral("raw"))
                                     .arg(height);
            // Each combination gets its own name, such as appview-logs-table-600.
            renderScreen(*window, QSize(920, height), name);
        }
    }
}
