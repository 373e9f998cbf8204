/*
 * Guesses a block's height from its source text and corrects the guess by experience. raw() counts
 * wrapped lines and multiplies them by a line height, learn() adds pairs of guess and measured
 * height to sums per kind, and fitted() draws a straight line through those sums.
 */
#include "Widgets/MarkdownHeightEstimate.h"

#include "Theme/ThemeFont.h"
#include "Widgets/MarkdownBlocks.h"

#include <QFontMetricsF>

#include <cmark-gfm.h>

#include <algorithm>
#include <cmath>

namespace {

// A fence line of a code block, or a table's delimiter row: no line of its own.
bool isRule(QByteArrayView line)
{
    const QByteArrayView bare = line.trimmed();
    if (bare.startsWith("```") || bare.startsWith("~~~"))
        return true;
    return !bare.isEmpty() && bare.contains('-') &&
           std::all_of(bare.begin(), bare.end(), [](char c) { return c == '|' || c == '-' || c == ':' || c == ' '; });
}

}

MarkdownHeightEstimate::MarkdownHeightEstimate(const MarkdownStyle& style)
{
    const QFontMetricsF body(themeFont(style.bodySize));
    bodyLine = style.lineSpacingEm > 0 ? body.height() + style.lineSpacingEm * style.bodySize
                                       : body.height() * style.lineHeight / 100.0;
    bodyCharacter = std::max<qreal>(1, body.averageCharWidth());
    const QFontMetricsF code(themeFont(style.codeSize, QFont::Normal, true));
    codeLine = style.codeLineSpacingEm > 0 ? code.height() + style.codeLineSpacingEm * style.codeSize : code.height() * 1.2;
}

qreal MarkdownHeightEstimate::raw(int kind, QByteArrayView source, int width) const
{
    const bool code = kind == CMARK_NODE_CODE_BLOCK;
    // Length is counted in bytes: at 700 wide and 7 per character a line holds 100, so 250 bytes
    // make 3 lines.
    const qreal perLine = std::max<qreal>(1, width) / bodyCharacter;
    qreal lines = 0;
    // Running up to and including the size visits a last line without a newline, and an empty
    // source once.
    for (qsizetype at = 0; at <= source.size();) {
        qsizetype end = source.indexOf('\n', at);
        if (end < 0)
            end = source.size();
        const QByteArrayView line = source.sliced(at, end - at);
        if (code)
            lines += isRule(line) ? 0 : 1;
        else if (!MarkdownBlocks::isBlankLine(line) && !isRule(line))
            lines += std::max<qreal>(1, std::ceil(qreal(line.size()) / perLine));
        at = end + 1;
    }
    return std::max<qreal>(1, lines) * (code ? codeLine : bodyLine);
}

qreal MarkdownHeightEstimate::fitted(int kind, qreal raw, int count) const
{
    const auto found = learnt.constFind(kind);
    if (found == learnt.cend())
        return raw;
    const Fit& fit = *found;
    const qreal ratio = fit.x > 0 ? fit.y / fit.x : 1.0;
    const qreal spread = fit.count * fit.xx - fit.x * fit.x;
    // Blocks all of one size tell only a ratio; blocks of several sizes a line.
    if (spread <= 1e-6 * fit.count * fit.xx)
        return raw * ratio;
    // Guesses of 20 and 40 measured as 30 and 50 give slope 1 and offset 10, so three blocks
    // guessed at 100 together come to 130.
    const qreal slope = (fit.count * fit.xy - fit.x * fit.y) / spread;
    const qreal offset = (fit.y - slope * fit.x) / fit.count;
    // A falling line or a negative offset would give absurd heights for some sizes, so the plain
    // ratio is used.
    if (slope <= 0 || offset < 0)
        return raw * ratio;
    return slope * raw + offset * count;
}

void MarkdownHeightEstimate::learn(int kind, QByteArrayView source, int width, int measured)
{
    Fit& fit = learnt[kind];
    if (fit.count >= learntPerKind)
        return;
    const qreal estimate = raw(kind, source, width);
    fit.count += 1;
    ++learnedCount;
    fit.x += estimate;
    fit.y += measured;
    fit.xx += estimate * estimate;
    fit.xy += estimate * measured;
}
