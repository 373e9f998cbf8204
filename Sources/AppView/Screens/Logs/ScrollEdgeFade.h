#pragma once

#include "Theme/ThemeColor.h"

#include <QList>
#include <QWidget>

class QScrollArea;

// Lies over a scroll area's viewport and fades its upper and lower edges
// into the ground under it (`grounds`, bottom first: a card's translucent
// tint on the window) wherever the content runs on past them, so a line the edge
// cuts through fades out rather than showing half its glyphs. It keeps
// within the viewport's corners rounded by `cornerRadius` (the card the
// viewport lies in), and takes no pointer events.
class ScrollEdgeFade : public QWidget {
    Q_OBJECT

public:
    static constexpr int depth = 14;

    ScrollEdgeFade(QScrollArea& area, QList<ThemeColor> grounds, qreal cornerRadius);

    // Whether content runs on past the top and the bottom edge.
    bool fadesTop() const;
    bool fadesBottom() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea& area;
    QList<ThemeColor> grounds;
    qreal cornerRadius;
};
