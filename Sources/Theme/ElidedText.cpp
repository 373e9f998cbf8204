#include "Theme/ElidedText.h"

#include "Shared/UnicodeText.h"

#include <vector>

namespace {

const QString kEllipsis = QStringLiteral("…");

// The text shown when `kept` of the clusters are kept, in `mode`. `starts`
// holds where each cluster starts, and the text's length last.
QString keeping(const QString& text, const std::vector<qsizetype>& starts, Qt::TextElideMode mode, qsizetype kept)
{
    const auto count = qsizetype(starts.size()) - 1;
    const auto head = [&](qsizetype clusters) { return text.left(starts[std::size_t(clusters)]); };
    const auto tail = [&](qsizetype clusters) { return text.mid(starts[std::size_t(count - clusters)]); };
    switch (mode) {
    case Qt::ElideLeft:
        return kEllipsis + tail(kept);
    case Qt::ElideMiddle:
        return head(kept - kept / 2) + kEllipsis + tail(kept / 2);
    default:
        return head(kept) + kEllipsis;
    }
}

}

QString ElidedText::elided(const QString& text, const QFontMetricsF& metrics, Qt::TextElideMode mode, qreal width)
{
    if (mode == Qt::ElideNone || metrics.horizontalAdvance(text) <= width)
        return text;
    if (metrics.horizontalAdvance(kEllipsis) > width)
        return {};
    std::vector<qsizetype> starts;
    for (const QStringView cluster : UnicodeText::graphemes(text))
        starts.push_back(cluster.data() - text.constData());
    starts.push_back(text.size());
    // The most clusters that fit, found by halving; each candidate is measured
    // whole, as shaping joins what stands beside the ellipsis.
    qsizetype fits = 0;
    qsizetype tooMany = qsizetype(starts.size());
    while (tooMany - fits > 1) {
        const qsizetype middle = (fits + tooMany) / 2;
        if (metrics.horizontalAdvance(keeping(text, starts, mode, middle)) <= width)
            fits = middle;
        else
            tooMany = middle;
    }
    return keeping(text, starts, mode, fits);
}
