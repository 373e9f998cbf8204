/*
 * Turns benchmark results into table widgets and builds the card for a waiting or running run.
 * Each table starts as a grid of text cells with the headings as its first row; the whole grid is
 * measured before any row is laid out, because a column's width depends on all its cells. The
 * finished rows then go into a titled group. Nothing is kept between calls: each one builds new
 * widgets, and the caller replaces the old ones.
 */
#include "AppView/Screens/Benchmarks/ThroughputBenchTables.h"

#include "AppView/ViewModels/Benchmarks/ThroughputBenchText.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Spinner.h"
#include "Theme/FormatBytes.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ThroughputBenchTables {

namespace {

using ThroughputBenchText::measure;

using Cells = QList<ThemeText*>;

// One row of a table: each cell at least as wide as the widest cell of its
// column, so the columns line up from row to row; the first column (the test)
// keeps its width and the others share what is left.
QWidget* line(const Cells& cells, const QList<int>& widths)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // With column widths of 90, 40 and 60 in a row 400 wide, the first cell takes 90 and the two
    // gaps 20, and the remaining 290 is split into 145 for each of the other cells.
    for (qsizetype j = 0; j < cells.size(); ++j) {
        ThemeText* cell = cells[j];
        if (j == 0) {
            cell->setFixedWidth(widths.value(j));
            layout->addWidget(cell);
        } else {
            // Shared by stretch alone, so every row splits its width the same way.
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            // The Ignored policy takes the cell's own size hint out of the layout, so this minimum
            // is what keeps a narrow row from squeezing the text below the widest cell of its
            // column.
            cell->setMinimumWidth(widths.value(j));
            layout->addWidget(cell, 1);
        }
    }
    return row;
}

// Headings are cells like the others and are measured with them, so a long heading can set the
// width of its column. The text is put in capitals before that, as capitals are usually wider.
Cells headings(const QStringList& titles)
{
    Cells cells;
    for (const QString& title : titles)
        cells << new ThemeText(title.toUpper(), themeCapsFont(10.5, QFont::DemiBold, 0.4),
                               themeColor(&VORNTheme::textTertiary));
    return cells;
}

// The test column grows with its labels up to this width; a longer label
// wraps within it rather than pushing the other columns off the page.
constexpr int kFirstColumnCap = 160;

// Gives the width in pixels of the longest piece between spaces, measured in the label's own font,
// or 0 for an empty label. "PP 1024 / TG 128" splits into PP, 1024, /, TG and 128, and in a
// monospaced font 1024 decides.
int widestWord(const ThemeText* text)
{
    const QFontMetrics metrics(text->font());
    int widest = 0;
    for (const QString& word : text->text().split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// A first column wider than the cap takes the cap (or its widest word, so
// that no number is ever broken), and the labels that do not fit wrap at their spaces.
void capFirstColumn(const QList<Cells>& table, int& width)
{
    // A width of 130 stays as it is. A width of 210 becomes 160 if the widest word needs 40, but
    // 180 if a word needs 180. The parameter is a reference, so the caller's column width changes
    // with it.
    if (width <= kFirstColumnCap)
        return;
    int words = 0;
    for (const Cells& cells : table)
        if (!cells.isEmpty())
            words = std::max(words, widestWord(cells[0]));
    width = std::max(kFirstColumnCap, words);
    // The size hints still describe single-line labels here, since lines set them so before
    // measuring. Labels that fit the new width stay on one line.
    for (const Cells& cells : table)
        if (!cells.isEmpty() && cells[0]->sizeHint().width() > width)
            cells[0]->setLines(ThemeText::Lines::wrap);
}

// The rows of a table, their columns as wide as their widest cell.
QList<QWidget*> lines(const QList<Cells>& table)
{
    // Works in two passes: the first finds the widths over all rows, the second lays the rows out
    // with them. First cells of 70, 120 and 95 make a first column of 120.
    QList<int> widths;
    for (const Cells& cells : table) {
        // Rows may differ in length; the list grows to the longest one, and the added widths start
        // at 0.
        widths.resize(std::max(widths.size(), cells.size()));
        for (qsizetype j = 0; j < cells.size(); ++j) {
            // The single-line mode has to be set before the size hint is read, so that the hint
            // covers the whole text.
            cells[j]->setLines(ThemeText::Lines::single);
            widths[j] = std::max(widths[j], cells[j]->sizeHint().width());
        }
    }
    // The cap needs the final width of the first column and must be applied before line fixes the
    // cells to it. An empty table has no first column to cap.
    if (!widths.isEmpty())
        capFirstColumn(table, widths[0]);
    QList<QWidget*> rows;
    for (const Cells& cells : table)
        rows << line(cells, widths);
    return rows;
}

ThemeText* cell(const QString& text, bool mono = false)
{
    return new ThemeText(text, themeFont(11.5, QFont::Normal, mono), themeColor(&VORNTheme::text));
}

QWidget* table(const QString& title, const QString& subtitle, const QList<Cells>& cells)
{
    const QList<QWidget*> rows = lines(cells);
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(title, subtitle));
    auto* group = new ListGroup;
    // Rows keep the order of the grid, headings first, and the last one is marked as such for its
    // FreeRow.
    for (qsizetype i = 0; i < rows.size(); ++i)
        group->addRow(new FreeRow(i == rows.size() - 1, 10, rows[i]));
    column->addWidget(group);
    return section;
}

QWidget* statusCard(QWidget* leading, const QString& text)
{
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(leading);
    auto* label = new ThemeText(text, themeFont(12), themeColor(&VORNTheme::textSecondary));
    label->setLines(ThemeText::Lines::single);
    layout->addWidget(label, 1);
    return new ListGroup({new FreeRow(true, 10, content)});
}

}

