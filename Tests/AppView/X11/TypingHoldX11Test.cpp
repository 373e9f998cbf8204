// A field the user types in, by real keys and clicks through the X server
// (XTest on the test's own desktop with openbox) in the main window against the
// development server, on both sides of the rule that guards it: a value the
// program sets on purpose (a clear after a start, a picked result, a reset, an
// apply, a save that empties the field) shows at once, while the reload after
// the user's own save does not rewrite what they type through a window switch,
// a context menu or a popup. Either way the field shows the view model's value
// when the action ends, and the next key extends what is shown, as the server
// then stores.
#include "AppView/ModelSettings/ModelSettingsScreenFixture.h"

#include "AppView/AppView.h"
#include "AppView/X11/ActiveSection.h"
#include "AppView/Screens/Common/ModelCardSheet.h"
#include "AppView/Screens/Downloads/DownloadsHubForm.h"
#include "AppView/Screens/Downloads/DownloadsScreen.h"
#include "AppView/Screens/Downloads/DownloadsSearchList.h"
#include "AppView/Screens/ModelSettings/GenerationSection.h"
#include "AppView/Screens/ModelSettings/SettingsApplySheet.h"
#include "AppView/Screens/ModelSettings/SnapshotMenu.h"
#include "AppView/Screens/ModelSettings/SnapshotPresentation.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "AppView/Screens/Security/SecurityScreen.h"
#include "AppView/ViewModels/Downloads/DownloadsScreenVM.h"
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"
#include "AppView/ViewModels/Security/SecurityAPIKeyEditorVM.h"
#include "AppView/ViewModels/Security/SecurityScreenVM.h"
#include "Support/TestFiles.h"
#include "Support/X11/CountingClient.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/FocusKeeper.h"
#include "Theme/ThemeText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fixture = ModelSettingsServer;

void key(const char* name) { xdotool({QStringLiteral("key"), QString::fromLatin1(name)}); }

void typeText(const QString& text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}); }

void clickAt(QPoint global, const char* button = "1")
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    xdotool({QStringLiteral("click"), QLatin1String(button)});
}

void clickOn(QWidget* widget) { clickAt(widget->mapToGlobal(widget->rect().center())); }

QAbstractButton* buttonLabelled(QWidget* area, const QString& label)
{
    for (QAbstractButton* button : area->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() && (button->text() == label || button->accessibleName() == label))
            return button;
    return nullptr;
}

struct Rig {
    ModelSettingsScreenFixture app;
    AppView window{*app.services};

    QJsonValue storedSetting(const char* name)
    {
        return app.fixture.storedSettings(Fixture::plain).value(QLatin1String(name));
    }
};

// Where the action left the user: the field with the keys, the value its view
// model holds for it, the key typed next and what the server then holds.
struct Outcome {
    TextInput* field = nullptr;
    std::function<QString()> modelValue;
    QString next;
    std::function<bool()> stored;
};

