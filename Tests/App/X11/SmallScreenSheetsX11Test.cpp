// Every sheet of the main window on a netbook's 1024x600 screen under openbox,
// light and dark: framed inside the screen's available area with every
// button, field and text on screen (a scrolling part counts by its view), and
// a screenshot of each for review. The model card has its own test.
#include "App/X11/SmallScreenChecks.h"
#include "AppView/AppView.h"
#include "AppView/ContentScaffold.h"
#include "AppView/FakeUpdateController.h"
#include "AppView/ModelSettings/ModelSettingsScreenFixture.h"
#include "AppView/Screens/AskAISettings/ClipboardGuideSheet.h"
#include "AppView/Screens/Common/ModelCardSheet.h"
#include "AppView/ViewModels/Common/ModelCardSheetVM.h"
#include "AppView/Screens/AskAISettings/ScreenCaptureGuideSheet.h"
#include "AppView/Screens/ModelSettings/SettingsApplySheet.h"
#include "AppView/Screens/ModelSettings/SnapshotPresentation.h"
#include "AppView/Screens/Quantization/UploadSheet.h"
#include "AppView/UpdateConfirmationSheet.h"
#include "AppView/ViewModels/ModelSettings/SettingsApplyOutcome.h"
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"
#include "Support/X11/X11Input.h"
#include "Theme/Appearance.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ScrollAreaFocusRing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace SmallScreenChecks;

namespace {

// The main window at the size it opens, with the model settings of a model
// on the development server, for the sheets to open over.
struct Stage {
    // A constructor cannot use ASSERT, so a window that never shows only records a failure here.
    // Tests must check `screen` for null before they use it.
    Stage()
    {
        app.services->setModelDetailID(ModelSettingsServer::plain);
        app.services->setRequestedSection(AppSection::models);
        window.resize(920, 600);
        window.show();
        EXPECT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10s));
        // The cast gives null when the scaffold shows some other screen; the wait for loaded
        // settings is then skipped and `screen` stays null.
        screen = qobject_cast<ModelSettingsScreen*>(window.scaffold()->screen());
        if (screen)
            ModelSettingsScreenFixture::waitLoaded(*screen, ModelSettingsServer::plain);
    }

    // Declared first because the window's initializer reads `app.services`. Members are destroyed
    // in reverse, so the window goes before the services it was built on.
    ModelSettingsScreenFixture app;
    AppView window{*app.services};
    ModelSettingsScreen* screen = nullptr;
    FakeUpdateController updates;
    QuantizationScreenVM quantization;
};

// One heading and 30 bullets, numbered 1 to 30: more text than a 600 pixel high screen can show at
// once, so the update sheet has to cope with notes that do not fit.
QString longNotes()
{
    QString notes = QStringLiteral("## What's new\n");
    for (int i = 1; i <= 30; ++i)
        notes += QStringLiteral("- Change number %1: the library loads models faster and the status screen says more.\n").arg(i);
    return notes;
}

ZQTaskDTO finishedJob()
{
    ZQTaskDTO job;
    job.taskId = QStringLiteral("zq-1");
    job.modelName = QStringLiteral("org/plain");
    job.outputName = QStringLiteral("plain-zq4");
    job.outputPath = QStringLiteral("/models/plain-zq4");
    job.status = QStringLiteral("completed");
    job.progress = 100;
    job.outputSize = 4'000'000'000;
    return job;
}

// Setting the outcome is what brings the sheet up. It is read back on the next line, so it has to
// exist by the time setApplyOutcome returns; callers assert that the pointer is not null.
SettingsApplySheet* applySheet(Stage& stage, SettingsApplyOutcome outcome)
{
    stage.screen->viewModel().setApplyOutcome(outcome);
    return stage.screen->presentation()->sheet();
}

// `open` needs a live Stage, since the sheets open over its window. `name` becomes part of the
// test name, where googletest takes only letters, digits and underscores, and must be unique in
// the table.
struct SheetCase {
    const char* name;
    std::function<QDialog*(Stage&)> open;
};

