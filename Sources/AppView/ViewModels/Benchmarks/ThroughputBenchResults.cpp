/*
 * Turns the server's flat list of benchmark records into two sorted tables and writes them out as
 * tab-separated text. The sorting done while absorbing matters later, because the baseline lookup
 * takes the first matching single result and the export prints rows in stored order. The export
 * asks for that baseline once and divides the batch rows' generation speeds by it.
 */
#include "AppView/ViewModels/Benchmarks/ThroughputBenchResults.h"

#include "AppView/ViewModels/Benchmarks/ThroughputBenchText.h"
#include "Shared/CLocaleNumber.h"
#include "Theme/FormatBytes.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kMissing = QStringLiteral("—");

QString oneDecimal(const std::optional<double>& value)
{
    return ThroughputBenchText::measure(value);
}

QString row(const QStringList& cells)
{
    return cells.join(u'\t');
}

}

ThroughputBenchResults ThroughputBenchResults::absorb(const QList<BenchResultDTO>& results)
{
    ThroughputBenchResults absorbed;
    QSet<QString> seen;
    // The key holds the same values the sort uses, with an absent number counted as 0, so a record
    // without a prompt length and one with length 0 count as duplicates. The first one received
    // wins.
    for (const BenchResultDTO& result : results) {
        QString key;
        QList<BenchResultDTO>* list = nullptr;
        if (result.testType == QLatin1String("single")) {
            key = QStringLiteral("single::%1::%2").arg(result.pp.value_or(0)).arg(result.tg.value_or(0));
            list = &absorbed.single;
        } else if (result.testType == QLatin1String("batch")) {
            key = QStringLiteral("batch::%1").arg(result.batchSize.value_or(0));
            list = &absorbed.batch;
        } else {
            // A test type that is neither single nor batch is dropped without a trace.
            continue;
        }
        if (seen.contains(key))
            continue;
        seen.insert(key);
        list->append(result);
    }
    std::stable_sort(absorbed.single.begin(), absorbed.single.end(), [](const auto& a, const auto& b) {
        const auto ka = std::pair(a.pp.value_or(0), a.tg.value_or(0));
        const auto kb = std::pair(b.pp.value_or(0), b.tg.value_or(0));
        return ka < kb;
    });
    std::stable_sort(absorbed.batch.begin(), absorbed.batch.end(),
                     [](const auto& a, const auto& b) { return a.batchSize.value_or(0) < b.batchSize.value_or(0); });
    return absorbed;
}

std::optional<BenchResultDTO> ThroughputBenchResults::batchBaseline() const
{
    // Relies on the sorted order: with several 1024-token rows this finds the one with the fewest
    // generated tokens, and the fallback below is the shortest prompt. With prompts of 512 and
    // 4096, the 512 row is returned.
    const auto at1024 = std::find_if(single.begin(), single.end(), [](const auto& r) { return r.pp == 1024; });
    if (at1024 != single.end())
        return *at1024;
    if (!single.isEmpty())
        return single.first();
    return std::nullopt;
}

QString ThroughputBenchResults::exportText(const QStringList& runHeader) const
{
    QStringList lines = runHeader;
    lines << QString();
    if (!single.isEmpty()) {
        lines << QStringLiteral("# Single request results");
        lines << row({"Test", "TTFT(ms)", "TPOT(ms)", "PP TPS", "TG TPS", "E2E(s)", "Throughput", "PeakMem"});
        for (const BenchResultDTO& r : single) {
            const qint64 peak = r.peakMemoryBytes.value_or(0);
            lines << row({QStringLiteral("PP %1 / TG %2").arg(r.pp.value_or(0)).arg(r.tg.value_or(0)),
                          oneDecimal(r.ttftMs), oneDecimal(r.tpotMs), oneDecimal(r.processingTps),
                          oneDecimal(r.genTps), oneDecimal(r.e2eLatencyS), oneDecimal(r.totalThroughput),
                          peak >= 1 ? formatBytes(peak) : kMissing});
        }
        // This empty line ends the block. ThroughputBenchText::alignedColumns splits on it, so
        // without it both tables would share column widths.
        lines << QString();
    }
    if (!batch.isEmpty()) {
        lines << QStringLiteral("# Batch results");
        lines << row({"Batch", "TG TPS", "PP TPS", "avgTTFT(ms)", "E2E(s)", "Speedup"});
        const std::optional<BenchResultDTO> baseline = batchBaseline();
        if (baseline)
            lines << row({QStringLiteral("1x baseline"), oneDecimal(baseline->genTps),
                          oneDecimal(baseline->processingTps), oneDecimal(baseline->ttftMs),
                          oneDecimal(baseline->e2eLatencyS), QStringLiteral("1.00x")});
        // A missing or zero baseline speed leaves no reference, which avoids dividing by zero; the
        // batch rows then show a dash as speedup. With a baseline of 30 tokens per second, a batch
        // row at 90 reads 3.00x.
        const std::optional<double> reference =
            baseline && baseline->genTps && *baseline->genTps > 0 ? baseline->genTps : std::nullopt;
        for (const BenchResultDTO& r : batch) {
            const QString speedup = reference && r.tgTps ? cLocaleFixed(*r.tgTps / *reference, 2) + u'x' : kMissing;
            lines << row({QStringLiteral("%1x").arg(r.batchSize.value_or(0)), oneDecimal(r.tgTps),
                          oneDecimal(r.ppTps), oneDecimal(r.avgTtftMs), oneDecimal(r.e2eLatencyS), speedup});
        }
    }
    return lines.join(u'\n');
}