struct HoldCase {
    const char* name;
    std::function<Outcome(Rig&)> act;
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

// Clicks into the field, at the end of its text.
void clickInto(TextInput* input)
{
    FocusKeeper::bringIntoView(input);
    ModelSettingsScreenFixture::settle();
    clickOn(input->field());
    ASSERT_TRUE(waitUntil([&] { return input->field()->hasFocus(); }))
        << "enabled " << input->isEnabled() << " visible " << input->isVisible() << " y " << input->mapToGlobal(QPoint()).y() << " in view " << !input->visibleRegion().isEmpty() << " under "
        << (QApplication::widgetAt(input->field()->mapToGlobal(input->field()->rect().center()))
                ? QApplication::widgetAt(input->field()->mapToGlobal(input->field()->rect().center()))->metaObject()->className()
                : "none");
    key("End");
}

DownloadsScreen* openDownloads(Rig& rig, DownloadSource source)
{
    auto* screen = openActiveSection<DownloadsScreen>(rig.window, AppSection::downloads);
    if (!screen)
        return nullptr;
    if (source == DownloadSource::ms) {
        EXPECT_TRUE(waitUntil([&] { return screen->viewModel().msAvailable(); }));
        screen->viewModel().setSource(DownloadSource::ms);
    }
    ModelSettingsScreenFixture::settle();
    return screen;
}

// The repository typed, Return: the download starts (through the model card
// for the Hugging Face hub, a second Return there), and the field is emptied.
Outcome startFromTheField(Rig& rig, DownloadSource source)
{
    const QString repo = QStringLiteral("Qwen/Qwen3-0.6B");
    DownloadsScreen* screen = openDownloads(rig, source);
    EXPECT_NE(screen, nullptr);
    if (!screen)
        return {};
    DownloadsHubForm* form = screen->form(source == DownloadSource::ms ? 1 : 0);
    TextInput* field = form->repoField();
    clickInto(field);
    typeText(repo);
    key("Return");
    if (source == DownloadSource::hf) {
        ModelCardSheet* card = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            card = rig.window.findChild<ModelCardSheet*>();
            if (!card || !card->isActiveWindow())
                return false;
            const QList<QAbstractButton*> buttons = card->findChildren<QAbstractButton*>();
            return std::any_of(buttons.begin(), buttons.end(), [](QAbstractButton* b) {
                return b->isVisible() && b->isEnabled() && b->text().startsWith(QStringLiteral("Download"));
            });
        }));
        key("Return");
        EXPECT_TRUE(waitUntil([&] { return !rig.window.findChild<ModelCardSheet*>() && rig.window.isActiveWindow(); }));
    }
    EXPECT_TRUE(waitUntil([&] {
        const auto& tasks = screen->viewModel().current().tasks;
        return std::any_of(tasks.begin(), tasks.end(), [&](const HFTaskDTO& t) { return t.repoId == repo; })
               && !screen->viewModel().isStarting();
    }));
    EXPECT_FALSE(form->downloadButton()->isEnabled());
    DownloadsScreenVM& vm = screen->viewModel();
    return {field, [&vm, source] { return vm.hub(source).repoText; }, QStringLiteral("x"),
            [&vm, source, form] { return vm.hub(source).repoText == QStringLiteral("x") && form->downloadButton()->isEnabled(); }};
}

// "gemma" typed, a click on a result: the field holds the picked repository,
// and Download opens its card.
Outcome pickSearchResult(Rig& rig)
{
    const QString picked = QStringLiteral("mlx-community/gemma-3-4b-it-4bit");
    DownloadsScreen* screen = openDownloads(rig, DownloadSource::hf);
    EXPECT_NE(screen, nullptr);
    if (!screen)
        return {};
    DownloadsHubForm* form = screen->form(0);
    clickInto(form->repoField());
    typeText(QStringLiteral("gemma"));
    ThemeText* result = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        for (ThemeText* line : form->searchList()->findChildren<ThemeText*>())
            if (line->text() == picked && line->isVisible())
                result = line;
        return result != nullptr;
    }));
    if (!result)
        return {};
    clickOn(result);
    EXPECT_TRUE(waitUntil([&] { return screen->viewModel().hub(DownloadSource::hf).repoText == picked; }));
    DownloadsScreenVM& vm = screen->viewModel();
    return {form->repoField(), [&vm] { return vm.hub(DownloadSource::hf).repoText; }, QString(),
            [&vm, form, picked] {
                // Download opens the card of what the field shows.
                if (!vm.modelCardTarget() && form->downloadButton()->isEnabled())
                    clickOn(form->downloadButton());
                return vm.modelCardTarget() && vm.modelCardTarget()->repoId == picked;
            }};
}

ModelSettingsScreen* openModel(Rig& rig)
{
    rig.app.services->setModelDetailID(Fixture::plain);
    rig.app.services->setModelDetailPage(std::nullopt);
    auto* screen = openActiveSection<ModelSettingsScreen>(rig.window, AppSection::models);
    if (screen)
        ModelSettingsScreenFixture::waitLoaded(*screen, Fixture::plain);
    return screen;
}

TextInput* temperatureOf(ModelSettingsScreen* screen)
{
    return screen->topPage()->generationSection()->input(QLatin1String(GenerationSectionRows::temperature));
}

// Types `text` over the field's text and waits for the autosave and its reload.
void typeAndAutosave(Rig& rig, ModelSettingsScreen* screen, TextInput* field, const QString& text, const char* name,
                     const QJsonValue& stored)
{
    clickInto(field);
    key("ctrl+a");
    typeText(text);
    ASSERT_TRUE(waitUntil([&] { return rig.storedSetting(name) == stored; })) << field->text().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !screen->viewModel().profileDirty() && !screen->viewModel().isAutoSavePending(); }));
    spin(300);
}