const SheetCase sheets[] = {
    {"update", [](Stage& stage) -> QDialog* {
         const AvailableUpdate update{QStringLiteral("2.4.0"), QStringLiteral("148.2 MB"), longNotes(),
                                      QUrl(QStringLiteral("https://releases.test/v2.4.0")),
                                      QUrl(QStringLiteral("https://releases.test/vorn-2.4.0.tar.zst"))};
         // The controller holds the same update before the sheet is built, so the sheet never
         // meets a controller that knows of none.
         stage.updates.setState(UpdateCheckState::available(update));
         auto* sheet = new UpdateConfirmationSheet(update, stage.updates, [] {}, [] {}, &stage.window);
         // Set before open(), since changing window flags on a widget already shown hides it.
         sheet->setWindowFlag(Qt::Sheet);
         sheet->setAttribute(Qt::WA_DeleteOnClose);
         // open() returns at once, unlike exec(), which would block in its own loop and leave the
         // test no chance to inspect the sheet.
         sheet->open();
         return sheet;
     }},
    {"screen_capture_guide", [](Stage& stage) -> QDialog* {
         auto* sheet = new ScreenCaptureGuideSheet(&stage.window);
         sheet->setAttribute(Qt::WA_DeleteOnClose);
         sheet->open();
         return sheet;
     }},
    {"clipboard_guide", [](Stage& stage) -> QDialog* {
         auto* sheet = new ClipboardGuideSheet({}, &stage.window);
         sheet->setAttribute(Qt::WA_DeleteOnClose);
         sheet->open();
         return sheet;
     }},
    {"upload", [](Stage& stage) -> QDialog* {
         return UploadSheet::present(&stage.window, finishedJob(), stage.quantization, stage.app.fixture.client.operator*());
     }},
    {"model_card", [](Stage& stage) -> QDialog* {
         ModelCardSheet* sheet = ModelCardSheet::present(
             &stage.window, {QStringLiteral("unsloth/gemma-3-4b-it-GGUF"), ModelCardSource::huggingFace, ModelCardTab::files},
             *stage.app.fixture.client, [](const QString&, const std::optional<QList<QString>>&) {}, {});
         // The checks are meant for the loaded state, not the one shown while loading. After 20
         // seconds this records a failure but still returns the sheet, so a screenshot of the
         // stuck state can be taken.
         EXPECT_TRUE(waitUntil([&] { return sheet->viewModel().state() == ModelCardSheetVM::LoadState::loaded; }, 20s));
         return sheet;
     }},
    {"apply_recipe", [](Stage& stage) -> QDialog* {
         SettingsApplySheet* sheet = applySheet(stage, {SettingsApplyOutcome::Kind::recipeInput, std::nullopt, std::nullopt});
         // The error is set after the sheet is up, so the message has to find room in a sheet that
         // is already open.
         stage.screen->viewModel().setApplyError(QStringLiteral("The recipe has no settings this server knows."));
         return sheet;
     }},
    {"apply_candidates", [](Stage& stage) -> QDialog* {
         runTask(stage.screen->viewModel().loadOptimalCandidates(stage.app.fixture.client));
         return stage.screen->presentation()->sheet();
     }},
    {"apply_result", [](Stage& stage) -> QDialog* {
         // Hands the recipe straight to the view model, without the editor or the Apply button.
         // The "recipe_to_result" case below enters the same three settings with real keys and a
         // click.
         runTask(stage.screen->viewModel().applyRecipe(
             QStringLiteral("temperature: 0.4\ntop_p: 0.9\nturboquant_kv_enabled: true"), stage.app.fixture.client));
         return stage.screen->presentation()->sheet();
     }},
};

struct SheetLook {
    SheetCase sheet;
    Look look;
};

// googletest finds this through the namespace of SheetLook, so it must stay beside the type.
// Without it, failures would print the parameter as raw bytes.
void PrintTo(const SheetLook& c, std::ostream* os) { *os << c.sheet.name << "_" << c.look.name; }

// Pairs each sheet with two looks, keeping both looks of a sheet next to each other: 8 sheets give
// 16 cases.
QList<SheetLook> allCases()
{
    QList<SheetLook> cases;
    for (const SheetCase& sheet : sheets)
        for (const Look& look : {looks[0], looks[1]})
            cases.append({sheet, look});
    return cases;
}

class SmallScreenSheets : public testing::TestWithParam<SheetLook> {};

}

