// Page Down and Page Up scroll the shown settings page in the main window at
// 920×600 wherever the keys are: in the sidebar, in the search field, on a
// button of the page. None of those has a use of its own for them.
#include "AppViewFixture.h"

#include "AppView/AppView.h"
#include "AppView/ContentScaffold.h"
#include "AppView/SettingsSidebar.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Theme/Components/VORNButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct KeysPlace {
    const char* name;
    std::function<QWidget*(AppView&)> widget;
};

void PrintTo(const KeysPlace& place, std::ostream* os) { *os << place.name; }

// The first button of the page that shows at the page's top.
QWidget* pageButton(AppView& window)
{
    QScrollArea* area = window.scaffold()->scrollArea();
    for (VORNButton* button : area->widget()->findChildren<VORNButton*>()) {
        const QRect inViewport(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
        if (button->isVisible() && button->isEnabled() && area->viewport()->rect().contains(inViewport))
            return button;
    }
    return nullptr;
}

const KeysPlace places[] = {
    {"Sidebar", [](AppView& window) -> QWidget* { return window.sidebar(); }},
    {"SearchField", [](AppView& window) -> QWidget* { return window.searchField(); }},
    {"PageButton", pageButton},
};

class PageKeysTest : public testing::TestWithParam<KeysPlace> {
protected:
    DevServer server;
    AppViewFixture app{server.port()};
};

}

TEST_P(PageKeysTest, PageDownAndPageUpScrollTheShownPage)
{
    AppView window(*app.services);
    window.resize(920, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    window.viewModel().select(AppSection::integrations);
    QScrollBar* bar = window.scaffold()->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > bar->pageStep(); }, std::chrono::seconds(20)))
        << "the page should be longer than the window";

    QWidget* place = GetParam().widget(window);
    ASSERT_NE(place, nullptr);
    place->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    bar->setValue(0);
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);

    QTest::keyClick(keys, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep()) << "Page Down in " << keys->metaObject()->className();
    QTest::keyClick(keys, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), std::min(2 * bar->pageStep(), bar->maximum()));
    QTest::keyClick(keys, Qt::Key_PageUp);
    QTest::keyClick(keys, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 0) << "Page Up in " << keys->metaObject()->className();
    EXPECT_EQ(window.scaffold()->section(), AppSection::integrations) << "the keys left the section as it was";
}

INSTANTIATE_TEST_SUITE_P(Places, PageKeysTest, testing::ValuesIn(places),
                         [](const auto& info) { return std::string(info.param.name); });
