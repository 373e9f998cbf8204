// The community upload section of the Throughput benchmark: its subtitles,
// the reasons for a skipped upload, each submission's outcome and link, and
// the section in its phases, rendered light and dark at 1x and 2x for review.
#include "BenchScreenFixture.h"

#include "AppView/Screens/Benchmarks/ThroughputBenchConfiguration.h"
#include "AppView/Screens/Benchmarks/ThroughputBenchScreen.h"
#include "AppView/Screens/Benchmarks/ThroughputBenchUpload.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchScreenVM.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchUploadText.h"
#include "Theme/Appearance.h"
#include "Support/RunTask.h"
#include "Theme/Components/VORNButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

using ThroughputBenchUploadText::Outcome;

// Upload states are put together by hand and turned into subtitles, reasons and outcomes, which
// tables compare with the expected words. The same kinds of state then become visible sections,
// whose texts and buttons are searched in the finished widgets. The last test starts a run from
// the screen's own button and follows it to the end of the upload, so view model, text functions
// and screen have to agree.
BenchFeatureFlagDTO flag(const char* key, const char* label, std::optional<QString> detail = std::nullopt)
{
    return {QString::fromLatin1(key), QString::fromLatin1(label), std::move(detail)};
}

// Link, duplicate mark and error are optional, so a missing value can be told from an empty or
// false one. Their combination decides the outcome.
BenchUploadResultDTO submission(qint64 length, std::optional<QString> url, std::optional<bool> duplicate = {},
                                std::optional<QString> error = {})
{
    BenchUploadResultDTO result;
    result.contextLength = length;
    result.url = std::move(url);
    result.duplicate = duplicate;
    result.error = std::move(error);
    return result;
}

// The total is fixed at 4, which is where the "of 4" in the expected subtitles comes from.
BenchUploadStateDTO stateOf(const char* phase, qint64 success = 0, qint64 failed = 0,
                            std::optional<QList<BenchFeatureFlagDTO>> flags = {})
{
    BenchUploadStateDTO state;
    state.phase = QString::fromLatin1(phase);
    state.total = 4;
    state.successCount = success;
    state.failedCount = failed;
    state.featureFlags = std::move(flags);
    return state;
}

const QString kPage = QStringLiteral("https://leaderboard.vorn.invalid/submissions/abc");

}

TEST(ThroughputBenchUploadText, SubtitlesFollowThePhaseAndTheCounts)
{
    // The number of these flags appears in the subtitle of a clean upload as "3 flags".
    const QList<BenchFeatureFlagDTO> three{flag("mtp", "MTP"), flag("dflash", "DFlash"), flag("kv", "KV", "affine4")};
    // A failure changes the wording and hides the flag count: 3 successes and 1 failure give "3 ok
    // · 1 failed". An empty flag list reads like a missing one. Phases are compared exactly, so
    // "Done" has no subtitle.
    const struct {
        BenchUploadStateDTO state;
        std::optional<QString> subtitle;
    } table[] = {
        {stateOf("uploading"), QStringLiteral("Submitting results…")},
        {stateOf("skipped"), QStringLiteral("Skipped")},
        {stateOf("done", 3, 1, three), QStringLiteral("3 ok · 1 failed")},
        {stateOf("done", 4, 0, three), QStringLiteral("4 of 4 submitted · 3 flags")},
        {stateOf("done", 4, 0, QList<BenchFeatureFlagDTO>()), QStringLiteral("4 of 4 submitted")},
        {stateOf("done", 2), QStringLiteral("2 of 4 submitted")},
        {stateOf("Done"), std::nullopt},
        {stateOf("idle"), std::nullopt},
    };
    for (const auto& row : table)
        EXPECT_EQ(ThroughputBenchUploadText::subtitle(row.state), row.subtitle) << row.state.phase.toStdString();
    // A detail that is present but empty still brings its separator; only a missing detail would
    // leave it out.
    EXPECT_EQ(flag("kv", "KV", QString()).chipText(), QStringLiteral("KV · "));
}