TEST_P(SmallScreenSheets, KeepEveryControlOnScreen)
{
    // Guards the set-up: a 600 pixel high screen passes, a 768 pixel one stops the test, because
    // on a roomy screen the checks below would pass without proving anything.
    ASSERT_LT(available().height(), 645) << "not a small screen";
    // Declared before the stage, so the look is in place when the window and sheet are built and
    // outlives both.
    Appearance appearance(GetParam().look.scheme, false);
    Stage stage;
    ASSERT_NE(stage.screen, nullptr);
    QDialog* sheet = GetParam().sheet.open(stage);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }, 10s));
    const QRect framed = framedInside(sheet);
    // framedInside gives back the last frame it saw even when its wait ran out, so the result has
    // to be checked again here.
    EXPECT_TRUE(available().contains(framed)) << "frame " << describe(framed).toStdString();
    spin(300);  // late layouts and images
    expectEveryControlOnScreen(sheet);
    saveScreenshot(framed, QStringLiteral("small-screen-sheet-%1-%2.png")
                               .arg(QLatin1String(GetParam().sheet.name), QLatin1String(GetParam().look.name)));
}

INSTANTIATE_TEST_SUITE_P(Sheets, SmallScreenSheets, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<SheetLook>& info) {
                             return std::string(info.param.sheet.name) + "_" + info.param.look.name;
                         });

namespace {

// Sends a real click through the X server, so it lands on whatever is topmost at the widget's
// centre. A 100x30 widget at 400,300 is clicked at 449,314. Qt's coordinates go to xdotool
// unscaled, which fits a scale factor of 1. It does not wait for the click to take effect; callers
// do.
void clickOn(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// Where Qt believes the widget is. This can lag behind the frame the X server reports while the
// window manager is moving the window.
QRect onScreenRect(QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint()), widget->size());
}

// A sheet that turns into a taller state by the user's own click.
struct GrowingCase {
    const char* name;
    std::function<SettingsApplySheet*(Stage&)> open;
    // Only starts the change; the test itself waits for the result to appear. It returns nothing
    // so that it may use ASSERT.
    std::function<void(SettingsApplySheet*)> grow;
};

void PrintTo(const GrowingCase& c, std::ostream* os) { *os << c.name; }

const GrowingCase growingSheets[] = {
    {"candidates_to_result",
     [](Stage& stage) {
         runTask(stage.screen->viewModel().loadOptimalCandidates(stage.app.fixture.client));
         return stage.screen->presentation()->sheet();
     },
     [](SettingsApplySheet* sheet) { clickOn(sheet->button(QStringLiteral("Apply"))); }},
    {"recipe_to_result",
     [](Stage& stage) {
         return applySheet(stage, {SettingsApplyOutcome::Kind::recipeInput, std::nullopt, std::nullopt});
     },
     [](SettingsApplySheet* sheet) {
         // The click puts the keyboard focus in the editor; the typed keys go wherever the focus
         // is.
         clickOn(sheet->recipeEditor());
         for (const char* line : {"temperature: 0.4", "top_p: 0.9", "turboquant_kv_enabled: true"}) {
             xdotool({QStringLiteral("type"), QString::fromLatin1(line)});
             xdotool({QStringLiteral("key"), QStringLiteral("Return")});
         }
         // The typed keys reach Qt as events some time after xdotool returns, and a click on a
         // button still disabled would be lost. A failure here leaves only this lambda;
         // ASSERT_NO_FATAL_FAILURE around the call is what stops the test.
         ASSERT_TRUE(waitUntil([&] { return sheet->button(QStringLiteral("Apply"))->isEnabled(); }));
         clickOn(sheet->button(QStringLiteral("Apply")));
     }},
};

class SmallScreenGrowingSheets : public testing::TestWithParam<GrowingCase> {};

}

TEST_P(SmallScreenGrowingSheets, StayOnScreenWithTheirCloseButton)
{
    Stage stage;
    ASSERT_NE(stage.screen, nullptr);
    SettingsApplySheet* sheet = GetParam().open(stage);
    ASSERT_NE(sheet, nullptr);
    // Being visible is not enough: xdotool's keys go to the active window, so typing earlier could
    // miss the sheet.
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible() && sheet->isActiveWindow(); }, 10s));
    framedInside(sheet);
    spin(300);
    // Measured once the sheet is framed and late layouts have settled, so that only growth caused
    // by the click counts.
    const int before = sheet->height();
    ASSERT_NO_FATAL_FAILURE(GetParam().grow(sheet));
    ASSERT_TRUE(waitUntil([&] { return sheet->content() == SettingsApplySheet::Content::result; }, 20s))
        << "recipe \"" << sheet->recipeText().toStdString() << "\" error "
        << stage.screen->viewModel().applyError().value_or(QString()).toStdString();
    ASSERT_GT(sheet->height(), before) << "the result is not taller: nothing to check";
    VORNButton* close = sheet->button(QStringLiteral("Close"));
    ASSERT_NE(close, nullptr);
    // The window manager moves the frame first; Qt hears of it a moment later.
    QRect framed;
    // Both must hold in the same poll: the frame as the X server reports it and the button as Qt
    // sees it. `framed` lives outside the lambda so that the message and the screenshot get the
    // last value.
    EXPECT_TRUE(waitUntil([&] {
        framed = X11Properties::framedGeometry(static_cast<uint32_t>(sheet->winId()));
        return available().contains(framed) && available().contains(onScreenRect(close));
    }, 10s)) << "frame " << describe(framed).toStdString() << ", Close at " << describe(onScreenRect(close)).toStdString();
    saveScreenshot(framed, QStringLiteral("small-screen-grown-%1.png").arg(QLatin1String(GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(Sheets, SmallScreenGrowingSheets, testing::ValuesIn(growingSheets),
                         [](const testing::TestParamInfo<GrowingCase>& info) { return std::string(info.param.name); });

namespace {

// What draws a focus ring (or a caret) when it has the keys.
bool showsTheKeys(QWidget* widget)
{
    // The last test covers scrolling views that carry a focus ring. It looks at direct children
    // only, or a container would count because of a ring that belongs to something deeper inside
    // it.
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)
           || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget)
           || qobject_cast<QComboBox*>(widget)
           || widget->findChild<ScrollAreaFocusRing*>(QString(), Qt::FindDirectChildrenOnly);
}

QString describeWidget(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    const auto* button = qobject_cast<QAbstractButton*>(widget);
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName()
           + (button ? QStringLiteral(" \"") + button->text() + QLatin1Char('"') : QString());
}

class SheetTabWalk : public testing::TestWithParam<SheetCase> {};

}

// Tab through a sheet by the real key: every stop is a control that shows it
// has the keys, every enabled button is reached, and a text editor gives the
// key up instead of typing a tab.
TEST_P(SheetTabWalk, LandsOnlyOnControlsAndReachesEveryButton)
{
    Stage stage;
    ASSERT_NE(stage.screen, nullptr);
    QDialog* sheet = GetParam().open(stage);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible() && sheet->isActiveWindow(); }, 10s));
    framedInside(sheet);
    spin(300);
    QSet<QWidget*> reached;
    // Sixteen presses must cover the stops of the longest sheet, or its last buttons count as
    // never reached. On shorter sheets the focus comes round again, which does no harm as
    // `reached` is a set.
    for (int press = 0; press < 16; ++press) {
        QWidget* before = QApplication::focusWidget();
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        // The result is ignored on purpose: with a single stop the focus never changes, and after
        // 2 seconds the same widget is checked again.
        waitUntil([&] { return QApplication::focusWidget() != before; }, 2s);
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(now && sheet->isAncestorOf(now) && now->isVisible() && showsTheKeys(now))
            << "Tab " << press + 1 << " landed on " << describeWidget(now).toStdString();
        reached.insert(now);
    }
    // Hidden, disabled and no-focus buttons are left out because Tab cannot land on them. A button
    // that takes focus by click alone is still expected, and would fail.
    for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled() && button->focusPolicy() != Qt::NoFocus) {
            EXPECT_TRUE(reached.contains(button)) << "never reached " << describeWidget(button).toStdString();
        }
    }
    for (QPlainTextEdit* editor : sheet->findChildren<QPlainTextEdit*>())
        EXPECT_FALSE(editor->toPlainText().contains(QLatin1Char('\t'))) << "Tab typed into the editor";
}

// Uses the sheet table directly, without looks: focus order is walked once for each sheet.
INSTANTIATE_TEST_SUITE_P(Sheets, SheetTabWalk, testing::ValuesIn(sheets),
                         [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });
