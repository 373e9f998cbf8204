// Every text of a part that draws in a status or accent colour or in a quiet
// (translucent) shade, measured in a 2x render against the pixels around it,
// light and dark: each reads at 4.5:1 or more on the ground it is drawn on
// (a capsule, a card, a tinted badge), and a quiet text stays quieter than
// the body text on that same ground. The texts are found by walking each
// part's widgets, not listed one by one.
#include "AppView/AppViewFixture.h"
#include "AppView/FakeUpdateController.h"
#include "AppView/Integrations/IntegrationsShown.h"
#include "AppView/Quantization/QuantizationTaskSamples.h"

#include "AppView/Screens/Benchmarks/AccuracyBenchResultParts.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchResults.h"
#include "AppView/Screens/Common/CapsuleText.h"
#include "AppView/Screens/Downloads/DownloadsTaskRow.h"
#include "AppView/Screens/Integrations/IntegrationsWebSearchSection.h"
#include "AppView/Screens/Logs/LogColumnHeader.h"
#include "AppView/Screens/Logs/LogDetailCard.h"
#include "AppView/Screens/Logs/LogRowDelegate.h"
#include "AppView/Screens/Logs/LogsScreen.h"
#include "AppView/Screens/Quantization/QuantizationQueueRow.h"
#include "AppView/Screens/Quantization/QuantizationScreen.h"
#include "AppView/Screens/Quantization/QuantizationUploadRow.h"
#include "AppView/Screens/Server/ServerModelDirectoriesEditor.h"
#include "AppView/Screens/Status/StatTile.h"
#include "AppView/Screens/Status/StatusUpdatesSection.h"
#include "AppView/UpdateConfirmationSheet.h"
#include "AppView/ViewModels/Logs/LogsScreenVM.h"
#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Theme/Appearance.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor over(const QColor& top, const QColor& under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

// A text as the render shows it: the ground is the colour most of its box
// has, the ink the pixel that stands out most from it.
struct Reading {
    double ratio = 0;
    QColor ink;
    QColor ground;
};

Reading read(const QImage& shot, const QRect& box)
{
    QHash<QRgb, int> counts;
    const QRect inside = box.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), ground = it.key();
    Reading reading {1, QColor(ground), QColor(ground)};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrast(QColor(it.key()), QColor(ground));
        if (ratio > reading.ratio)
            reading = {ratio, QColor(it.key()), QColor(ground)};
    }
    return reading;
}

// One text found in a part: where it is and whether it is meant to be quiet.
struct Text {
    QString name;
    QRect box;  // in the root's points
    bool quiet = false;
};

bool quietShade(const QColor& declared, const VORNTheme& theme)
{
    return declared.alphaF() < theme.text.alphaF() - 0.01;
}

// The part of the widget the window shows (a scrolled page cuts the rest), in the root's points.
QRect boxOf(const QWidget* widget, const QWidget* root)
{
    return widget->visibleRegion().boundingRect().translated(widget->mapTo(root, QPoint(0, 0)));
}

bool shown(const QWidget* widget, const QWidget* root)
{
    return widget->isVisibleTo(root) && widget->isEnabled() && boxOf(widget, root).height() >= widget->height();
}

// The texts of every kind the window draws in a theme colour.
QList<Text> textsIn(const QWidget* root, const VORNTheme& theme)
{
    QList<Text> texts;
    for (const ThemeText* text : root->findChildren<ThemeText*>())
        if (shown(text, root) && !text->text().trimmed().isEmpty())
            texts.append({text->text(), boxOf(text, root), quietShade(text->currentColor(), theme)});
    for (const CapsuleText* chip : root->findChildren<CapsuleText*>())
        if (shown(chip, root))
            texts.append({chip->text(), boxOf(chip, root), false});
    for (const StatusPill* pill : root->findChildren<StatusPill*>())
        if (shown(pill, root))
            texts.append({pill->status().label, boxOf(pill, root), false});
    for (const AccuracyBenchPill* pill : root->findChildren<AccuracyBenchPill*>())
        if (shown(pill, root))
            texts.append({pill->toolTip(), boxOf(pill, root), false});
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (shown(label, root) && !label->text().trimmed().isEmpty())
            texts.append({label->text(), boxOf(label, root), false});
    return texts;
}