void triggerFromTheActionsMenu(ModelSettingsScreen* screen, QAction* action)
{
    SnapshotMenu* menu = screen->snapshotMenu();
    clickOn(menu->button());
    ASSERT_TRUE(waitUntil([&] { return menu->menu()->isVisible(); }));
    clickAt(menu->menu()->mapToGlobal(menu->menu()->actionGeometry(action).center()));
    ASSERT_TRUE(waitUntil([&] { return !menu->menu()->isVisible(); }));
}

// Temperature 0.3 saved, then "Reset to Defaults…" and Reset.
Outcome resetToDefaults(Rig& rig)
{
    ModelSettingsScreen* screen = openModel(rig);
    EXPECT_NE(screen, nullptr);
    if (!screen)
        return {};
    TextInput* field = temperatureOf(screen);
    typeAndAutosave(rig, screen, field, QStringLiteral("0.3"), "temperature", 0.3);
    triggerFromTheActionsMenu(screen, screen->snapshotMenu()->resetAction());
    QMessageBox* box = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (box = screen->presentation()->resetConfirmation()) && box->isActiveWindow(); }));
    if (!box)
        return {};
    clickOn(box->findChild<QAbstractButton*>(QStringLiteral("reset-confirm")));
    ModelSettingsScreenVM& vm = screen->viewModel();
    EXPECT_TRUE(waitUntil([&] { return !rig.storedSetting("temperature").isDouble() && !vm.isApplyingSettings(); }));
    EXPECT_TRUE(waitUntil([&] { return rig.window.isActiveWindow() && field->field()->hasFocus(); }));
    spin(300);
    const QString reset = vm.temperature();
    return {field, [&vm] { return vm.temperature(); }, QStringLiteral("1"), [&rig, reset] {
                return rig.storedSetting("temperature") == (reset + u'1').toDouble();
            }};
}

// Context Window 4096 saved, then "Apply Optimal Settings…", the first
// candidate's Apply (32768) and Close.
Outcome applyOptimal(Rig& rig)
{
    ModelSettingsScreen* screen = openModel(rig);
    EXPECT_NE(screen, nullptr);
    if (!screen)
        return {};
    TextInput* field = screen->topPage()->generationSection()->input(QLatin1String(GenerationSectionRows::contextWindow));
    typeAndAutosave(rig, screen, field, QStringLiteral("4096"), "max_context_window", 4096);
    triggerFromTheActionsMenu(screen, screen->snapshotMenu()->optimalAction());
    SettingsApplySheet* sheet = nullptr;
    QAbstractButton* apply = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        sheet = screen->presentation()->sheet();
        return sheet && sheet->isActiveWindow() && (apply = buttonLabelled(sheet, QStringLiteral("Apply")));
    }));
    if (!apply)
        return {};
    clickOn(apply);
    EXPECT_TRUE(waitUntil([&] { return rig.storedSetting("max_context_window") == 32768; }));
    QAbstractButton* close = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (close = buttonLabelled(sheet, QStringLiteral("Close"))) != nullptr; }));
    if (!close)
        return {};
    clickOn(close);
    EXPECT_TRUE(waitUntil([&] { return !screen->presentation()->sheet() && rig.window.isActiveWindow(); }));
    EXPECT_TRUE(waitUntil([&] { return field->field()->hasFocus(); }));
    spin(300);
    ModelSettingsScreenVM& vm = screen->viewModel();
    return {field, [&vm] { return vm.contextLength(); }, QStringLiteral("1"),
            [&rig] { return rig.storedSetting("max_context_window") == 327681; }};
}

QString storedServerKey(Rig& rig)
{
    const QJsonObject settings = TestFiles::readJsonObject(rig.app.fixture.server.basePath() + QStringLiteral("/settings.json"));
    return settings.value(QStringLiteral("auth")).toObject().value(QStringLiteral("api_key")).toString();
}

