/*
 * Lays out three icon-and-text pills in a line and fills them from ready-formatted strings. The
 * pills are created once and setTexts() replaces all their texts together, so a caller passes each
 * value every time, empty where it has none.
 */
#include "AppView/Screens/Quantization/QuantizationEstimateStrip.h"

#include "Shared/Localized.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>

namespace {

// Appends one pill to the line and returns its text widget, which setTexts() fills later. Adding
// the layouts to the strip's own layout gives the widgets their parent, so nobody deletes them by
// hand.
ThemeText* addPill(QHBoxLayout* line, const QString& symbol)
{
    auto* pill = new QHBoxLayout;
    pill->setSpacing(5);
    pill->addWidget(new SymbolView(symbol, 10.5, themeColor(&VORNTheme::textTertiary)));
    auto* text = new ThemeText(QString(), themeFont(11), themeColor(&VORNTheme::textSecondary));
    text->setLines(ThemeText::Lines::single);
    pill->addWidget(text);
    line->addLayout(pill);
    return text;
}

QString calculating()
{
    return localized("quant.estimate.calculating", "Calculating…", "Estimate pill while the estimate is on its way");
}

}

QuantizationEstimateStrip::QuantizationEstimateStrip(QWidget* parent)
    : QWidget(parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 4, 14, 10);
    line->setSpacing(18);
    memory = addPill(line, QStringLiteral("memorychip"));
    bpw = addPill(line, QStringLiteral("gauge.with.dots.needle.50percent"));
    output = addPill(line, QStringLiteral("shippingbox"));
    line->addStretch(1);
    // Starts with the fallbacks, so the pills are never blank before the first estimate.
    setTexts(QString(), QString(), QString());
}

// Units and number format are the caller's business. For example, a bpwText of "4.3" gives
// "Effective 4.3 bpw", while an empty one gives "Calculating…". Empty memory text keeps its label
// and reads "Est. memory: ~—".
void QuantizationEstimateStrip::setTexts(const QString& memoryText, const QString& bpwText, const QString& outputSizeText)
{
    memory->setText(localized("quant.estimate.memory", "Est. memory: ~%1", "Estimated peak memory of the job")
                        .arg(memoryText.isEmpty() ? QStringLiteral("—") : memoryText));
    bpw->setText(bpwText.isEmpty() ? calculating()
                                   : localized("quant.estimate.bpw", "Effective %1 bpw",
                                               "Estimated effective bits per weight")
                                         .arg(bpwText));
    output->setText(outputSizeText.isEmpty()
                        ? calculating()
                        : localized("quant.estimate.output_size", "Output size: ~%1", "Estimated size of the output")
                              .arg(outputSizeText));
}

QString QuantizationEstimateStrip::memoryPill() const { return memory->text(); }
QString QuantizationEstimateStrip::bpwPill() const { return bpw->text(); }
QString QuantizationEstimateStrip::outputPill() const { return output->text(); }
