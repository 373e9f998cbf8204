// The Context benchmark screen over the development server: the form with its
// picker, sizes and locks, a run from Start to its applied result, and the
// number texts of its views; rendered light and dark at 1x and 2x for review.
#include "BenchScreenFixture.h"

#include "AppView/Screens/Benchmarks/ContextBenchConfiguration.h"
#include "AppView/Screens/Benchmarks/ContextBenchScreen.h"
#include "AppView/ViewModels/Benchmarks/ContextBenchScreenVM.h"
#include "AppView/ViewModels/Benchmarks/ContextBenchText.h"
#include "Net/DTO/AnyCodable.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/VORNClient.h"
#include "Support/RunTask.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/VORNButton.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The fixture gives this model a context length of 40000, so of the offered sizes only 16384 and
// 32768 fit it and 65536 does not. The other model declares no length, and it is the one the run
// test loads.
const QString kLong = QStringLiteral("Llama-3.2-3B-40k");
const QString kPlain = QStringLiteral("Qwen3-8B-4bit");

// The base fixture is built before the constructor body runs, so the server is up and the services
// exist when the body writes a config and calls the client. Work runs at three times real time,
// which leaves the running state long enough to be checked and drawn.
class ContextBenchScreenTest : public ::testing::Test, protected BenchScreenFixture {
protected:
    ContextBenchScreenTest() : BenchScreenFixture(workingAt(QStringLiteral("3")), {kLong, kPlain})
    {
        // Replaces the config the base constructor wrote for this model, which names only a model
        // type. The declared length is what later pulls the target down from 128k to 32k.
        TestFiles::writeText(server.basePath() + QStringLiteral("/models/") + kLong + QStringLiteral("/config.json"),
                             R"({"model_type": "llama", "max_position_embeddings": 40000})");
        // This limit is the source of the "40 W" notice checked in the form. The task is run to
        // its end here, before a test body builds a screen.
        runTask(services->client().updateModelSettings(
            kLong, QMap<QString, AnyCodable>{{"gpu_power_limit_w", AnyCodable(40)}}));
    }

    ContextBenchScreenVM& vm() { return *services->contextBench(); }
};

// Sets just the three fields that the label functions under test read; the rest keep their
// defaults.
ContextBenchResultDTO resultOf(double prefillTps, QString cappedBy, double durationS)
{
    ContextBenchResultDTO result;
    result.prefillTps = prefillTps;
    result.cappedBy = std::move(cappedBy);
    result.durationS = durationS;
    return result;
}

}

TEST(ContextBenchText, WritesCountsSpeedsDurationsAndPercentages)
{
    // A default-constructed QLocale copies the current default, so it must be taken before the
    // change below. The digit grouping in the expected texts needs US English. The test uses only
    // EXPECT checks, which carry on after a failure, so the restore at its end is still reached.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ContextBenchText::grouped(131072), QStringLiteral("131,072"));
    const std::pair<qint64, const char*> targets[] = {{16384, "16k"}, {131072, "128k"}, {524288, "512k"}};
    for (const auto& [tokens, label] : targets)
        EXPECT_EQ(ContextBenchText::targetLabel(tokens), QString::fromLatin1(label));

    // The label rounds but is not limited, while the bar fraction stays within 0 to 1: 120 reads
    // "120%" on a full bar, and -5 reads "-5%" on an empty one. NaN gives a dash and an empty bar.
    const struct {
        double value;
        const char* percent;
        double fraction;
    } progress[] = {{0, "0%", 0}, {42.5, "43%", 0.425}, {120, "120%", 1}, {-5, "-5%", 0}, {NAN, "—", 0}};
    for (const auto& row : progress) {
        EXPECT_EQ(ContextBenchText::percentLabel(row.value), QString::fromUtf8(row.percent)) << row.value;
        EXPECT_DOUBLE_EQ(ContextBenchText::barFraction(row.value), row.fraction) << row.value;
    }

    // Zero, negative and absurdly large speeds all become a dash; 1e300 is far beyond what a
    // 64-bit integer holds. A usable speed is rounded first and then grouped, so 1523.2 reads
    // 1,523.
    const std::pair<double, const char*> speeds[] = {{0, "—"}, {-3, "—"}, {812.6, "813 tok/s"}, {1523.2, "1,523 tok/s"},
                                                     {1e300, "—"}};
    for (const auto& [tps, label] : speeds)
        EXPECT_EQ(ContextBenchText::prefillTpsLabel(resultOf(tps, {}, 0)), QString::fromUtf8(label)) << tps;
    // A result whose speed was never set, as opposed to one set to zero.
    ContextBenchResultDTO unknown;
    EXPECT_EQ(ContextBenchText::prefillTpsLabel(unknown), QStringLiteral("—"));

    // The words match exactly, case included, so "Target" falls through to the memory label just
    // as an empty word does.
    const std::pair<const char*, const char*> bounds[] = {{"target", "Selected target"},
                                                          {"native", "Model's native context length"},
                                                          {"memory", "Available memory"},
                                                          {"", "Available memory"},
                                                          {"Target", "Available memory"}};
    for (const auto& [word, label] : bounds)
        EXPECT_EQ(ContextBenchText::cappedByLabel(resultOf(1, QString::fromLatin1(word), 0)), QString::fromUtf8(label));

    // Seconds are rounded before they are split into minutes: 59.5 becomes 60 and reads "1m 0s",
    // not "60s". Minutes do not roll over into hours, so 3725 is 62 minutes and 5 seconds.
    const std::pair<double, const char*> durations[] = {{45, "45s"},     {59.4, "59s"},     {59.5, "1m 0s"},
                                                        {125, "2m 5s"}, {3660, "61m 0s"}, {3725, "62m 5s"}};
    for (const auto& [seconds, label] : durations)
        EXPECT_EQ(ContextBenchText::durationLabel(seconds), QString::fromLatin1(label)) << seconds;
    QLocale::setDefault(previous);
}

TEST_F(ContextBenchScreenTest, RunsFromTheFormToTheAppliedResult)
{
    // A loaded model comes first in the picker, marked as loaded.
    runTask(services->client().loadModel(kPlain));
    // The picker's order and its loaded mark come from this listing, so no screen is built until
    // the server reports the model as loaded.
    ASSERT_TRUE(waitUntil([&] {
        const ListModelsResponse listed = runTask(services->client().listModels());
        return std::any_of(listed.models.begin(), listed.models.end(),
                           [](const ModelDTO& m) { return m.id == kPlain && m.loaded; });
    }));
    const Look lightAndDark[] = {looks[0], looks[1]};
    for (const Look& look : lightAndDark) {
        Appearance appearance(look.scheme, false);
        // The view model outlives each screen.
        vm().setSelectedModelId(QString());
        // The previous pass leaves the target at 32768, which would fail the 128k check below.
        vm().setTargetTokens(131072);
        ContextBenchScreen screen(*services, vm());
        screen.resize(720, 900);
        screen.show();
        ASSERT_TRUE(waitUntil([&] { return !vm().models().isEmpty(); }));
        ContextBenchConfiguration& config = *screen.configuration();
        EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("Models available: 2")));
        EXPECT_FALSE(config.actionButton()->isEnabled());
        // Two models and the placeholder row at index 0.
        ASSERT_EQ(config.modelPopup()->count(), 3);
        EXPECT_EQ(config.modelPopup()->itemText(0), QStringLiteral("Select a model…"));
        // By name Llama would precede Qwen; being loaded puts this one first.
        EXPECT_EQ(config.modelPopup()->itemText(1), kPlain + QStringLiteral(" • loaded"));
        EXPECT_EQ(config.modelPopup()->itemText(2), kLong);
        EXPECT_EQ(config.targetControl()->selectedIndex(), 3);  // 128k of the six sizes
        EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("Before you start")));
        renderTall(screen, QStringLiteral("context-bench-idle-") + QString::fromLatin1(look.name));

        const int longIndex = config.modelPopup()->findText(kLong);
        // A missing text gives -1 and the placeholder is row 0, so a real model starts at 1.
        ASSERT_GE(longIndex, 1);
        config.modelPopup()->setCurrentIndex(longIndex);
        // A Qt combo box emits this signal only for a choice made by the user, so the test emits
        // it after setting the index.
        emit config.modelPopup()->activated(longIndex);
        EXPECT_EQ(vm().selectedModelId(), kLong);
        EXPECT_EQ(vm().targetTokens(), 32768);
        EXPECT_EQ(config.targetControl()->selectedIndex(), 1);  // 32k, the larger of two
        EXPECT_TRUE(shownTexts(screen).contains(
            QStringLiteral("This model's 40 W GPU power limit does not apply to benchmarks.")));
        EXPECT_TRUE(config.actionButton()->isEnabled());

        config.actionButton()->click();
        // The event loop has not been run by the test since the click, so this group checks what
        // the click itself changes, ahead of the first progress.
        EXPECT_EQ(config.actionButton()->text(), QStringLiteral("Cancel"));
        EXPECT_FALSE(config.targetControl()->isEnabled());
        EXPECT_FALSE(config.priorityControl()->isEnabled());
        EXPECT_TRUE(config.modelPopup()->isEnabled());
        EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("Starting…")));
        ASSERT_TRUE(waitUntil([&] { return vm().progress() > 10; }));
        EXPECT_TRUE(shownTexts(screen).contains(vm().message()));
        renderTall(screen, QStringLiteral("context-bench-running-") + QString::fromLatin1(look.name));

        ASSERT_TRUE(waitUntil([&] { return !vm().running(); }, 20s));
        ASSERT_TRUE(vm().result());
        EXPECT_EQ(config.actionButton()->text(), QStringLiteral("Start Benchmark"));
        const QStringList texts = shownTexts(screen);
        EXPECT_TRUE(texts.contains(ContextBenchText::grouped(vm().result()->appliedTokens)));
        // The run was capped by the chosen 32k, not by memory or the model's own 40000.
        EXPECT_TRUE(texts.contains(QStringLiteral("Selected target")));
        EXPECT_TRUE(texts.contains(QStringLiteral("The value has been applied to this model's Context Window setting.")));
        EXPECT_FALSE(texts.contains(QStringLiteral("Starting…")));
        renderTall(screen, QStringLiteral("context-bench-result-") + QString::fromLatin1(look.name));
    }
}
