// Every screen of the sidebar walked by keyboard through the X server (XTest
// on the test's own desktop with openbox) in the main window at the size it
// opens, against the development server: Tab, then Shift+Tab, and after each
// step the keys are on a shown, focusable control in view, inside the screen
// or the left column, that looks different while it has them (the focus ring).
// A control of the screen that Tab never reaches is reported too.
#include "AppView/ModelSettings/ModelSettingsTestSupport.h"

#include "AppView/AppServices.h"
#include "AppView/AppServicesFactories.h"
#include "Support/ImageChanges.h"
#include "Support/TempHome.h"

#include "AppView/AppSection.h"
#include "AppView/AppView.h"
#include "AppView/ModelSettingsPage.h"
#include "AppView/SettingsSidebar.h"
#include "AppView/X11/ActiveSection.h"
#include "Support/X11/X11Input.h"
#include "Theme/FocusKeeper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;

// The application's own screens (models, benchmarks, Ask AI) on a development
// server with models; no update checks.
struct WalkServices {
    WalkServices()
    {
        AppServicesFactories factories = AppServicesFactories::standard();
        factories.updates = nullptr;
        AppConfig config;
        config.basePath = fixture.server.basePath();
        config.port = fixture.server.port();
        config.apiKey = fixture.client->apiKey();
        services = std::make_unique<AppServices>(config, nullptr, factories);
    }

    TempHome home;
    ModelSettingsServer fixture;
    std::unique_ptr<AppServices> services;
};

// A screen of the sidebar, or a page of a model's settings (opened from Models).
struct WalkCase {
    std::string name;
    AppSection section;
    bool modelSettings = false;
    std::optional<ModelSettingsPage> page;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

QList<WalkCase> allScreens()
{
    QList<WalkCase> cases;
    for (AppSection section : AppSections::all())
        cases.append({AppSections::id(section).toStdString(), section, false, std::nullopt});
    cases.append({"model_settings", AppSection::models, true, std::nullopt});
    const std::pair<const char*, ModelSettingsPage> pages[] = {
        {"model_settings_profiles", ModelSettingsPage::profiles},
        {"model_settings_acceleration", ModelSettingsPage::acceleration},
        {"model_settings_memory", ModelSettingsPage::memory},
        {"model_settings_advanced", ModelSettingsPage::advanced},
        {"model_settings_experimental", ModelSettingsPage::experimental}};
    for (const auto& [name, page] : pages)
        cases.append({name, AppSection::models, true, page});
    return cases;
}

class KeyboardWalk : public testing::TestWithParam<WalkCase> {
protected:
    // One step of the walk: where the keys went, and that it is a home for them.
    QWidget* step(const char* key, QWidget* before)
    {
        xdotool({QStringLiteral("key"), QString::fromLatin1(key)});
        waitUntil([&] { return QApplication::focusWidget() != before; }, 5s);
        QWidget* now = QApplication::focusWidget();
        if (!now) {
            ADD_FAILURE() << key << " from " << controlName(before).toStdString() << " left no focus";
            return nullptr;
        }
        QWidget* sidebar = window.sidebar();
        const bool inside = window.scaffold()->isAncestorOf(now) || now == static_cast<QWidget*>(window.searchField())
                            || now == sidebar || sidebar->isAncestorOf(now);
        EXPECT_TRUE(inside) << controlName(now).toStdString() << " is outside the screen and the left column";
        EXPECT_TRUE(now->isVisible() && !now->visibleRegion().isEmpty()) << controlName(now).toStdString() << " is not in view";
        EXPECT_TRUE(now->focusPolicy() & Qt::TabFocus) << controlName(now).toStdString() << " takes no Tab";
        return now;
    }

    // The control's look with the keys against its look once they left it.
    void expectRing(const QPointer<QWidget>& control, const QImage& focused)
    {
        if (!control || !control->isVisible() || !ringChecked.contains(control.data()) || ringChecked[control.data()])
            return;
        ringChecked[control.data()] = true;
        EXPECT_GT(clearlyChangedPixels(focused, control->grab().toImage()), 6)
            << controlName(control).toStdString() << " draws no focus ring";
    }

    void walk(const char* key, int steps, QSet<QWidget*>& reached)
    {
        QWidget* at = QApplication::focusWidget();
        QPointer<QWidget> previous;
        QImage previousLook;
        for (int i = 0; i < steps; ++i) {
            QWidget* now = step(key, at);
            if (!now)
                return;
            if (now == at)
                continue;  // a lone control, or a key not handled yet: no look to compare
            expectRing(previous, previousLook);
            reached.insert(now);
            ringChecked.insert(now, ringChecked.value(now, false));
            previous = now;
            previousLook = now->grab().toImage();
            at = now;
        }
    }

    WalkServices app;
    AppView window{*app.services};
    QHash<QWidget*, bool> ringChecked;
};

TEST_P(KeyboardWalk, EveryStepLandsOnAShownControlThatDrawsARing)
{
    if (GetParam().modelSettings) {
        app.services->setModelDetailID(ModelSettingsServer::plain);
        app.services->setModelDetailPage(GetParam().page);
    }
    QWidget* screen = openActiveSection<QWidget>(window, GetParam().section);
    ASSERT_NE(screen, nullptr);
    // The pointer away from the window: no hover changes a control's look.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("1010"), QStringLiteral("590")});
    spin(1500);  // the screen's first replies
    window.sidebar()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return window.sidebar()->hasFocus(); }));
    QList<QWidget*> controls;
    for (QWidget* widget : screen->findChildren<QWidget*>())
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
            controls.append(widget);
    const int steps = int(controls.size()) + 4;


    QSet<QWidget*> reached;
    walk("Tab", steps, reached);
    for (QWidget* control : controls) {
        if (control->isVisible()) {
            EXPECT_TRUE(reached.contains(control)) << "Tab never reaches " << controlName(control).toStdString();
        }
    }
    QSet<QWidget*> reachedBack;
    walk("shift+Tab", steps, reachedBack);
}

INSTANTIATE_TEST_SUITE_P(Sidebar, KeyboardWalk, testing::ValuesIn(allScreens()),
                         [](const testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

}
