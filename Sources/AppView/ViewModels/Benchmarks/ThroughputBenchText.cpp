/*
 * Formats the benchmark screen's numbers and lays out its export text. Absent values become a
 * dash, so callers can pass optional fields straight from the server's records. The layout works
 * block by block: it splits the text at empty lines, measures the columns of each block, then pads
 * the cells.
 */
#include "AppView/ViewModels/Benchmarks/ThroughputBenchText.h"

#include "Shared/CLocaleNumber.h"
#include "Shared/Localized.h"

#include <QStringList>

namespace ThroughputBenchText {

QString promptLength(qint64 tokens)
{
    // Thousands are tested before multiples of 1024 because some lengths are both: 128000 is also
    // 125 × 1024 and must read 128K, not 125K. 4096 fails this test and becomes 4K below, while
    // 1536 fails both and ends as 1.5K.
    if (tokens >= 1000 && tokens % 1000 == 0)
        return QString::number(tokens / 1000) + u'K';
    if (tokens >= 1024 && tokens % 1024 == 0)
        return QString::number(tokens / 1024) + u'K';
    if (tokens < 1000)
        return QString::number(tokens);
    return cLocaleFixed(double(tokens) / 1000, 1) + u'K';
}

QString deviceLabel(const DeviceInfoDTO& device)
{
    QStringList names;
    for (const auto& name : {device.chipName, device.chipVariant})
        if (name && !name->isEmpty())
            names << *name;
    QStringList parts;
    if (!names.isEmpty())
        parts << names.join(u' ');
    // A figure below 1 is left out just like an absent one.
    if (device.memoryGb && *device.memoryGb >= 1)
        parts << localized("bench.throughput.device.memory", "%1 GB", "Memory of the benchmark machine")
                     .arg(*device.memoryGb);
    if (device.gpuCores && *device.gpuCores >= 1)
        parts << localized("bench.throughput.device.gpu_cores", "%1 GPU cores",
                           "Graphics cores of the benchmark machine")
                     .arg(*device.gpuCores);
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
}

QString measure(const std::optional<double>& value)
{
    return value ? cLocaleFixed(*value, 1) : QStringLiteral("—");
}

QString speedup(const std::optional<double>& batchTps, const std::optional<BenchResultDTO>& baseline)
{
    // The baseline speed must be above zero because it is the divisor. A batch at 60 against a
    // baseline of 20 gives 3.00×.
    if (!baseline || !baseline->genTps || *baseline->genTps <= 0 || !batchTps)
        return QStringLiteral("—");
    return cLocaleFixed(*batchTps / *baseline->genTps, 2) + QStringLiteral("×");
}

namespace {

QString alignedBlock(const QString& block)
{
    QList<QStringList> lines;
    for (const QString& line : block.split(u'\n'))
        lines << line.split(u'\t');
    QList<qsizetype> widths;
    for (const QStringList& cells : lines) {
        if (cells.size() < 2)
            continue;
        // Rows may differ in length, so the list grows to the longest one; new entries start at 0.
        widths.resize(std::max(widths.size(), cells.size()));
        for (qsizetype j = 0; j < cells.size(); ++j)
            widths[j] = std::max(widths[j], cells[j].size());
    }
    QStringList rebuilt;
    for (const QStringList& cells : lines) {
        QString line;
        // Leaves out the last cell, so lines get no added trailing spaces and a one-cell title
        // passes unchanged. If the widest first cell is "PP 1024 / TG 128" with 16 characters,
        // "Test" is padded to 18.
        for (qsizetype j = 0; j + 1 < cells.size(); ++j)
            line += cells[j].leftJustified(widths[j] + 2, u' ');
        rebuilt << line + cells.last();
    }
    return rebuilt.join(u'\n');
}

}

QString alignedColumns(const QString& text)
{
    QStringList blocks;
    // Each block gets its own widths, so the long first column of one table does not stretch the
    // other.
    for (const QString& block : text.split(QStringLiteral("\n\n")))
        blocks << alignedBlock(block);
    return blocks.join(QStringLiteral("\n\n"));
}

}