// A new server key typed and saved with Return: the field empties, masked.
Outcome saveServerKey(Rig& rig)
{
    auto* screen = openActiveSection<SecurityScreen>(rig.window, AppSection::security);
    EXPECT_NE(screen, nullptr);
    if (!screen)
        return {};
    EXPECT_TRUE(waitUntil([&] { return screen->viewModel().apiKeySet(); }));
    TextInput* field = screen->apiKeyField();
    clickInto(field);
    key("ctrl+a");
    typeText(QStringLiteral("fresh-key-1234"));
    key("Return");
    EXPECT_TRUE(waitUntil([&] { return storedServerKey(rig) == QStringLiteral("fresh-key-1234"); }));
    EXPECT_TRUE(waitUntil([&] { return screen->keyEditor().fieldText().isEmpty(); }));
    EXPECT_EQ(field->field()->echoMode(), QLineEdit::Password);
    SecurityAPIKeyEditorVM& editor = screen->keyEditor();
    return {field, [&editor] { return editor.fieldText(); }, QStringLiteral("Z"),
            [&editor] { return editor.fieldText() == QStringLiteral("Z"); }};
}

// The user's side: Temperature typed as "1." is saved as 1.0 and reloaded;
// through an interruption the field keeps "1.", and "5" makes 1.5.
Outcome typeThrough(Rig& rig, const std::function<void(ModelSettingsScreen*, TextInput*)>& interrupt)
{
    ModelSettingsScreen* screen = openModel(rig);
    EXPECT_NE(screen, nullptr);
    if (!screen)
        return {};
    TextInput* field = temperatureOf(screen);
    typeAndAutosave(rig, screen, field, QStringLiteral("1."), "temperature", 1.0);
    interrupt(screen, field);
    EXPECT_TRUE(waitUntil([&] { return rig.window.isActiveWindow() && field->field()->hasFocus(); }));
    return {field, [] { return QStringLiteral("1."); }, QStringLiteral("5"),
            [&rig] { return rig.storedSetting("temperature") == 1.5; }};
}

void switchWindows(ModelSettingsScreen* screen, TextInput*)
{
    CountingClient other;
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(other.tookTheKeyboard());
    ASSERT_TRUE(waitUntil([&] { return !screen->isActiveWindow(); }));
    xdotool({QStringLiteral("windowactivate"), QString::number(screen->window()->winId())});
}

void contextMenu(ModelSettingsScreen*, TextInput* field)
{
    closePopupWithEscape([field] { clickAt(field->field()->mapToGlobal(field->field()->rect().center()), "3"); });
}

void actionsPopup(ModelSettingsScreen* screen, TextInput*)
{
    closePopupWithEscape([screen] { clickOn(screen->snapshotMenu()->button()); });
}

// Nothing more than the autosave's own reload, which came while the user typed.
void reloadAfterASave(ModelSettingsScreen*, TextInput*) {}

const HoldCase cases[] = {
    // The program's side: its value shows at once.
    {"downloads_return_clears_the_field", [](Rig& rig) { return startFromTheField(rig, DownloadSource::hf); }},
    {"modelscope_return_clears_the_field", [](Rig& rig) { return startFromTheField(rig, DownloadSource::ms); }},
    {"a_picked_search_result", pickSearchResult},
    {"reset_to_defaults", resetToDefaults},
    {"apply_optimal_settings", applyOptimal},
    {"security_save_empties_the_key", saveServerKey},
    // The user's side: their text stays.
    {"window_switch", [](Rig& rig) { return typeThrough(rig, switchWindows); }},
    {"context_menu", [](Rig& rig) { return typeThrough(rig, contextMenu); }},
    {"popup", [](Rig& rig) { return typeThrough(rig, actionsPopup); }},
    {"reload_after_a_save", [](Rig& rig) { return typeThrough(rig, reloadAfterASave); }},
};

class TypingHold : public testing::TestWithParam<HoldCase> {};

TEST_P(TypingHold, TheFieldShowsTheModelsValueAndTheNextKeyExtendsIt)
{
    Rig rig;
    const Outcome outcome = GetParam().act(rig);
    if (HasFatalFailure() || HasFailure() || !outcome.field)
        return;
    QLineEdit* line = outcome.field->field();
    EXPECT_EQ(line->text(), outcome.modelValue());
    const QString shown = line->text();
    if (!outcome.next.isEmpty()) {
        ASSERT_TRUE(line->hasFocus());
        typeText(outcome.next);
        EXPECT_TRUE(waitUntil([&] { return line->text() == shown + outcome.next; }))
            << line->text().toStdString() << " after " << shown.toStdString();
        key("Tab");  // a field saved when left
    }
    EXPECT_TRUE(waitUntil(outcome.stored)) << line->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Window, TypingHold, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

}
