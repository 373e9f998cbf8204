// Where the keys go after an action that rebuilds, disables, hides or replaces
// what had them, by real keys and clicks through the X server (XTest on the
// test's own desktop with openbox) in the main window against the development
// server: on a shown control in view in the same row or section (or the
// sidebar, when the screen goes), never on the sidebar's search, the next Tab
// stays out of the search too, and the page does not move under the pointer.
#include "AppView/ModelSettings/ModelSettingsScreenFixture.h"
#include "AppView/OpenedAppView.h"
#include "AppView/ServerTestRig.h"
#include "AppView/Screens/Integrations/IntegrationsApplicationsSection.h"
#include "AppView/Screens/Integrations/IntegrationsEnginesSection.h"
#include "AppView/Screens/Integrations/IntegrationsWebSearchSection.h"
#include "AppView/Screens/Integrations/IntegrationsScreen.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchScreenVM.h"

#include "AppView/AppView.h"
#include "AppView/X11/ActiveSection.h"
#include "AppView/Screens/Benchmarks/ThroughputBenchConfiguration.h"
#include "AppView/Screens/Common/ServerHeroCard.h"
#include "AppView/Screens/Benchmarks/ThroughputBenchScreen.h"
#include "AppView/Screens/Integrations/IntegrationsMCPSection.h"
#include "AppView/Screens/Integrations/IntegrationsToolTile.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "AppView/Screens/ModelSettings/ActiveProfileBanner.h"
#include "AppView/Screens/ModelSettings/GenerationSection.h"
#include "AppView/Screens/ModelSettings/ProfileChip.h"
#include "AppView/Screens/ModelSettings/ProfileDetailCard.h"
#include "AppView/Screens/ModelSettings/ProfilesTab.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "AppView/Screens/Security/SecurityScreen.h"
#include "AppView/Screens/Server/ServerDefaultProfileEditor.h"
#include "AppView/Screens/Server/ServerScreen.h"
#include "AppView/SettingsSidebar.h"
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"
#include "AppView/ViewModels/Security/SecurityScreenVM.h"
#include "AppView/ViewModels/Security/SecuritySubKeyFormVM.h"
#include "Support/SyncReply.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/FocusKeeper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QScrollArea>
#include <QScrollBar>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fixture = ModelSettingsServer;

void key(const char* name) { xdotool({QStringLiteral("key"), QString::fromLatin1(name)}); }

