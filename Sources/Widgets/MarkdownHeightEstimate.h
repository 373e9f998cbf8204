#pragma once

#include "Widgets/MarkdownStyle.h"

#include <QByteArrayView>
#include <QHash>

// How tall a top-level block will be before it is built: its lines, wrapped
// at a width by the average character of its font, at its font's line height,
// then fitted to how tall the built blocks of its kind measured against their
// own estimates (a straight line: a kind's padding and spacing stay unknown
// to the rule).
class MarkdownHeightEstimate {
public:
    explicit MarkdownHeightEstimate(const MarkdownStyle& style);

    // The rule's own estimate at a width.
    qreal raw(int kind, QByteArrayView source, int width) const;
    // How tall `count` blocks of a kind are whose own estimates add up to `raw`.
    qreal fitted(int kind, qreal raw, int count = 1) const;
    // A built block of this kind measured this tall at the width. Only so
    // many of each kind are learnt from: the fit is settled by then.
    void learn(int kind, QByteArrayView source, int width, int measured);
    // Goes up whenever a fit changes: what was fitted before may differ now.
    int generation() const { return learnedCount; }

private:
    static constexpr int learntPerKind = 64;

    qreal bodyLine = 0;
    qreal bodyCharacter = 0;
    qreal codeLine = 0;
    // Per kind, the sums of a least-squares fit of measured against estimated heights.
    struct Fit {
        qreal count = 0, x = 0, y = 0, xx = 0, xy = 0;
    };
    QHash<int, Fit> learnt;
    int learnedCount = 0;
};