TEST(ThroughputBenchUploadText, NamesWhyNothingWasSubmitted)
{
    EXPECT_EQ(ThroughputBenchUploadText::skippedBody(QStringLiteral("lora_adapter")),
              QStringLiteral("Results with a LoRA adapter are not submitted because the leaderboard lists them under "
                             "the base model."));
    EXPECT_EQ(ThroughputBenchUploadText::skippedBody(QStringLiteral("external_endpoint")),
              QStringLiteral("External endpoint results are not submitted because they measure remote hardware."));
    // Shared by a missing reason, an empty one and one the text function does not know.
    const QString fallback = QStringLiteral("The server skipped uploading these results.");
    for (const std::optional<QString>& reason :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("Brumo"))})
        EXPECT_EQ(ThroughputBenchUploadText::skippedBody(reason), fallback);
}

TEST(ThroughputBenchUploadText, EachSubmissionShowsItsOutcomeAndOnlyWebPagesOpen)
{
    // An error outranks the link: the rate-limited row has a page and still offers none. An empty
    // error counts as no error, and a duplicate mark of false as no mark. Addresses that are not
    // web pages, such as file or script ones, are treated as if no link had come back.
    const struct {
        BenchUploadResultDTO result;
        Outcome::Kind kind;
        const char* text;
        bool link;
    } table[] = {
        {submission(1024, kPage, {}, QString()), Outcome::Kind::submitted, "Submitted", true},
        {submission(1024, kPage, false), Outcome::Kind::submitted, "Submitted", true},
        {submission(1024, kPage, true), Outcome::Kind::duplicate, "Already submitted", true},
        {submission(1024, kPage, {}, QStringLiteral("rate limited")), Outcome::Kind::failed, "rate limited", false},
        {submission(1024, {}), Outcome::Kind::noLink, "No URL returned", false},
        {submission(1024, QStringLiteral("not a page")), Outcome::Kind::noLink, "No URL returned", false},
        {submission(1024, QStringLiteral("file:///etc/passwd")), Outcome::Kind::noLink, "No URL returned", false},
        {submission(1024, QStringLiteral("javascript:alert(1)")), Outcome::Kind::noLink, "No URL returned", false},
    };
    for (const auto& row : table) {
        const Outcome outcome = ThroughputBenchUploadText::outcome(row.result);
        EXPECT_EQ(outcome.kind, row.kind) << row.text;
        EXPECT_EQ(outcome.text, QString::fromLatin1(row.text));
        // Only the presence of a link is compared, so rows without one must leave it empty for no
        // button to appear.
        EXPECT_EQ(!outcome.link.isEmpty(), row.link) << row.text;
    }
}

