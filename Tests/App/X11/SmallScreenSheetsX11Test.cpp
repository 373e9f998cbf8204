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
#include "AppView/Screens/AskAISettings/ScreenCaptureGuideSheet.h"
#include "AppView/Screens/ModelSettings/SettingsApplySheet.h"
#include "AppView/Screens/ModelSettings/SnapshotPresentation.h"
#include "AppView/Screens/Quantization/UploadSheet.h"
#include "AppView/UpdateConfirmationSheet.h"
#include "AppView/ViewModels/ModelSettings/SettingsApplyOutcome.h"
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"
#include "Theme/Appearance.h"

#include <QDialog>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace SmallScreenChecks;

namespace {

// The main window at the size it opens, with the model settings of a model
// on the development server, for the sheets to open over.
struct Stage {
    Stage()
    {
        app.services->setModelDetailID(ModelSettingsServer::plain);
        app.services->setRequestedSection(AppSection::models);
        window.resize(920, 600);
        window.show();
        EXPECT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10s));
        screen = qobject_cast<ModelSettingsScreen*>(window.scaffold()->screen());
        if (screen)
            ModelSettingsScreenFixture::waitLoaded(*screen, ModelSettingsServer::plain);
    }

    ModelSettingsScreenFixture app;
    AppView window{*app.services};
    ModelSettingsScreen* screen = nullptr;
    FakeUpdateController updates;
    QuantizationScreenVM quantization;
};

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

SettingsApplySheet* applySheet(Stage& stage, SettingsApplyOutcome outcome)
{
    stage.screen->viewModel().setApplyOutcome(outcome);
    return stage.screen->presentation()->sheet();
}

struct SheetCase {
    const char* name;
    std::function<QDialog*(Stage&)> open;
};

const SheetCase sheets[] = {
    {"update", [](Stage& stage) -> QDialog* {
         const AvailableUpdate update{QStringLiteral("2.4.0"), QStringLiteral("148.2 MB"), longNotes(),
                                      QUrl(QStringLiteral("https://releases.test/v2.4.0")),
                                      QUrl(QStringLiteral("https://releases.test/vorn-2.4.0.tar.zst"))};
         stage.updates.setState(UpdateCheckState::available(update));
         auto* sheet = new UpdateConfirmationSheet(update, stage.updates, [] {}, [] {}, &stage.window);
         sheet->setWindowFlag(Qt::Sheet);
         sheet->setAttribute(Qt::WA_DeleteOnClose);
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
    {"apply_recipe", [](Stage& stage) -> QDialog* {
         SettingsApplySheet* sheet = applySheet(stage, {SettingsApplyOutcome::Kind::recipeInput, std::nullopt, std::nullopt});
         stage.screen->viewModel().setApplyError(QStringLiteral("The recipe has no settings this server knows."));
         return sheet;
     }},
    {"apply_candidates", [](Stage& stage) -> QDialog* {
         runTask(stage.screen->viewModel().loadOptimalCandidates(stage.app.fixture.client));
         return stage.screen->presentation()->sheet();
     }},
    {"apply_result", [](Stage& stage) -> QDialog* {
         runTask(stage.screen->viewModel().applyRecipe(
             QStringLiteral("temperature: 0.4\ntop_p: 0.9\nturboquant_kv_enabled: true"), stage.app.fixture.client));
         return stage.screen->presentation()->sheet();
     }},
};

struct SheetLook {
    SheetCase sheet;
    Look look;
};

void PrintTo(const SheetLook& c, std::ostream* os) { *os << c.sheet.name << "_" << c.look.name; }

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
    ASSERT_LT(available().height(), 645) << "not a small screen";
    Appearance appearance(GetParam().look.scheme, false);
    Stage stage;
    ASSERT_NE(stage.screen, nullptr);
    QDialog* sheet = GetParam().sheet.open(stage);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }, 10s));
    const QRect framed = framedInside(sheet);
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
