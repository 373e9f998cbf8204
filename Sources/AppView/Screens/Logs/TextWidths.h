#pragma once

#include <QFontMetricsF>
#include <QHash>
#include <QString>

// The advances of texts drawn in one font, each text shaped once: the log
// table's chip names, figures and counts repeat from row to row, and shaping
// them again for every row it measures costs more than the rest of the row.
class TextWidths {
public:
    explicit TextWidths(const QFont& font) : metrics(font) {}

    qreal of(const QString& text) const
    {
        const auto known = widths.constFind(text);
        if (known != widths.constEnd())
            return *known;
        // Figures differ from row to row over a day's log: the cache starts
        // over rather than grow for as long as the application runs.
        if (widths.size() >= kMostTexts)
            widths.clear();
        return *widths.insert(text, metrics.horizontalAdvance(text));
    }
    qreal height() const { return metrics.height(); }

private:
    static constexpr qsizetype kMostTexts = 4096;
    QFontMetricsF metrics;
    mutable QHash<QString, qreal> widths;
};
