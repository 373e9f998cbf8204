// The Throughput benchmark screen over the development server: idle with its
// form, a run from the Run button to its tables, and the copied export;
// rendered light and dark at 1x and 2x for review.
#include "BenchScreenFixture.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Benchmarks/BenchChipGroup.h"
#include "AppView/Screens/Benchmarks/ThroughputBenchConfiguration.h"
#include "AppView/Screens/Benchmarks/ThroughputBenchScreen.h"
#include "AppView/Screens/Benchmarks/ThroughputBenchTables.h"
#include "AppView/Screens/Common/BenchDisclosure.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchScreenVM.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchText.h"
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
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScrollBar>
#include <QTextEdit>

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

// The last text of `widget` that shows `label`.
ThemeText* textShowing(const QWidget& widget, const QString& label)
{
    ThemeText* found = nullptr;
    for (ThemeText* text : widget.findChildren<ThemeText*>())
        if (text->text() == label)
            found = text;
    return found;
}

// The cells of the table row that holds `cell`, left to right.
QList<ThemeText*> rowOf(const ThemeText* cell)
{
    return cell->parentWidget()->findChildren<ThemeText*>(Qt::FindDirectChildrenOnly);
}

}

TEST(ThroughputBenchText, LabelsPromptLengthsAndTheMachine)
{
    const std::pair<qint64, const char*> lengths[] = {{999, "999"},   {1000, "1K"},   {1024, "1K"},    {2048, "2K"},
                                                      {1500, "1.5K"}, {131072, "128K"}, {200000, "200K"}};
    for (const auto& [tokens, label] : lengths)
        EXPECT_EQ(ThroughputBenchText::promptLength(tokens), QString::fromUtf8(label)) << tokens;
    DeviceInfoDTO device;
    EXPECT_EQ(ThroughputBenchText::deviceLabel(device), QStringLiteral("—"));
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
        Appearance appearance(look.scheme, false);
        vm().setForm({});  // the view model outlives each screen
        ThroughputBenchScreen screen(*services, vm());
        screen.resize(720, 900);
        screen.show();
        ASSERT_TRUE(waitUntil([&] { return !vm().models().isEmpty(); }));
        ThroughputBenchConfiguration& config = *screen.configuration();
        EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("Models available: 1")));
        EXPECT_FALSE(config.actionButton()->isEnabled());  // no model chosen yet
        config.modelPopup()->setCurrentIndex(1);
        emit config.modelPopup()->activated(1);
        EXPECT_EQ(vm().form().selectedModelId, QStringLiteral("Qwen3-8B-4bit"));
        EXPECT_TRUE(config.actionButton()->isEnabled());
        config.promptLengthChips()->chips().at(2)->click();  // 8K as well
        EXPECT_TRUE(vm().form().promptLengths.contains(8192));
        renderTall(screen, QStringLiteral("throughput-bench-idle-") + QString::fromLatin1(look.name));

        config.actionButton()->click();
        EXPECT_EQ(config.actionButton()->text(), QStringLiteral("Cancel"));
        ASSERT_TRUE(waitUntil([&] { return !vm().running() && vm().batchResults().size() == 2; }, 20s));
        EXPECT_EQ(config.actionButton()->text(), QStringLiteral("Run Benchmark"));
        EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("Trials: 3")));
        EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("1× baseline")));
        EXPECT_FALSE(screen.exportSection()->isHidden());
        for (BenchDisclosure* disclosure : screen.exportSection()->findChildren<BenchDisclosure*>())
            if (!disclosure->isOpen())
                disclosure->click();
        screen.copyButton()->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), vm().exportText());
        renderTall(screen, QStringLiteral("throughput-bench-results-") + QString::fromLatin1(look.name));
        vm().setExportOpen(false);
    }
}

TEST(ThroughputBenchText, AlignsTheExportOnTheWidestCellOfEachColumn)
{
    using ThroughputBenchText::alignedColumns;
    EXPECT_EQ(alignedColumns(QStringLiteral("a\tbb\tc\nxxx\ty\tz")), QStringLiteral("a    bb  c\nxxx  y   z"));
    // A line of one cell (a heading) widens nothing; a short line pads only up to its own last cell.
    EXPECT_EQ(alignedColumns(QStringLiteral("# A long heading line\na\tb\tc\nxx\ty")),
              QStringLiteral("# A long heading line\na   b  c\nxx  y"));
    // Each block aligns on its own.
    EXPECT_EQ(alignedColumns(QStringLiteral("PP 200000 / TG 1024\t1.0\n\nB\t2.0")),
              QStringLiteral("PP 200000 / TG 1024  1.0\n\nB  2.0"));
    EXPECT_EQ(alignedColumns(QStringLiteral("no tabs here")), QStringLiteral("no tabs here"));
}

