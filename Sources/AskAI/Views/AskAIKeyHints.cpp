/*
 * Cuts a line of key hints down to the leading ones that fit and paints those. The painting goes
 * through shownText to fitted, which needs only a string, metrics and a width, so the panel's
 * footer can ask the same question before it sets this widget's width.
 */
#include "AskAI/Views/AskAIKeyHints.h"

#include "Theme/ThemeFont.h"

#include <QPainter>
#include <QStringList>

namespace {

const QString separator = QStringLiteral("   ");

// One pixel to spare, as the text's natural width reserves it.
bool fits(const QFontMetrics& metrics, const QString& text, int width)
{
    return metrics.horizontalAdvance(text) + 1 <= width;
}

}

AskAIKeyHints::AskAIKeyHints(QWidget* parent)
    : ThemeText({}, themeFont(11), themeColor(&VORNTheme::textTertiary), parent)
{
    setLines(Lines::single);
}

QString AskAIKeyHints::fitted(const QString& text, const QFontMetrics& metrics, int width)
{
    if (fits(metrics, text, width))
        return text;
    const QStringList hints = text.split(separator, Qt::SkipEmptyParts);
    QString shown;
    for (const QString& hint : hints) {
        const QString longer = shown.isEmpty() ? hint.trimmed() : shown + separator + hint.trimmed();
        // Stops at the first hint that does not fit, even if a later one is shorter, so the result
        // is a leading run without gaps.
        if (!fits(metrics, longer, width))
            break;
        shown = longer;
    }
    return shown;
}

QString AskAIKeyHints::shownText() const
{
    return fitted(text(), QFontMetrics(font()), width());
}

QSize AskAIKeyHints::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the hints away entirely; the height stays that of a line.
    return {0, ThemeText::minimumSizeHint().height()};
}

void AskAIKeyHints::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(currentColor());
    painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, shownText());
}