TEST(ThroughputBenchUpload, ShowsEachPhase)
{
    // Some flags have a detail and some do not, so both forms of chip are drawn.
    BenchUploadStateDTO done = stateOf("done", 2, 1, QList<BenchFeatureFlagDTO>{
        flag("mtp", "MTP"), flag("dflash", "DFlash", QStringLiteral("block 16")), flag("kv", "TurboQuant KV", "affine4"),
        flag("spec", "SpecPrefill"), flag("ane", "ANE prefill", QStringLiteral("fraction 0.5"))});
    // One row for each outcome, in order: submitted, already submitted, failed and without a link.
    done.results = {submission(1024, kPage), submission(4096, kPage, true),
                    submission(16384, {}, {}, QStringLiteral("The leaderboard refused the submission: HTTP 503")),
                    submission(65536, {})};
    done.ownerHash = QStringLiteral("7f3a9c1e52b04d68");
    // The success count is still 0 here, yet the page must say "2 submitted", which matches the
    // two rows added below.
    BenchUploadStateDTO uploading = stateOf("uploading", 0, 0, done.featureFlags);
    uploading.results = {submission(1024, kPage), submission(4096, kPage)};
    BenchUploadStateDTO skipped = stateOf("skipped");
    skipped.skippedReason = QStringLiteral("custom_generation_length");

    // An idle upload gives no widget at all, so a caller has to check for null before adding it to
    // a layout.
    EXPECT_EQ(ThroughputBenchUpload::section(stateOf("idle")), nullptr);
    for (const Look& look : {looks[0], looks[1]}) {
        // Set before the widgets are built, and destroyed after them at the end of each pass, so
        // the page lives entirely under one look.
        Appearance appearance(look.scheme, false);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        // The layout hands each section to the page, which deletes it at the end of the pass.
        for (const BenchUploadStateDTO& state : {uploading, skipped, done})
            column->addWidget(ThroughputBenchUpload::section(state));
        column->addStretch(1);
        page.resize(720, 900);
        page.show();
        const QStringList texts = shownTexts(page);
        // Read as UTF-8 because the ellipsis and the middle dot lie outside ASCII.
        for (const char* expected : {"Community Leaderboard", "Uploading to leaderboard.vorn.app…", "2 submitted",
                                     "Skipped community upload", "2 ok · 1 failed", "PP 16384", "Already submitted",
                                     "No URL returned", "Acceleration flags", "Owner hash"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
        QList<VORNButton*> copies;
        int opens = 0;
        for (VORNButton* button : page.findChildren<VORNButton*>()) {
            if (button->text() == QStringLiteral("Copy"))
                copies << button;
            // Adds one for each button that is both named Open and visible. The two linked rows of
            // the running upload must add nothing, or the total would be 4.
            opens += button->text() == QStringLiteral("Open") && shownWithin(button, &page);
        }
        EXPECT_EQ(opens, 2);  // the submitted and the already submitted row
        // Only the finished state has an owner hash, hence one Copy button. The test stops here
        // otherwise, as the next line needs a first element.
        ASSERT_EQ(copies.size(), 1);
        copies.first()->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), *done.ownerHash);
        renderTall(page, QStringLiteral("throughput-bench-upload-") + QString::fromLatin1(look.name));
    }
}

TEST(ThroughputBenchUploadScreen, FollowsTheServersUploadAfterARun)
{
    BenchScreenFixture bench(workingAt(QStringLiteral("20")), {QStringLiteral("Qwen3-8B-4bit")});
    // The view model belongs to the fixture's services and is shared with the screen, so changes
    // made here reach the widgets.
    ThroughputBenchScreenVM& vm = *bench.services->throughputBench();
    ThroughputBenchScreen screen(*bench.services, vm);
    screen.resize(720, 900);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return !vm.models().isEmpty(); }));
    // Starts from the current form so that the settings not named below keep their values.
    ThroughputBenchForm form = vm.form();
    form.selectedModelId = QStringLiteral("Qwen3-8B-4bit");
    // Each length should end up as a row of its own in the upload section, looked for below as PP
    // 1024 and PP 4096.
    form.promptLengths = {1024, 4096};
    form.batchSizes = {2};
    vm.setForm(form);
    // Before a run there is no upload state to show, so the section must be absent.
    EXPECT_FALSE(shownTexts(screen).contains(QStringLiteral("Community Leaderboard")));
    screen.configuration()->actionButton()->click();
    // The state is missing until an upload is reported, so it is tested before its phase. The
    // longer limit covers the whole run and its upload.
    ASSERT_TRUE(waitUntil([&] { return vm.uploadState() && vm.uploadState()->phase == QStringLiteral("done"); }, 30s));
    const QStringList texts = shownTexts(screen);
    EXPECT_TRUE(texts.contains(QStringLiteral("Community Leaderboard")));
    EXPECT_TRUE(texts.contains(QStringLiteral("PP 1024")));
    EXPECT_TRUE(texts.contains(QStringLiteral("PP 4096")));
    // A phase without a subtitle would make the next line read an empty optional, so the test
    // stops here instead.
    ASSERT_TRUE(ThroughputBenchUploadText::subtitle(*vm.uploadState()));
    // The expected words are computed from the server's state, as its counts are not fixed by this
    // test.
    EXPECT_TRUE(texts.contains(*ThroughputBenchUploadText::subtitle(*vm.uploadState())));
    renderTall(screen, QStringLiteral("throughput-bench-upload-done"));
}