// A long test label ("PP 200000 / TG 1024") is shown whole in its column, and
// the shown export keeps every value of a column in one place.
TEST_F(ThroughputBenchScreenTest, LongTestLabelsFitTheirColumnAndTheExportLinesUp)
{
    Appearance appearance(looks[0].scheme, false);
    ThroughputBenchForm form;
    form.selectedModelId = QStringLiteral("Qwen3-8B-4bit");
    form.promptLengths = {1024, 200000};
    form.genLength = QStringLiteral("1024");
    form.batchSizes = {2, 16};
    vm().setForm(form);
    ThroughputBenchScreen screen(*services, vm());
    screen.resize(920, 900);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return !vm().models().isEmpty(); }));
    screen.configuration()->actionButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !vm().running() && vm().batchResults().size() == 2; }, 30s));
    vm().setExportOpen(true);
    for (BenchDisclosure* disclosure : screen.exportSection()->findChildren<BenchDisclosure*>())
        if (!disclosure->isOpen())
            disclosure->click();
    screen.resize(920, screen.sizeHint().height());
    screen.layout()->activate();
    QCoreApplication::processEvents();

    const QString label = QStringLiteral("PP 200000 / TG 1024");
    ThemeText* longest = textShowing(screen, label);
    ASSERT_NE(longest, nullptr);
    // The next column begins after it.
    const QList<ThemeText*> row = rowOf(longest);
    ASSERT_GE(row.size(), 2);
    EXPECT_GT(row[1]->x(), longest->geometry().right());
    EXPECT_GE(longest->width(), longest->sizeHint().width());
    EXPECT_EQ(longest->toolTip(), label);

    const QString shown = screen.exportView()->toPlainText();
    EXPECT_FALSE(shown.contains(u'\t'));
    EXPECT_TRUE(vm().exportText().contains(u'\t'));
    // The single-request table (after its heading): the second column starts at one place on every line.
    const QStringList lines = shown.section(QStringLiteral("\n\n"), 1, 1).split(u'\n').mid(1);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Test ")));
    const auto secondColumn = [](const QString& line) {
        qsizetype at = line.indexOf(QStringLiteral("  "));
        while (at < line.size() && line[at] == u' ')
            ++at;
        return at;
    };
    for (const QString& line : lines.mid(1))
        EXPECT_EQ(secondColumn(line), secondColumn(lines.first())) << line.toStdString();
    EXPECT_EQ(screen.exportView()->verticalScrollBar()->maximum(), 0);  // the whole text shows

    renderScreen(screen, QSize(920, screen.sizeHint().height()), QStringLiteral("throughput-bench-long-labels"));
    vm().setExportOpen(false);
}

// A generation length of many digits stays inside its cell: the label wraps
// at its spaces within the test column, each number whole, and the table no
// wider than its page.
TEST_F(ThroughputBenchScreenTest, AVeryLongTestLabelWrapsWithinItsCell)
{
    BenchResultDTO result;
    result.pp = 1024;
    result.tg = 123456789012345;
    result.ttftMs = 123.4;
    result.tpotMs = 12.3;
    result.processingTps = 1234.5;
    result.genTps = 45.6;
    result.e2eLatencyS = 1.2;
    result.totalThroughput = 99.9;
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->addWidget(ThroughputBenchTables::singleResults({result}));
    page.resize(720, 300);  // the width the benchmark screens are drawn at here
    page.show();
    page.layout()->activate();
    QCoreApplication::processEvents();

    ThemeText* test = textShowing(page, QStringLiteral("PP 1024 / TG 123456789012345"));
    ASSERT_NE(test, nullptr);
    const QList<ThemeText*> row = rowOf(test);
    ASSERT_GE(row.size(), 2);
    EXPECT_GT(row[1]->x(), test->geometry().right()) << "the label runs into the TTFT cell";
    EXPECT_LE(page.minimumSizeHint().width(), 720) << "the table widens the page";
    EXPECT_GE(test->height(), test->heightForWidth(test->width())) << "the wrapped label is cut";
    EXPECT_GE(test->width(), QFontMetrics(test->font()).horizontalAdvance(QStringLiteral("123456789012345")));
    for (const Look& look : {looks[0], looks[1]}) {
        Appearance shown(look.scheme, look.enhanced);
        renderScreen(page, QSize(720, page.sizeHint().height()),
                     QStringLiteral("throughput-bench-long-generation-%1").arg(QLatin1String(look.name)));
    }
}
