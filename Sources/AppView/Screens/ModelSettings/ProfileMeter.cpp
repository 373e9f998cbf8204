/*
 * Formats a number once, at construction, and paints it with its label above a proportional bar.
 * Size hints and painting measure with the same fonts and constants, so a change to one must be
 * matched in the other.
 */
#include "AppView/Screens/ModelSettings/ProfileMeter.h"

#include "Theme/ContinuousShape.h"
#include "Theme/ElidedText.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

QFont labelFont()
{
    return themeCapsFont(10.5, QFont::Black, 0.6);
}

QFont valueFont()
{
    return themeFont(12.5, QFont::DemiBold, true);
}

constexpr int barHeight = 4;
constexpr int gap = 5;

}

// format must take exactly one double: 0.7 with "%.2f" gives "0.70". snprintf cuts longer output
// to 63 characters and a terminator.
ProfileMeter::ProfileMeter(const QString& label, double value, double min, double max, const char* format,
                           QWidget* parent)
    : QWidget(parent)
    , label(label.toUpper())
    , value(value)
    , min(min)
    , max(max)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    text = QString::fromLatin1(buffer);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// For 0.7 in 0 to 2 this is 0.35. Values outside the range are clamped, so 250 in 0 to 100 fills
// the bar while the text still says 250. The floor of 0.001 prevents a division by zero when min
// equals max.
double ProfileMeter::fraction() const
{
    const double span = max - min;
    const double f = (value - min) / (span >= 0.001 ? span : 0.001);
    return std::clamp(f, 0.0, 1.0);
}

QSize ProfileMeter::sizeHint() const
{
    const QFontMetrics labels(labelFont());
    const QFontMetrics values(valueFont());
    const int line = std::max(labels.height(), values.height());
    return {labels.horizontalAdvance(label) + 4 + values.horizontalAdvance(text), line + gap + barHeight};
}

// Leaves room for the full value and 20 pixels more; the label gives way by being elided.
QSize ProfileMeter::minimumSizeHint() const
{
    return {QFontMetrics(valueFont()).horizontalAdvance(text) + 20, sizeHint().height()};
}

void ProfileMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VORNTheme& theme = vornTheme();
    const QFontMetrics labels(labelFont());
    const QFontMetrics values(valueFont());
    const int line = std::max(labels.height(), values.height());
    // Both texts on one baseline.
    const int baseline = std::max(labels.ascent(), values.ascent());
    painter.setFont(labelFont());
    painter.setPen(theme.textSecondary);
    const int valueWidth = values.horizontalAdvance(text);
    // The label gets what the value leaves, less a gap of 4: at a width of 100 and a value of 30
    // that is 66. The max keeps it from going negative in a very narrow widget.
    painter.drawText(QPoint(0, baseline), ElidedText::elided(label, labels, Qt::ElideRight, std::max(0, width() - valueWidth - 4)));
    painter.setFont(valueFont());
    painter.setPen(theme.text);
    painter.drawText(QPoint(width() - valueWidth, baseline), text);

    const QRectF track(0, line + gap, width(), barHeight);
    painter.fillPath(continuousRoundedRect(track, 2), withOpacity(theme.text, theme.isDark ? 0.07 : 0.06));
    const double filled = track.width() * fraction();
    // A value at or below the minimum leaves just the bare track.
    if (filled > 0)
        painter.fillPath(continuousRoundedRect(QRectF(track.topLeft(), QSizeF(filled, barHeight)), 2), theme.accent);
}