QImage render2x(QWidget& root)
{
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::processEvents();
    QPixmap shot(root.size() * 2);
    shot.setDevicePixelRatio(2);
    // On the window's ground, as the main window paints it under every screen.
    shot.fill(vornTheme().windowBg);
    root.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    return shot.toImage();
}

QRect device(const QRect& box)
{
    return QRect(box.topLeft() * 2, box.size() * 2);
}

void expectReadable(const QImage& shot, const QList<Text>& texts, const VORNTheme& theme)
{
    ASSERT_FALSE(texts.isEmpty());
    for (const Text& text : texts) {
        const Reading reading = read(shot, device(text.box));
        EXPECT_GE(reading.ratio, 4.5) << text.name.toStdString() << ": " << reading.ink.name().toStdString() << " on "
                                      << reading.ground.name().toStdString();
        if (text.quiet) {
            const double body = contrast(over(theme.text, reading.ground), reading.ground);
            EXPECT_LT(reading.ratio, body) << text.name.toStdString() << " is as loud as the body text";
        }
    }
}

// Each of `names` is among the texts, and its ink is still a red.
void expectRed(const QImage& shot, const QList<Text>& texts, const QStringList& names)
{
    for (const QString& name : names) {
        const auto found = std::find_if(texts.cbegin(), texts.cend(), [&](const Text& text) { return text.name == name; });
        ASSERT_NE(found, texts.cend()) << name.toStdString() << " is not shown";
        const QColor ink = read(shot, device(found->box)).ink;
        const int hue = ink.hslHue();
        EXPECT_TRUE((hue <= 15 || hue >= 345) && ink.hslSaturationF() > 0.5)
            << name.toStdString() << ": " << ink.name().toStdString() << " is no longer red";
    }
}

// ---- the parts

// A part shown on the window's ground, as its screen holds it.
struct Part {
    virtual ~Part() = default;
    virtual QWidget& root() = 0;
    // The texts painted by the part itself rather than by widgets (a table's cells).
    virtual QList<Text> paintedTexts(const VORNTheme&) { return {}; }
    // The texts that must still read as red once they read at all.
    virtual QStringList redTexts() const { return {}; }
};

// Quantization's queue and uploads: every state's chip and a failed task's reason.
struct QuantizationRows : Part {
    QuantizationRows()
    {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 8, 0, 8);
        auto* queue = new QuantizationQueueSection(
            QStringLiteral("Queue"), [](const QList<ZQTaskDTO>&) { return QStringLiteral("5 jobs"); },
            [](const ZQTaskDTO& task) {
                return new QuantizationQueueRow(task, {[](const QString&) {}, [](const QString&) {},
                                                       [](const ZQTaskDTO&) {}});
            });
        const char* phase = "Quantizing layer 12/36";
        queue->setTasks({sampleQuantTask("run", "quantizing", 37.5, phase, ""),
                         sampleQuantTask("wait", "pending", 0, "", ""), sampleQuantTask("done", "completed", 100, "", ""),
                         sampleQuantTask("bad", "failed", 40, "", "Out of memory while loading model.safetensors"),
                         sampleQuantTask("off", "cancelled", 10, "", "")});
        auto* uploads = new QuantizationUploadsSection(
            QStringLiteral("Uploads"), [](const QList<HFUploadTaskDTO>&) { return QStringLiteral("3 uploads"); },
            [](const HFUploadTaskDTO& task) {
                return new QuantizationUploadRow(task, {[](const QString&) {}, [](const QString&) {}});
            });
        uploads->setTasks({sampleUploadTask("up", "uploading", ""), sampleUploadTask("pub", "completed", ""),
                           sampleUploadTask("no", "failed", "", "Repository not found")});
        column->addWidget(queue);
        column->addWidget(uploads);
        window.resize(720, 600);
        window.show();
    }
    QWidget& root() override { return window; }
    QWidget window;
};

const char* logSample = R"(2024-03-01 10:00:00,123 - vorn.engine - INFO - Loaded model mlx-community/Qwen3-8B-4bit in 2.4 s
2024-03-01 10:00:01,000 - vorn.engine - WARNING - Slow prefill: 1,842 tokens took 3.9 s
2024-03-01 10:00:03,000 - vorn.http - DEBUG - "GET /v1/models" 200 3ms
2024-03-01 10:00:04,000 - vorn.engine - ERROR - Worker failed to load the adapter
2024-03-01 10:00:05,000 - vorn.engine - CRITICAL - Worker crashed
)";

// Logs: the table's header and cells, and the card of a selected error.
struct LogPane : Part {
    LogPane() : screen(*app.services)
    {
        screen.viewModel().apply(QString::fromUtf8(logSample), 240);
        screen.resize(920, 600);
        screen.show();
        screen.viewModel().setSelectedRowID(screen.viewModel().rows()[3].id());
    }
    QWidget& root() override { return screen; }
    // The time and module of each unselected row wholly in view, and the header's titles.
    QList<Text> paintedTexts(const VORNTheme&) override
    {
        QList<Text> texts;
        messages.clear();
        const QListView* table = screen.table();
        const QRect view(table->viewport()->mapTo(&screen, QPoint(0, 0)), table->viewport()->size());
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex index = table->model()->index(row, 0);
            QRect line = table->visualRect(index).translated(view.topLeft());
            line.setHeight(LogRowDelegate::rowHeight);
            if (table->selectionModel()->isSelected(index) || !view.contains(line))
                continue;
            const int time = line.left() + LogRowDelegate::padding;
            const int module = time + LogRowDelegate::timeWidth + LogRowDelegate::levelWidth + 2 * LogRowDelegate::spacing;
            const int message = module + LogRowDelegate::moduleWidth + LogRowDelegate::spacing;
            texts.append({QStringLiteral("time"), QRect(time, line.top(), LogRowDelegate::timeWidth, line.height()), true});
            texts.append({QStringLiteral("module"), QRect(module, line.top(), LogRowDelegate::moduleWidth, line.height()),
                          true});
            messages.append(QRect(message, line.top(), 240, line.height()));
            messages.append(messages.last());
        }
        if (auto* header = screen.findChild<LogColumnHeader*>())
            texts.append({QStringLiteral("column header"), boxOf(header, &screen).adjusted(0, 0, 0, -1), true});
        return texts;
    }
    // The message beside each of the first texts above, in their order.
    QList<QRect> messages;
    AppViewFixture app;
    LogsScreen screen;
};

// The desktop's accent as a light desktop gives it, paler than the default blue.
class LightDesktopAccent {
public:
    LightDesktopAccent() : saved(QApplication::palette())
    {
        QPalette palette = saved;
        palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
        QApplication::setPalette(palette);
    }
    ~LightDesktopAccent() { QApplication::setPalette(saved); }

private:
    QPalette saved;
};

// Logs: the card of a memory-guard error, its chip labels on the chips.
struct LogMemoryCard : Part {
    LogMemoryCard() : screen(*app.services)
    {
        screen.viewModel().apply(QStringLiteral("2024-03-01 10:00:04,000 - vorn.memory - ERROR - Request rejected: process "
                                                "memory limit exceeded (usage 41.2 GB, abort threshold (hard watermark) "
                                                "44.0 GB)\n"),
                                 1);
        screen.resize(920, 600);
        screen.show();
        screen.viewModel().setSelectedRowID(screen.viewModel().rows()[0].id());
    }
    QWidget& root() override { return screen; }
    LightDesktopAccent accent;
    AppViewFixture app;
    LogsScreen screen;
};

// Server: the model folders in their group, the first one's "Primary" badge in the accent.
struct ModelFolders : Part {
    ModelFolders()
    {
        vm.edit(&ServerScreenVM::Settings::modelDirTexts, QStringList {"/srv/models", "/mnt/models"});
        auto* editor = new ServerModelDirectoriesEditor(vm);
        editor->refresh();
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new ListGroup({new FreeRow(true, 10, editor)}));
        column->addStretch(1);
        window.resize(720, 300);
        window.show();
    }
    QWidget& root() override { return window; }
    LightDesktopAccent accent;
    ServerScreenVM vm;
    QWidget window;
};

AccuracyResultDTO accuracyResult(const char* benchmark, double accuracy, bool thinking)
{
    AccuracyResultDTO made;
    made.benchmark = QString::fromLatin1(benchmark);
    made.modelId = QStringLiteral("Qwen3-8B-4bit");
    made.accuracy = accuracy;
    made.correct = 52;
    made.total = 164;
    made.timeS = 44.9;
    made.thinkingUsed = thinking;
    return made;
}

// Accuracy: the results, their model and thinking pills and scores of each band.
struct AccuracyResults : Part {
    AccuracyResults() : results(new AccuracyBenchResults([] {}))
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(results);
        results->setResults({accuracyResult("mmlu", 0.7251, false), accuracyResult("gsm8k", 0.5466, true),
                             accuracyResult("humaneval", 0.3171, false)});
        window.resize(720, 600);
        window.show();
    }
    QWidget& root() override { return window; }
    QWidget window;
    AccuracyBenchResults* results;
};

// Integrations: a test search that succeeded.
struct WebSearchResult : Part {
    WebSearchResult()
    {
        IntegrationsWebSearchSection& web = *shown.screen.webSearch();
        web.testButton()->click();
        EXPECT_TRUE(waitUntil([&] { return web.testMessage()->isVisibleTo(&shown.screen); }));
        for (QWidget* up = web.parentWidget(); up; up = up->parentWidget())
            if (auto* page = qobject_cast<QScrollArea*>(up))
                page->ensureWidgetVisible(web.testMessage(), 0, 120);
    }
    QWidget& root() override { return shown.screen; }
    IntegrationsTesting::Shown shown;
};

HFTaskDTO downloadTask(const char* id, const char* status, const char* error)
{
    HFTaskDTO made;
    made.taskId = QString::fromLatin1(id);
    made.repoId = QStringLiteral("mlx-community/Qwen3-0.6B-4bit");
    made.status = QString::fromLatin1(status);
    made.progress = 42;
    made.totalSize = 400'000'000;
    made.downloadedSize = 168'000'000;
    made.speedBps = 12'500'000;
    made.etaSeconds = 19;
    made.error = QString::fromLatin1(error);
    return made;
}

// Downloads: a running task's speed and error line, a failed task's reason.
struct DownloadRows : Part {
    DownloadRows()
    {
        auto* column = new QVBoxLayout(&window);
        auto* group = new ListGroup;
        const DownloadsTaskActions none {[](const QString&) {}, [](const QString&) {}, [](const QString&) {},
                                         [](const QString&) {}};
        using Kind = DownloadsTaskRow::Kind;
        group->addRow(new DownloadsTaskRow(Kind::active, downloadTask("run", "downloading", "Connection reset, retrying"),
                                           none));
        group->addRow(new DownloadsTaskRow(Kind::recent, downloadTask("bad", "failed", "Repository not found"), none));
        column->addWidget(group);
        column->addStretch(1);
        window.resize(720, 400);
        window.show();
    }
    QWidget& root() override { return window; }
    QWidget window;
};

// Status: the figures of the serving stats in each accent.
struct StatusTiles : Part {
    StatusTiles()
    {
        auto* line = new QHBoxLayout(&window);
        using Role = StatTile::AccentRole;
        for (const Role role : {Role::neutral, Role::success, Role::warning, Role::danger})
            line->addWidget(new StatTile(QStringLiteral("Cache efficiency"), QStringLiteral("42.0%"),
                                         QStringLiteral("of 1,204 prompts"), role));
        window.resize(860, 160);
        window.show();
    }
    QWidget& root() override { return window; }
    QWidget window;
};

// What the update controller says of a release that was installed, did not
// start here and was swapped back out.
const QString failedReleaseNotice = QStringLiteral("Vorn 2.0.0 could not start on this computer and was not installed.");

// Status: an update that cannot be installed, its reason in red, under the
// notice of a release that did not start, in red too.
struct UpdateRefused : Part {
    explicit UpdateRefused(const UpdateCheckState& state = UpdateCheckState::available(AppViewFixture::offer("2.1.0", false)))
        : section(*app.services)
    {
        app.updates->setState(state);
        app.updates->setNotice(failedReleaseNotice);
        if (state.kind == UpdateCheckState::Kind::available)
            app.updates->setLastError(QStringLiteral("No installable DMG was attached to this release."));
        section.resize(720, std::max(420, section.sizeHint().height()));
        section.show();
    }
    QWidget& root() override { return section; }
    QStringList redTexts() const override { return {failedReleaseNotice}; }
    AppViewFixture app;
    StatusUpdatesSection section;
};

// The update sheet: its footer names the release that did not start.
struct UpdateSheetFooter : Part {
    UpdateSheetFooter() : sheet(AppViewFixture::offer("2.1.0", false), updates, [] {}, [] {})
    {
        updates.setState(UpdateCheckState::available(AppViewFixture::offer("2.1.0", false)));
        updates.setNotice(failedReleaseNotice);
        sheet.show();
    }
    QWidget& root() override { return sheet; }
    QStringList redTexts() const override { return {failedReleaseNotice}; }
    FakeUpdateController updates;
    UpdateConfirmationSheet sheet;
};

struct Place {
    const char* name;
    std::function<std::unique_ptr<Part>()> make;
};

void PrintTo(const Place& place, std::ostream* out)
{
    *out << place.name;
}

const Place places[] = {
    {"quantization", [] { return std::make_unique<QuantizationRows>(); }},
    {"logs", [] { return std::make_unique<LogPane>(); }},
    {"logmemorycard", [] { return std::make_unique<LogMemoryCard>(); }},
    {"modelfolders", [] { return std::make_unique<ModelFolders>(); }},
    {"accuracy", [] { return std::make_unique<AccuracyResults>(); }},
    {"websearch", [] { return std::make_unique<WebSearchResult>(); }},
    {"downloads", [] { return std::make_unique<DownloadRows>(); }},
    {"statustiles", [] { return std::make_unique<StatusTiles>(); }},
    {"statusupdates", [] { return std::make_unique<UpdateRefused>(); }},
    {"statusupdatesfailedcheck", [] {
         return std::make_unique<UpdateRefused>(UpdateCheckState::failedCheck(std::nullopt, QStringLiteral("timed out")));
     }},
    {"updatesheet", [] { return std::make_unique<UpdateSheetFooter>(); }},
};

class ColouredTextContrast : public testing::TestWithParam<Place> {};

}

TEST_P(ColouredTextContrast, EveryTextReadsOnItsGroundAndQuietTextsStayQuiet)
{
    for (const Appearance::Scheme scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance appearance(scheme, false);
        SCOPED_TRACE(scheme == Appearance::Scheme::light ? "light" : "dark");
        std::unique_ptr<Part> part = GetParam().make();
        const VORNTheme& theme = vornTheme();
        const QImage shot = render2x(part->root());
        QDir().mkpath(QStringLiteral(VORN_APPVIEW_RENDER_DIR));
        shot.save(QStringLiteral(VORN_APPVIEW_RENDER_DIR "/contrast-%1-%2.png")
                      .arg(QLatin1String(GetParam().name), scheme == Appearance::Scheme::light ? "light" : "dark"));
        QList<Text> texts = textsIn(&part->root(), theme);
        texts += part->paintedTexts(theme);
        expectReadable(shot, texts, theme);
        expectRed(shot, texts, part->redTexts());
        if (auto* logs = dynamic_cast<LogPane*>(part.get())) {
            // The quiet columns stay quieter than the message beside them.
            const QList<Text> cells = logs->paintedTexts(theme);
            ASSERT_GE(logs->messages.size(), 2);
            for (qsizetype i = 0; i < logs->messages.size(); ++i)
                EXPECT_LT(read(shot, device(cells[i].box)).ratio, read(shot, device(logs->messages[i])).ratio)
                    << cells[i].name.toStdString() << " is as loud as its message";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryColouredPart, ColouredTextContrast, testing::ValuesIn(places),
                         [](const testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });
