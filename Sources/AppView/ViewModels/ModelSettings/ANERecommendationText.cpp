/*
 * Turns a tuning recommendation into one line of text that opens with "Winner: ". text picks one
 * of three layouts: GPU only, the isK2 one, or a list of parts joined by the separator. Fractions
 * pass through percent and rates through oneDecimal, so a non-finite number prints as zero.
 */
#include "AppView/ViewModels/ModelSettings/ANERecommendationText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ANERecommendationText {

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

QString pct(std::optional<double> fraction)
{
    return QString::number(percent(fraction)) + QLatin1Char('%');
}

QString oneDecimal(double value)
{
    return QString::asprintf("%.1f", std::isfinite(value) ? value : 0.0);
}

}

qint64 percent(std::optional<double> fraction)
{
    double value = fraction.value_or(0.0);
    // Tested before the clamp, which would let NaN through and turn infinity into 1 instead of 0.
    if (!std::isfinite(value))
        value = 0.0;
    value = std::clamp(value, 0.0, 1.0);
    // 0.125 becomes 12.5 and then 13; the clamp above keeps the result within 0 to 100.
    return static_cast<qint64>(std::round(value * 100.0));
}

QString text(const ANETuningRecommendationDTO& recommendation)
{
    const std::optional<double> tps = recommendation.processingTps;
    if (!recommendation.enabled) {
        if (!tps)
            return QStringLiteral("Winner: GPU only");
        return QStringLiteral("Winner: GPU only \u00B7 ") + oneDecimal(*tps) + QStringLiteral(" prompt tok/s");
    }
    // This layout prints the rate even when it is missing, as 0.0; the other two leave it out.
    if (recommendation.isK2())
        return QStringLiteral("Winner: ANE dense ") + pct(recommendation.mlpFraction)
            + QStringLiteral(" \u00B7 shared expert ") + pct(recommendation.sharedFraction) + separator
            + oneDecimal(tps.value_or(0.0)) + QStringLiteral(" prompt tok/s");

    QStringList parts;
    parts << (recommendation.fusedDown == true ? QStringLiteral("Fused MLP per ANE ") : QStringLiteral("MLP ANE "))
                 + pct(recommendation.mlpFraction);
    parts << (recommendation.gdnEnabled ? QStringLiteral("GDN ANE ") + pct(recommendation.gdnFraction)
                                        : QStringLiteral("GDN off"));
    // Fractions of 0.1, 0.2 and 0.3 read "CPU 10%/20%/30%".
    if (recommendation.cpuEnabled == true)
        parts << QStringLiteral("CPU ") + pct(recommendation.cpuFraction) + QLatin1Char('/')
                + pct(recommendation.cpuDownFraction) + QLatin1Char('/') + pct(recommendation.cpuGdnFraction);
    // Missing, zero and negative counts add no part, so the dereference runs only on a filled
    // optional.
    if (recommendation.tailPaddingMinTokens.value_or(0) > 0)
        parts << QStringLiteral("Pad tails \u2265") + QString::number(*recommendation.tailPaddingMinTokens);
    QString line = QStringLiteral("Winner: ") + parts.join(separator);
    if (tps)
        line += separator + oneDecimal(*tps) + QStringLiteral(" prompt tok/s");
    return line;
}

}
