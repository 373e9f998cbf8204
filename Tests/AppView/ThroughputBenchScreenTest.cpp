// The Throughput benchmark screen over the development server: idle with its
// form, a run from the Run button to its tables, and the copied export;
// rendered light and dark at 1x and 2x for review.
#include "BenchScreenFixture.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/BenchChipGroup.h"
#include "AppView/Screens/BenchDisclosure.h"
#include "AppView/Screens/ThroughputBenchConfiguration.h"
#include "AppView/Screens/ThroughputBenchScreen.h"
#include "AppView/ViewModels/ThroughputBenchScreenVM.h"
#include "AppView/ViewModels/ThroughputBenchText.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ThroughputBenchScreenTest : public ::testing::Test, protected BenchScreenFixture {
protected:
    ThroughputBenchScreenTest()
        : BenchScreenFixture(workingAt(QStringLiteral("20")), {"Qwen3-8B-4bit"})
    {
    }

    ThroughputBenchScreenVM& vm() { return *services->throughputBench(); }

};

}

TEST(ThroughputBenchText, LabelsPromptLengthsAndTheMachine)
{
    // No single divisor satisfies this table: 131072 is 128 × 1024 and reads 128K, while 200000 is
    // 200 × 1000 and reads 200K. Below 1000 the number is shown as it is.
    const std::pair<qint64, const char*> lengths[] = {{999, "999"},   {1000, "1K"},   {1024, "1K"},    {2048, "2K"},
                                                      {1500, "1.5K"}, {131072, "128K"}, {200000, "200K"}};
    for (const auto& [tokens, label] : lengths)
        EXPECT_EQ(ThroughputBenchText::promptLength(tokens), QString::fromUtf8(label)) << tokens;
    DeviceInfoDTO device;
    EXPECT_EQ(ThroughputBenchText::deviceLabel(device), QStringLiteral("—"));
    // The chip name is still unset and the core count is zero. Both parts must drop out together
    // with their separators, leaving no stray dot or gap.
    device.chipVariant = QStringLiteral("Max");
    device.memoryGb = 16;
    device.gpuCores = 0;
    EXPECT_EQ(ThroughputBenchText::deviceLabel(device), QStringLiteral("Max · 16 GB"));
    device.chipName = QStringLiteral("M4");
    device.gpuCores = 40;
    EXPECT_EQ(ThroughputBenchText::deviceLabel(device), QStringLiteral("M4 Max · 16 GB · 40 GPU cores"));
}

TEST_F(ThroughputBenchScreenTest, RunsFromTheFormToItsTables)
{
    const Look lightAndDark[] = {looks[0], looks[1]};
    for (const Look& look : lightAndDark) {
        // Set before the screen is built and, being declared first, destroyed after it, so the
        // look holds for the screen's whole life.
        Appearance appearance(look.scheme, false);
        vm().setForm({});  // the view model outlives each screen
        ThroughputBenchScreen screen(*services, vm());
        screen.resize(720, 900);
        screen.show();
        // The model list arrives asynchronously; the popup entry and the count text checked below
        // depend on it.
        ASSERT_TRUE(waitUntil([&] { return !vm().models().isEmpty(); }));
        ThroughputBenchConfiguration& config = *screen.configuration();
        EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("Models available: 1")));
        EXPECT_FALSE(config.actionButton()->isEnabled());  // no model chosen yet
        // Index 1 is the only model, as the form check below confirms. The activated signal is
        // emitted by hand to play the user's pick.
        config.modelPopup()->setCurrentIndex(1);
        emit config.modelPopup()->activated(1);
        EXPECT_EQ(vm().form().selectedModelId, QStringLiteral("Qwen3-8B-4bit"));
        EXPECT_TRUE(config.actionButton()->isEnabled());
        config.promptLengthChips()->chips().at(2)->click();  // 8K as well
        EXPECT_TRUE(vm().form().promptLengths.contains(8192));
        renderTall(screen, QStringLiteral("throughput-bench-idle-") + QString::fromLatin1(look.name));

        config.actionButton()->click();
        // Read straight after the click with no waiting, so the button must change its text within
        // the click itself. The same button starts and cancels a run.
        EXPECT_EQ(config.actionButton()->text(), QStringLiteral("Cancel"));
        // Both conditions matter: results may be in while the run is still going, when the button
        // would not yet read Run Benchmark, and a run that stopped early would lack the two batch
        // results. The longer limit leaves time for a whole run through the server.
        ASSERT_TRUE(waitUntil([&] { return !vm().running() && vm().batchResults().size() == 2; }, 20s));
        EXPECT_EQ(config.actionButton()->text(), QStringLiteral("Run Benchmark"));
        EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("Trials: 3")));
        EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("1× baseline")));
        // isHidden() tells whether the section itself was hidden, which does not depend on its
        // parents being on screen.
        EXPECT_FALSE(screen.exportSection()->isHidden());
        // Sections already open are left alone, so that the results rendering below shows them all
        // unfolded.
        for (BenchDisclosure* disclosure : screen.exportSection()->findChildren<BenchDisclosure*>())
            if (!disclosure->isOpen())
                disclosure->click();
        screen.copyButton()->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), vm().exportText());
        renderTall(screen, QStringLiteral("throughput-bench-results-") + QString::fromLatin1(look.name));
        // The reset at the top of the loop covers only the form. The open export belongs to the
        // view model too and would carry over into the next look's idle picture.
        vm().setExportOpen(false);
    }
}