// The cells of a row must follow the order of the headings, since position alone ties a value to
// its column. The batch table puts TG before PP, the reverse of this one.
QWidget* singleResults(const QList<BenchResultDTO>& results)
{
    QList<Cells> rows{headings({localized("bench.throughput.single.col.test", "Test", "Column of the test"),
                                   localized("bench.throughput.single.col.ttft", "TTFT (ms)", "Column of the first-token time"),
                                   localized("bench.throughput.single.col.tpot", "TPOT (ms)", "Column of the per-token time"),
                                   localized("bench.throughput.single.col.pp_tps", "PP TPS", "Column of the prompt speed"),
                                   localized("bench.throughput.single.col.tg_tps", "TG TPS", "Column of the generation speed"),
                                   localized("bench.throughput.single.col.e2e", "E2E (s)", "Column of the whole request time"),
                                   localized("bench.throughput.single.col.throughput", "Throughput", "Column of the total speed"),
                                   localized("bench.throughput.single.col.peak_mem", "Peak Mem", "Column of the peak memory")})};
    for (const BenchResultDTO& r : results) {
        // A missing peak and a peak of 0 are treated alike: both show a dash instead of a size.
        const qint64 peak = r.peakMemoryBytes.value_or(0);
        // Missing token counts are written as 0, so a result without either reads "PP 0 / TG 0".
        ThemeText* test = cell(localized("bench.throughput.single.test_label", "PP %1 / TG %2",
                                         "Prompt and generated tokens of a test")
                                   .arg(r.pp.value_or(0))
                                   .arg(r.tg.value_or(0)),
                               true);
        // Keeps the label readable on one line even where the column cap makes it wrap.
        test->setToolTip(test->text());
        rows << Cells {test, cell(measure(r.ttftMs)), cell(measure(r.tpotMs)), cell(measure(r.processingTps)),
                      cell(measure(r.genTps)), cell(measure(r.e2eLatencyS)), cell(measure(r.totalThroughput)),
                      cell(peak > 0 ? formatBytes(peak) : QStringLiteral("—"))};
    }
    // The count is taken from the results and not from the rows, which include the headings.
    return table(localized("bench.throughput.section.single_results", "Single Request Results", "Title of the single table"),
                 localized("bench.throughput.single.subtitle", "Trials: %1", "Count of single-request results").arg(results.size()),
                 rows);
}

QWidget* batchResults(const QList<BenchResultDTO>& results, const std::optional<BenchResultDTO>& baseline)
{
    QList<Cells> rows{headings({localized("bench.throughput.batch.col.batch", "Batch", "Column of the batch size"),
                                   localized("bench.throughput.batch.col.tg_tps", "TG TPS", "Column of the generation speed"),
                                   localized("bench.throughput.batch.col.pp_tps", "PP TPS", "Column of the prompt speed"),
                                   localized("bench.throughput.batch.col.avg_ttft", "avg TTFT (ms)", "Column of the mean first-token time"),
                                   localized("bench.throughput.batch.col.e2e", "E2E (s)", "Column of the whole request time"),
                                   localized("bench.throughput.batch.col.speedup", "Speedup", "Column of the speed-up")})};
    // The reference row comes from a single-request result, so its speeds and first-token time are
    // read from genTps, processingTps and ttftMs, while batch rows use tgTps, ppTps and avgTtftMs
    // for the same columns. Its speed-up is 1.0 by definition.
    if (baseline)
        rows << Cells {cell(localized("bench.throughput.batch.baseline_label", "1× baseline", "The single-request reference row"), true),
                      cell(measure(baseline->genTps)), cell(measure(baseline->processingTps)),
                      cell(measure(baseline->ttftMs)), cell(measure(baseline->e2eLatencyS)),
                      cell(QStringLiteral("1.0×"))};
    // A batch size of 4 is shown as "4×". The baseline is handed to speedup even when it is empty,
    // so batch rows also appear without a reference row.
    for (const BenchResultDTO& r : results)
        rows << Cells {cell(QString::number(r.batchSize.value_or(0)) + QStringLiteral("×"), true), cell(measure(r.tgTps)),
                      cell(measure(r.ppTps)), cell(measure(r.avgTtftMs)), cell(measure(r.e2eLatencyS)),
                      cell(ThroughputBenchText::speedup(r.tgTps, baseline))};
    return table(localized("bench.throughput.section.batch_results", "Batch Results", "Title of the batch table"),
                 localized("bench.throughput.batch.subtitle", "Continuous batching vs 1× baseline", "Subtitle of the batch table"),
                 rows);
}

// A running state wins over a queue position if both are set. While running, a count of 0 means
// that no test has finished and shows the warm-up text; from 1 on the count itself is shown.
QWidget* progressCard(bool running, const std::optional<qint64>& queuedAhead, qsizetype resultCount)
{
    if (running)
        return statusCard(new Spinner(12),
                          resultCount == 0
                              ? localized("bench.throughput.progress.warming_up", "Warming up…", "A run before its first result")
                              : localized("bench.throughput.progress.running", "Running… results so far: %1",
                                          "A run with results; the count")
                                    .arg(resultCount));
    // Tests whether a position exists, not whether it is above 0: with no runs ahead the card
    // still appears and says 0.
    if (queuedAhead)
        return statusCard(new SymbolView(QStringLiteral("hourglass"), 12, themeColor(&VORNTheme::textSecondary)),
                          localized("bench.throughput.progress.queued", "Queued — %1 run(s) ahead; starts automatically",
                                    "A run waiting in the server's queue; the runs ahead")
                              .arg(*queuedAhead));
    return nullptr;
}

}