void clickOn(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

QAbstractButton* buttonLabelled(QWidget* area, const QString& label)
{
    for (QAbstractButton* button : area->findChildren<QAbstractButton*>())
        if (button->isVisible() && (button->text() == label || button->accessibleName() == label))
            return button;
    return nullptr;
}

// The window an action runs in, with the server behind it, and where the
// pointer was when the action's last key or click went.
struct Rig {
    virtual ~Rig() = default;
    virtual AppView& window() = 0;

    // Notes the control under the pointer and its place, before the action's last key or click.
    void markPointer(QPoint global)
    {
        xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
        pointer = global;
        QWidget* under = QApplication::widgetAt(global);
        underKind = under ? QString::fromLatin1(under->metaObject()->className()) : QString();
        underTop = under ? under->mapToGlobal(QPoint(0, 0)).y() : 0;
    }

    std::optional<QPoint> pointer;
    QString underKind;
    int underTop = 0;
};

// A model's settings and the rest of the window over the model settings fixture.
struct ModelsRig : Rig {
    AppView& window() override { return shown; }
    ModelSettingsScreenFixture app;
    AppView shown{*app.services};
};

// The window over the model settings fixture's server with the benchmark screens' models.
struct BenchRig : Rig {
    BenchRig()
    {
        AppConfig config;
        config.basePath = fixture.server.basePath();
        config.port = fixture.server.port();
        config.apiKey = fixture.client->apiKey();
        AppServicesFactories factories;
        factories.throughputBench = [](QObject* parent) { return new ThroughputBenchScreenVM(parent); };
        services = std::make_unique<AppServices>(config, nullptr, factories);
        shown = std::make_unique<AppView>(*services);
    }
    AppView& window() override { return *shown; }
    TempHome home;
    ModelSettingsServer fixture;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AppView> shown;
};

// The window over a server the supervisor runs, so it can be stopped.
struct SupervisedRig : Rig {
    SupervisedRig() { server.startAndWait(); }
    AppView& window() override { return shown; }
    ServerTestRig server;
    AppView shown{server.services};
};

// Makes the window, does the action; answers where the keys should end: the
// screen shown then (by default), the row or section acted in, or another
// part of the window.
struct ActionCase {
    const char* name;
    std::function<std::unique_ptr<Rig>()> make;
    std::function<void(Rig&)> act;
    std::function<QList<QWidget*>(Rig&)> homes = [](Rig& rig) { return QList<QWidget*>{rig.window().scaffold()->screen()}; };
    // A digit typed next must change no global setting but the focused field's (read back from the server).
    bool typesADigit = false;
};

template<typename R>
std::function<std::unique_ptr<Rig>()> make()
{
    return [] { return std::unique_ptr<Rig>(new R); };
}

template<typename R>
std::function<void(Rig&)> on(void (*act)(R&))
{
    return [act](Rig& rig) { act(static_cast<R&>(rig)); };
}

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

ModelSettingsScreen* openModel(ModelsRig& rig, std::optional<ModelSettingsPage> page)
{
    rig.app.services->setModelDetailID(Fixture::plain);
    rig.app.services->setModelDetailPage(page);
    auto* screen = openActiveSection<ModelSettingsScreen>(rig.shown, AppSection::models);
    if (screen)
        ModelSettingsScreenFixture::waitLoaded(*screen, Fixture::plain);
    return screen;
}

// Space on a profile chip, Tab to Apply, Return.
void applyProfile(ModelsRig& rig)
{
    ModelSettingsScreen* screen = openModel(rig, ModelSettingsPage::profiles);
    ASSERT_NE(screen, nullptr);
    for (const char* name : {"Fast", "Slow"})
        runTask(screen->viewModel().saveWorkingAs(ProfileScope::global, QString::fromLatin1(name), rig.app.fixture.client));
    ModelSettingsScreenFixture::settle();
    ProfilesTab* page = screen->profilesTab();
    ASSERT_TRUE(tabUntil([&] {
        auto* chip = qobject_cast<ProfileChip*>(QApplication::focusWidget());
        return chip && chip->displayText() == QStringLiteral("Fast");
    }, 80));
    key("space");
    ASSERT_TRUE(waitUntil([&] { return page->detailCard() && page->detailCard()->button(QStringLiteral("Apply")); }));
    VORNButton* apply = page->detailCard()->button(QStringLiteral("Apply"));
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == apply; }, 40));
    key("Return");
    ASSERT_TRUE(waitUntil([&] { return page->banner()->titleText() == QStringLiteral("Fast"); }));
}

// "+ New", a name and a key typed, Tab to Create, Return.
void createSubKey(ModelsRig& rig)
{
    auto* screen = openActiveSection<SecurityScreen>(rig.shown, AppSection::security);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel().apiKeySet(); }));
    QAbstractButton* newButton = buttonLabelled(screen, QStringLiteral("New"));
    ASSERT_NE(newButton, nullptr);
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == newButton; }));
    key("space");
    ASSERT_TRUE(waitUntil([&] { return screen->subKeyForm().showCreate(); }));
    // The form takes the keys at its Name field: a name typed right away lands there.
    ASSERT_TRUE(waitUntil([&] {
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return field && field->placeholderText() == QStringLiteral("Claude Code on laptop");
    })) << controlName(QApplication::focusWidget()).toStdString();
    xdotool({QStringLiteral("type"), QStringLiteral("laptop")});
    key("Tab");
    xdotool({QStringLiteral("type"), QStringLiteral("my-sub-key-1")});
    QAbstractButton* create = buttonLabelled(screen, QStringLiteral("Create"));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == create; }, 10));
    key("Return");
    ASSERT_TRUE(waitUntil([&] { return !screen->subKeyForm().showCreate() && !screen->viewModel().subKeys().isEmpty(); }));
}

// Tab to Top P on the top page and type a value its check refuses.
void typeARefusedTopP(ModelSettingsScreen* screen)
{
    TextInput* topP = screen->topPage()->generationSection()->input(QLatin1String(GenerationSectionRows::topP));
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == topP->field(); }, 80));
    key("ctrl+a");
    xdotool({QStringLiteral("type"), QStringLiteral("1.5")});
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel().refusedField() == QStringLiteral("top_p"); }));
}

// A refused Top P, Back, "Discard Changes": the models library shows.
void discardChanges(ModelsRig& rig)
{
    ModelSettingsScreen* screen = openModel(rig, std::nullopt);
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeARefusedTopP(screen));
    clickOn(screen->backButton());
    QMessageBox* question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = screen->leaveQuestionBox()) && question->isActiveWindow(); }));
    clickOn(DestructiveConfirmation::actionButton(question));
    ASSERT_TRUE(waitUntil([&] { return rig.shown.scaffold()->screen() != screen; }));
}

// The keys on a control of another screen, the window closed, then the
// tray's "model settings" row: the window opens on the model's settings.
void openFromTheTray(ModelsRig& rig)
{
    ASSERT_NE(openActiveSection<QWidget>(rig.shown, AppSection::server), nullptr);
    ASSERT_TRUE(tabUntil([&] { return rig.shown.scaffold()->screen()->isAncestorOf(QApplication::focusWidget()); }));
    rig.shown.close();
    ASSERT_TRUE(waitUntil([&] { return !rig.shown.isVisible(); }));
    rig.app.services->setModelDetailID(Fixture::plain);
    rig.app.services->setRequestedSection(AppSection::models);
    rig.shown.show();
    rig.shown.raise();
    rig.shown.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return rig.shown.isActiveWindow(); }));
    auto* screen = qobject_cast<ModelSettingsScreen*>(rig.shown.scaffold()->screen());
    ASSERT_NE(screen, nullptr);
    ModelSettingsScreenFixture::waitLoaded(*screen, Fixture::plain);
}

// Claude Code in Local mode, Tab to the Opus tier's picker (the page scrolls to
// the tiers), another model chosen with Space, Down and Return: the panel is
// built again under the keys.
IntegrationsScreen* openIntegrations(ModelsRig& rig)
{
    auto* screen = openActiveSection<IntegrationsScreen>(rig.shown, AppSection::integrations);
    if (screen) {
        EXPECT_TRUE(waitUntil([&] { return !screen->viewModel().availableModels().isEmpty(); }));
    }
    return screen;
}

void chooseClaudeTier(ModelsRig& rig)
{
    IntegrationsScreen* screen = openIntegrations(rig);
    ASSERT_NE(screen, nullptr);
    IntegrationsApplicationsSection* section = screen->applications();
    IntegrationsToolTile* tile = section->tile(IntegrationTool::claude);
    rig.window().scaffold()->scrollArea()->ensureWidgetVisible(tile, 20, 20);
    ModelSettingsScreenFixture::settle();
    clickOn(tile);
    Segmented* mode = nullptr;
    ASSERT_TRUE(waitUntil([&] { return section->detail() && (mode = section->detail()->findChild<Segmented*>()); }));
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == mode; }));
    const QPointer<QWidget> cloudPanel = section->detail();
    key("Right");
    Popup* opus = nullptr;
    ASSERT_TRUE(waitUntil([&] { return section->detail() != cloudPanel && (opus = section->detail()->findChild<Popup*>()); }));
    ASSERT_GE(opus->count(), 2);
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == opus; }, 10));
    spin(300);
    const QPointer<QWidget> localPanel = section->detail();
    const QString before = opus->currentText();
    rig.markPointer(opus->mapToGlobal(opus->rect().center()));
    key("space");
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    key(opus->currentIndex() + 1 < opus->count() ? "Down" : "Up");
    key("Return");
    ASSERT_TRUE(waitUntil([&] {
        auto* rebuilt = section->detail() != localPanel ? section->detail()->findChild<Popup*>() : nullptr;
        return rebuilt && rebuilt->currentText() != before;
    }));
}

// A path typed in MCP's Config Path, a click on Apply: it disables itself.
void applyMCPPath(ModelsRig& rig)
{
    IntegrationsScreen* screen = openIntegrations(rig);
    ASSERT_NE(screen, nullptr);
    IntegrationsMCPSection* mcp = screen->mcp();
    FocusKeeper::bringIntoView(mcp->applyButton());
    ModelSettingsScreenFixture::settle();
    clickOn(mcp->pathInput()->field());
    ASSERT_TRUE(waitUntil([&] { return mcp->pathInput()->field()->hasFocus(); }));
    xdotool({QStringLiteral("type"), QStringLiteral("/tmp/mcp.json")});
    ASSERT_TRUE(waitUntil([&] { return mcp->applyButton()->isEnabled(); }));
    VORNButton* apply = mcp->applyButton();
    rig.markPointer(apply->mapToGlobal(apply->rect().center()));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] {
        return !apply->isEnabled() && screen->viewModel().values().mcpConfigPath == QStringLiteral("/tmp/mcp.json");
    }));
}

// Integrations scrolled so that `field` is in view and Web Search is not: a
// click in the field, `typed` typed there, then Tab until `button` has the keys.
void tabFromAFieldTo(ModelsRig& rig, IntegrationsScreen* screen, TextInput* field, const QString& typed,
                     QWidget* button)
{
    // A tool's panel open above MCP (Claude Code's), as a user who set it up
    // has it: the page's end then shows nothing of Web Search.
    IntegrationsApplicationsSection* tools = screen->applications();
    rig.window().scaffold()->scrollArea()->ensureWidgetVisible(tools->tile(IntegrationTool::claude), 20, 20);
    ModelSettingsScreenFixture::settle();
    QWidget* page = rig.window().scaffold()->scrollArea()->widget();
    const int closedHeight = page->height();
    clickOn(tools->tile(IntegrationTool::claude));
    ASSERT_TRUE(waitUntil([&] { return tools->detail() && tools->detail()->isVisible() && page->height() > closedHeight; }))
        << "the panel did not open: the page is " << page->height() << " high";
    // Scrolled to the page's end (MCP) or its top (the engines), whichever shows the field, once the panel has
    // grown the page.
    QScrollBar* bar = rig.window().scaffold()->scrollArea()->verticalScrollBar();
    const bool atTheEnd = screen->mcp()->isAncestorOf(field);
    ASSERT_TRUE(waitUntil([&] {
        bar->setValue(atTheEnd ? bar->maximum() : 0);
        ModelSettingsScreenFixture::settle();
        return screen->webSearch()->visibleRegion().isEmpty();
    }))
        << "Web Search is in view: " << screen->webSearch()->visibleRegion().boundingRect().height() << " of "
        << screen->webSearch()->height() << " at scroll " << bar->value() << "/" << bar->maximum() << ", window "
        << rig.window().height() << ", page " << rig.window().scaffold()->scrollArea()->widget()->height();
    clickOn(field->field());
    ASSERT_TRUE(waitUntil([&] { return field->field()->hasFocus(); }));
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), typed});
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == button; }, 10));
    ASSERT_TRUE(screen->webSearch()->visibleRegion().isEmpty()) << "Web Search came into view";
    spin(300);
}

// MCP's Config Path typed, Tab to Apply, then a click on it (`byClick`) or Space: it disables itself.
void applyTabbedMCPPath(ModelsRig& rig, bool byClick)
{
    IntegrationsScreen* screen = openIntegrations(rig);
    ASSERT_NE(screen, nullptr);
    IntegrationsMCPSection* mcp = screen->mcp();
    VORNButton* apply = mcp->applyButton();
    ASSERT_NO_FATAL_FAILURE(tabFromAFieldTo(rig, screen, mcp->pathInput(), QStringLiteral("~/mcp2.json"), apply));
    rig.markPointer(byClick ? apply->mapToGlobal(apply->rect().center())
                            : mcp->pathInput()->mapToGlobal(QPoint(8, mcp->pathInput()->height() / 2)));
    if (byClick)
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    else
        key("space");
    ASSERT_TRUE(waitUntil([&] { return !apply->isEnabled() && !screen->viewModel().hasPendingMCPChanges(); }));
}

void applyTabbedMCPPathByClick(ModelsRig& rig) { applyTabbedMCPPath(rig, true); }
void applyTabbedMCPPathBySpace(ModelsRig& rig) { applyTabbedMCPPath(rig, false); }

// The Brumo launcher's path typed, Tab to its Apply, Space: once stored the
// row shows its pill and Change in place of the path form.
void applyTabbedBrumoPath(ModelsRig& rig)
{
    IntegrationsScreen* screen = openIntegrations(rig);
    ASSERT_NE(screen, nullptr);
    IntegrationsEnginesSection* engines = screen->engines();
    ASSERT_TRUE(waitUntil([&] { return engines->pathInput()->isVisible(); }));
    VORNButton* apply = engines->applyPathButton();
    ASSERT_NO_FATAL_FAILURE(tabFromAFieldTo(rig, screen, engines->pathInput(), QStringLiteral("/bin/true"), apply));
    rig.markPointer(engines->kvFormatChoice()->mapToGlobal(engines->kvFormatChoice()->rect().center()));
    key("space");
    ASSERT_TRUE(waitUntil([&] { return engines->changeButton()->isVisible(); }));
}

// A model picked for the throughput benchmark, Tab to Run Benchmark, Space: it turns into Cancel.
void runBenchmark(BenchRig& rig)
{
    auto* screen = openActiveSection<ThroughputBenchScreen>(*rig.shown, AppSection::throughputBench);
    ASSERT_NE(screen, nullptr);
    ThroughputBenchConfiguration* config = screen->configuration();
    ASSERT_TRUE(waitUntil([&] { return config->modelPopup() && config->modelPopup()->count() > 1; }));
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == config->modelPopup(); }, 80));
    key("space");
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    key("Down");
    key("Return");
    VORNButton* action = config->actionButton();
    ASSERT_TRUE(waitUntil([&] { return action->isEnabled() && !QApplication::activePopupWidget(); }));
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == action; }, 80));
    spin(300);
    rig.markPointer(action->mapToGlobal(action->rect().center()));
    key("space");
    ASSERT_TRUE(waitUntil([&] { return action->text() == QStringLiteral("Cancel"); }));
}

// A field of the server's default profile clicked, then the server stopped
// (from the tray or a terminal): the server's sections go.
void stopWithAServerField(SupervisedRig& rig)
{
    auto* screen = openActiveSection<ServerScreen>(rig.shown, AppSection::server);
    ASSERT_NE(screen, nullptr);
    TextInput* field = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const QList<TextInput*> fields = screen->profileEditor()->findChildren<TextInput*>();
        field = fields.isEmpty() ? nullptr : fields.first();
        return field && field->isVisible();
    }, std::chrono::seconds(20)));
    FocusKeeper::bringIntoView(field);
    ModelSettingsScreenFixture::settle();
    clickOn(field->field());
    ASSERT_TRUE(waitUntil([&] { return field->field()->hasFocus(); }));
    // The sections under the field go with the stop: the card at the head of the page is what stays under the pointer.
    rig.markPointer(screen->heroCard()->mapToGlobal(QPoint(screen->heroCard()->width() / 2, 20)));
    runTask(rig.server.services.lifecycle().stop());
    ASSERT_TRUE(waitUntil([&] { return !field->isVisible(); }, std::chrono::seconds(30)));
}

QList<QWidget*> sectionOf(Rig& rig, const std::function<QWidget*(IntegrationsScreen*)>& part)
{
    return {part(qobject_cast<IntegrationsScreen*>(rig.window().scaffold()->screen()))};
}

