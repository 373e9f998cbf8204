// Tables of the Downloads texts and orderings: task texts with the server's
// numbers checked, the merge and sort of the suggestions, mirror hosts and
// the model card target.
#include "AppView/ViewModels/Common/DownloadsText.h"
#include "AppView/ViewModels/Common/ModelCardTarget.h"
#include "AppView/ViewModels/Downloads/DownloadsScreenVM.h"
#include "Shared/Preferences.h"

#include <QLocale>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Builds a task in the downloading state with a fixed id and repository. Speed, time left and file
// list stay unset, and the tests below rely on that when they check what happens if those values
// are absent.
HFTaskDTO task(double progress, qint64 downloaded, qint64 total)
{
    HFTaskDTO t;
    t.taskId = QStringLiteral("t");
    t.repoId = QStringLiteral("org/model");
    t.status = QStringLiteral("downloading");
    t.progress = progress;
    t.downloadedSize = downloaded;
    t.totalSize = total;
    return t;
}

// Counts that are not passed stay empty rather than becoming 0. The sort and text tests depend on
// that difference between a missing number and a real zero.
HFModelInfo info(const char* repo, std::optional<qint64> downloads = {}, std::optional<qint64> params = {},
                 std::optional<qint64> size = {})
{
    HFModelInfo model;
    model.repoId = QString::fromLatin1(repo);
    model.downloads = downloads;
    model.params = params;
    model.size = size;
    return model;
}

// Reduces a list to its repository ids, so that order can be compared in one expectation and a
// failure prints readable names.
QStringList repos(const QList<HFModelInfo>& models)
{
    QStringList result;
    for (const HFModelInfo& model : models)
        result << model.repoId;
    return result;
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

}

// The text drops the fraction of the percentage, while the numeric fraction keeps it: 42.7 reads
// 42% but yields 0.427. Cutting means 99.9 still reads 99%, so a task does not show 100% early.
TEST(DownloadsText, ProgressIsClampedAndCutNotRounded)
{
    struct Case {
        double progress;
        qint64 downloaded, total;
        const char* text;
        double fraction;
    };
    // Sizes use steps of 1024, so 1610612736 bytes is 1.5 × 1024³ and reads 1.50 GB. The rows for
    // infinity and 1e300 differ on purpose: a non-finite value falls back to 0, while a huge
    // finite one is clamped to 100. Clamping before the finite check would turn infinity into
    // 100%.
    const Case cases[] = {
        {42.7, 1610612736, 4294967296, "42% · 1.50 GB of 4.00 GB", 0.427},
        {99.9, 10, 10, "99% · 10.0 B of 10.0 B", 0.999},
        {-3, 0, 1024, "0% · 0.0 B of 1.00 KB", 0},
        {250, 5, 5, "100% · 5.0 B of 5.0 B", 1},
        {notANumber, 0, 0, "0% · 0.0 B of 0.0 B", 0},
        {infinity, 0, 0, "0% · 0.0 B of 0.0 B", 0},  // not a number we can show
        {1e300, 0, 0, "100% · 0.0 B of 0.0 B", 1},
        {12, -1, -5, "12% · — of —", 0.12},  // negative sizes are unknown
    };
    for (const Case& c : cases) {
        const HFTaskDTO t = task(c.progress, c.downloaded, c.total);
        // The expected texts hold a middle dot and a dash outside ASCII, so they must be decoded
        // as UTF-8. The streamed progress value tells which row failed.
        EXPECT_EQ(DownloadsText::progressText(t), QString::fromUtf8(c.text)) << c.progress;
        EXPECT_DOUBLE_EQ(DownloadsText::progressFraction(t), c.fraction) << c.progress;
    }
}

TEST(DownloadsText, SpeedAndEtaAreLeftOutWhenAbsentOrImpossible)
{
    // A fresh task has neither speed nor time left, so both texts must come back empty.
    HFTaskDTO t = task(1, 0, 0);
    EXPECT_FALSE(DownloadsText::speedText(t));
    EXPECT_FALSE(DownloadsText::etaText(t));
    // NaN needs its own check, because every ordered comparison with it is false and a test for
    // values below zero would let it through.
    for (double bad : {-1.0, notANumber, infinity}) {
        t.speedBps = bad;
        EXPECT_FALSE(DownloadsText::speedText(t)) << bad;
    }
    // 1572864 is 1.5 × 1024 × 1024, which gives 1.5 MB/s.
    t.speedBps = 1572864;
    EXPECT_EQ(DownloadsText::speedText(t), QStringLiteral("1.5 MB/s"));
    t.etaSeconds = -4;
    EXPECT_FALSE(DownloadsText::etaText(t));
    // 307 seconds is 5 × 60 + 7, shown in minutes and seconds; the 9000 below is 2 × 3600 + 30 ×
    // 60, shown in hours and minutes.
    t.etaSeconds = 307;
    EXPECT_EQ(DownloadsText::etaText(t), QStringLiteral("5m 7s left"));
    t.etaSeconds = 9000;
    EXPECT_EQ(DownloadsText::etaText(t), QStringLiteral("2h 30m left"));
}

// An unknown status is neither active nor open to retry, and its label is its own text with each
// word capitalised. That is why "Pending" keeps its name while "pending" becomes "Queued". A
// paused task is not offered a retry either.
TEST(DownloadsText, StatusesClassifyAndLabel)
{
    struct Case {
        const char* status;
        bool active, retry;
        const char* label;
    };
    const Case cases[] = {
        {"pending", true, false, "Queued"},         {"downloading", true, false, "Downloading"},
        {"completed", false, false, "Completed"},   {"failed", false, true, "Failed"},
        {"cancelled", false, true, "Cancelled"},    {"paused", false, false, "Paused"},
        {"stalled", false, false, "Stalled"},       {"WAITING for disk", false, false, "Waiting For Disk"},
        {"Pending", false, false, "Pending"},  // letter case counts: not a known status
    };
    for (const Case& c : cases) {
        HFTaskDTO t = task(0, 0, 0);
        t.status = QString::fromLatin1(c.status);
        EXPECT_EQ(DownloadsText::isActive(t), c.active) << c.status;
        EXPECT_EQ(DownloadsText::canRetry(t), c.retry) << c.status;
        EXPECT_EQ(DownloadsText::statusLabel(t), QString::fromLatin1(c.label)) << c.status;
    }
}

TEST(DownloadsText, TitlesAndSecondaryLines)
{
    HFTaskDTO t = task(0, 0, 0);
    EXPECT_EQ(DownloadsText::taskTitle(t), QStringLiteral("org/model"));
    // A file list that is present but empty must give the same title as no list at all, without a
    // dangling separator.
    t.ggufFiles = QList<QString>{};
    EXPECT_EQ(DownloadsText::taskTitle(t), QStringLiteral("org/model"));
    t.ggufFiles = QList<QString>{QStringLiteral("a.gguf"), QStringLiteral("b.gguf")};
    EXPECT_EQ(DownloadsText::taskTitle(t), QStringLiteral("org/model · a.gguf, b.gguf"));

    // The number scale is read from shared preferences, so it is set before any count is
    // formatted. Compact turns 1234567 into 1.2M.
    Preferences::shared().setValue(QStringLiteral("VORNNumberScale"), QStringLiteral("compact"));
    struct Case {
        std::optional<QString> params, size, architecture;
        std::optional<qint64> downloads;
        std::optional<QString> search;
        QString suggested;
    };
    // Parameters and size come first, an empty one is skipped, and the architecture is used when
    // both are missing. The suggested line adds the download count whenever one is present, even
    // 0, and shows a dash only when there is nothing else. The search line has no count and stays
    // empty in that case.
    const Case cases[] = {
        {"7B", "4.3 GB", {}, 1234567, "7B · 4.3 GB", "7B · 4.3 GB · 1.2M ↓"},
        {"", "4.3 GB", {}, {}, "4.3 GB", "4.3 GB"},
        {{}, {}, "llama", {}, "GGUF · llama", "GGUF · llama"},
        {{}, {}, "", 0, "GGUF · ", "GGUF ·  · 0 ↓"},
        {{}, {}, {}, 0, {}, "0 ↓"},
        {{}, {}, {}, {}, {}, "—"},
    };
    for (const Case& c : cases) {
        HFModelInfo model = info("org/model", c.downloads);
        model.paramsFormatted = c.params;
        model.sizeFormatted = c.size;
        model.architecture = c.architecture;
        EXPECT_EQ(DownloadsText::searchSecondaryLine(model), c.search) << c.suggested.toStdString();
        EXPECT_EQ(DownloadsText::suggestedSecondaryLine(model), c.suggested);
    }
    Preferences::shared().setValue(QStringLiteral("VORNNumberScale"), QStringLiteral("exact"));
    // The expected text is built with the default locale, since the digit grouping depends on the
    // machine running the test.
    EXPECT_EQ(DownloadsText::countText(1234567), QLocale().toString(qint64(1234567)));
    // Removes the shared setting so that later tests in this process do not inherit it. The
    // expectations above do not stop the test on failure, so this line is still reached.
    Preferences::shared().remove(QStringLiteral("VORNNumberScale"));
}

TEST(DownloadsSuggestions, MergeKeepsTheFirstCopyAndSortIsStableAndDescending)
{
    HFModelInfo trendingCopy = info("b", 5);
    HFModelInfo popularCopy = info("b", 999);
    // Duplicates are dropped within one list as well as across the two: the second "a" and the
    // popular "b" both vanish. The first list's entries lead, followed by the new ones from the
    // second.
    const QList<HFModelInfo> merged =
        DownloadsScreenVM::merge({info("a", 1), trendingCopy, info("a", 7)}, {popularCopy, info("c", 3), info("d")});
    EXPECT_EQ(repos(merged), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(merged[1].downloads, 5);  // the trending record wins
    EXPECT_TRUE(DownloadsScreenVM::merge({}, {}).isEmpty());

    // "none" stands ahead of "zero" in the input on purpose. If a missing count were treated as 0,
    // a stable sort would leave "none" in front, and the expected orders would fail.
    const QList<HFModelInfo> models{info("none"), info("zero", 0, 0, 0), info("big", 10, 70, 1), info("also", 10, 0, 9),
                                    info("none2")};
    struct Case {
        SuggestedSort sort;
        QStringList order;
    };
    // Ties keep input order: "big" and "also" both have 10 downloads, and "zero" and "also" both
    // have 0 parameters.
    const Case cases[] = {
        {SuggestedSort::downloads, {"big", "also", "zero", "none", "none2"}},
        {SuggestedSort::params, {"big", "zero", "also", "none", "none2"}},  // 0 before a missing count
        {SuggestedSort::size, {"also", "big", "zero", "none", "none2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repos(DownloadsScreenVM::sorted(models, c.sort)), c.order) << int(c.sort);
}

TEST(DownloadsMirrors, HostStringShowsTheHostOrTheTextAsTyped)
{
    const QString fallback = QStringLiteral("huggingface.co");
    // Surrounding white space is trimmed first, and blank text gives the fallback. With a scheme,
    // the port, path and query are dropped; without one, the trimmed text is returned whole, path
    // included.
    const std::pair<const char*, const char*> cases[] = {
        {"", "huggingface.co"},
        {" \t ", "huggingface.co"},
        {"https://hf-mirror.com", "hf-mirror.com"},
        {"  https://mirror.example:8443/base/path?x=1\t", "mirror.example"},
        {"hf-mirror.com", "hf-mirror.com"},  // no scheme: no host part
        {" mirror.example/path ", "mirror.example/path"},
        {"https://huggingface.co", "huggingface.co"},
    };
    for (const auto& [endpoint, host] : cases)
        EXPECT_EQ(DownloadsScreenVM::hostString(QString::fromLatin1(endpoint), fallback), QString::fromLatin1(host))
            << endpoint;
}

TEST(ModelCardTarget, IdsTabsAndUpstreamPages)
{
    const ModelCardTarget hf{QStringLiteral("org/model"), ModelCardSource::huggingFace, ModelCardTab::card};
    const ModelCardTarget ms{QStringLiteral("org/model"), ModelCardSource::modelScope, ModelCardTab::card};
    // The start tab is part of equality but not of the id, so two targets for one repository can
    // share an id and still differ. The source is part of the id, which keeps equal repository
    // names on two sites apart.
    ModelCardTarget files = hf;
    files.startTab = ModelCardTab::files;
    EXPECT_EQ(hf.id(), QStringLiteral("hf:org/model"));
    EXPECT_EQ(ms.id(), QStringLiteral("ms:org/model"));
    EXPECT_EQ(files.id(), hf.id());
    EXPECT_NE(files, hf);

    EXPECT_EQ(modelCardTabs(ModelCardSource::huggingFace),
              (QList<ModelCardTab>{ModelCardTab::card, ModelCardTab::files, ModelCardTab::tags}));
    // The files tab is offered for Hugging Face only.
    EXPECT_EQ(modelCardTabs(ModelCardSource::modelScope), (QList<ModelCardTab>{ModelCardTab::card, ModelCardTab::tags}));
    EXPECT_EQ(modelCardTabLabel(ModelCardTab::card), QStringLiteral("Model Card"));

    EXPECT_EQ(modelCardUpstreamURL(ModelCardSource::huggingFace, QStringLiteral("org/model")),
              QUrl(QStringLiteral("https://huggingface.co/org/model")));
    EXPECT_EQ(modelCardUpstreamURL(ModelCardSource::modelScope, QStringLiteral("org/model")),
              QUrl(QStringLiteral("https://modelscope.cn/models/org/model")));
    // A space or a broken percent escape such as %zz makes the address invalid, and the result is
    // then empty instead of a malformed link.
    EXPECT_FALSE(modelCardUpstreamURL(ModelCardSource::huggingFace, QStringLiteral("org/bad name")));
    EXPECT_FALSE(modelCardUpstreamURL(ModelCardSource::huggingFace, QStringLiteral("org/%zz")));
}