const ActionCase actions[] = {
    {"profiles_apply", make<ModelsRig>(), on(applyProfile)},
    {"security_create", make<ModelsRig>(), on(createSubKey)},
    // The library's rows may come later: the sidebar, which reads before it, is a home too.
    {"discard_changes", make<ModelsRig>(), on(discardChanges),
     [](Rig& rig) { return QList<QWidget*>{rig.window().scaffold()->screen(), rig.window().sidebar()}; }},
    {"model_settings_from_the_tray", make<ModelsRig>(), on(openFromTheTray)},
    {"claude_tier_chosen", make<ModelsRig>(), on(chooseClaudeTier),
     [](Rig& rig) { return sectionOf(rig, [](IntegrationsScreen* s) -> QWidget* { return s->applications(); }); }},
    {"mcp_apply", make<ModelsRig>(), on(applyMCPPath),
     [](Rig& rig) { return sectionOf(rig, [](IntegrationsScreen* s) -> QWidget* { return s->mcp(); }); }},
    {"mcp_apply_tabbed_then_clicked", make<ModelsRig>(), on(applyTabbedMCPPathByClick),
     [](Rig& rig) { return sectionOf(rig, [](IntegrationsScreen* s) -> QWidget* { return s->mcp(); }); }, true},
    {"mcp_apply_tabbed_then_space", make<ModelsRig>(), on(applyTabbedMCPPathBySpace),
     [](Rig& rig) { return sectionOf(rig, [](IntegrationsScreen* s) -> QWidget* { return s->mcp(); }); }, true},
    {"brumo_path_apply_tabbed_then_space", make<ModelsRig>(), on(applyTabbedBrumoPath),
     [](Rig& rig) { return sectionOf(rig, [](IntegrationsScreen* s) -> QWidget* { return s->engines(); }); }, true},
    {"run_benchmark", make<BenchRig>(), on(runBenchmark),
     [](Rig& rig) {
         return QList<QWidget*>{qobject_cast<ThroughputBenchScreen*>(rig.window().scaffold()->screen())->configuration()};
     }},
    {"server_stopped_under_a_server_field", make<SupervisedRig>(), on(stopWithAServerField)},
};

class KeysAfterActions : public testing::TestWithParam<ActionCase> {};

// The part of `widget` that its scroll areas show.
bool wholeInView(QWidget* widget)
{
    return widget->visibleRegion().boundingRect() == widget->rect();
}

// A refused Top P typed on the top page, a sub-page opened, Back: the question
// shows over the top page with the refused field in view, and "Keep Editing"
// gives the field the keys with its mark still on.
TEST(KeysAfterActionsAlone, ARefusedFieldStaysInViewAndMarkedBehindTheLeaveQuestion)
{
    ModelsRig rig;
    ModelSettingsScreen* screen = openModel(rig, std::nullopt);
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeARefusedTopP(screen));
    rig.app.services->setModelDetailPage(ModelSettingsPage::advanced);
    ASSERT_TRUE(waitUntil([&] { return !screen->topPage(); }));
    spin(300);
    clickOn(screen->backButton());
    QMessageBox* question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = screen->leaveQuestionBox()) && question->isActiveWindow(); }));
    spin(300);  // the page behind the question has laid itself out
    ASSERT_NE(screen->topPage(), nullptr);
    TextInput* topP = screen->topPage()->generationSection()->input(QLatin1String(GenerationSectionRows::topP));
    EXPECT_TRUE(wholeInView(topP)) << "Top P is out of view behind the question";
    EXPECT_TRUE(topP->isInvalid());
    clickOn(DestructiveConfirmation::cancelButton(question));
    ASSERT_TRUE(waitUntil([&] { return !screen->leaveQuestionBox() && rig.shown.isActiveWindow(); }));
    spin(300);
    EXPECT_EQ(QApplication::focusWidget(), topP->field()) << controlName(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(wholeInView(topP));
    EXPECT_TRUE(topP->isInvalid()) << "the refused field lost its mark";
}


// The global settings as the server has them, each value by its place ("integrations/mcp_config").
QMap<QString, QJsonValue> storedGlobalSettings(ModelsRig& rig)
{
    // Signed in with the server's key, as the window's client is.
    QNetworkAccessManager network;
    QNetworkRequest login(rig.app.fixture.server.url(QStringLiteral("/admin/api/login")));
    login.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QJsonObject credentials{{"api_key", rig.app.fixture.client->apiKey().value_or(QString())}};
    EXPECT_EQ(awaitReply(network.post(login, QJsonDocument(credentials).toJson())).status, 200);
    const SyncReply reply
        = awaitReply(network.get(QNetworkRequest(rig.app.fixture.server.url(QStringLiteral("/admin/api/global-settings")))));
    EXPECT_EQ(reply.status, 200);
    QMap<QString, QJsonValue> values;
    const std::function<void(const QJsonObject&, const QString&)> flatten = [&](const QJsonObject& object,
                                                                                const QString& at) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString place = at.isEmpty() ? it.key() : at + u'/' + it.key();
            if (it->isObject())
                flatten(it->toObject(), place);
            else
                values.insert(place, *it);
        }
    };
    flatten(QJsonDocument::fromJson(reply.body).object(), QString());
    return values;
}

// A digit typed where the keys are, then Tab, which sends a field that saves
// as the user leaves it: no global setting but the focused field's changes.
void expectADigitChangesOnlyTheFocusedField(ModelsRig& rig, QWidget* focused)
{
    QString own;
    for (QWidget* up = focused; up && own.isEmpty(); up = up->parentWidget())
        if (auto* input = qobject_cast<TextInput*>(up))
            own = input->fieldKey();
    const QMap<QString, QJsonValue> before = storedGlobalSettings(rig);
    xdotool({QStringLiteral("type"), QStringLiteral("7")});
    spin(300);
    EXPECT_EQ(QApplication::focusWidget(), focused) << "the digit moved the keys";
    key("Tab");
    spin(1500);  // past the autosave
    const QMap<QString, QJsonValue> after = storedGlobalSettings(rig);
    for (auto it = after.begin(); it != after.end(); ++it) {
        // The machine's memory figures change by themselves.
        if ((!own.isEmpty() && it.key().endsWith(own)) || it.key().startsWith(QLatin1String("system/")))
            continue;
        EXPECT_EQ(before.value(it.key()), *it) << it.key().toStdString() << " changed by a digit typed in "
                                               << controlName(focused).toStdString();
    }
}

bool inOneOf(const QList<QWidget*>& areas, QWidget* widget)
{
    return std::any_of(areas.begin(), areas.end(), [&](QWidget* area) { return area == widget || area->isAncestorOf(widget); });
}

TEST_P(KeysAfterActions, TheKeysStayOnAShownControlOutOfTheSearch)
{
    const std::unique_ptr<Rig> rig = GetParam().make();
    GetParam().act(*rig);
    if (HasFatalFailure())
        return;
    spin(500);  // a late rebuild or a queued hand-over
    AppView& window = rig->window();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused, window.searchField());
    EXPECT_TRUE(inOneOf(GetParam().homes(*rig), focused)) << controlName(focused).toStdString();
    EXPECT_TRUE(focused->focusPolicy() & Qt::TabFocus) << controlName(focused).toStdString();
    EXPECT_FALSE(focused->visibleRegion().isEmpty()) << controlName(focused).toStdString() << " is out of view";
    if (GetParam().typesADigit) {
        EXPECT_TRUE(wholeInView(focused)) << controlName(focused).toStdString() << " is partly out of view";
    }
    // The page has not moved: the control under the pointer (or the one built in its place) is where it was.
    if (rig->pointer) {
        QWidget* under = QApplication::widgetAt(*rig->pointer);
        ASSERT_NE(under, nullptr);
        EXPECT_EQ(QString::fromLatin1(under->metaObject()->className()), rig->underKind);
        EXPECT_EQ(under->mapToGlobal(QPoint(0, 0)).y(), rig->underTop) << controlName(under).toStdString();
    }

    if (GetParam().typesADigit) {
        const QString name = QStringLiteral("keys-after-%1").arg(QLatin1String(GetParam().name));
        renderWindow(window, name + QStringLiteral("-light"));
        {
            const Appearance dark(Appearance::Scheme::dark, false);
            renderWindow(window, name + QStringLiteral("-dark"));
        }
        expectADigitChangesOnlyTheFocusedField(static_cast<ModelsRig&>(*rig), focused);
        return;
    }

    // From the sidebar, Tab goes on into the screen, or round to the search when it has no control yet;
    // from the screen's last control it goes round to the head of the window.
    if (!window.scaffold()->screen()->isAncestorOf(focused) || FocusKeeper::controls(window.scaffold()->screen()).endsWith(focused))
        return;
    key("Tab");
    waitUntil([&] { return QApplication::focusWidget() != focused; }, std::chrono::seconds(2));
    EXPECT_NE(QApplication::focusWidget(), window.searchField())
        << "Tab from " << controlName(focused).toStdString() << " went to the search";
}

INSTANTIATE_TEST_SUITE_P(Window, KeysAfterActions, testing::ValuesIn(actions),
                         [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

}
