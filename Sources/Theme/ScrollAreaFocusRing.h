#pragma once

#include <QWidget>

class QAbstractScrollArea;

// The focus ring of a scroll area that is itself a keyboard stop (a text to
// read by the arrow and page keys): drawn over its content while the area has
// the keys, never taking a click.
class ScrollAreaFocusRing : public QWidget {
    Q_OBJECT
public:
    // Rings `area` while it has the keys; owned by the area.
    static void attach(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit ScrollAreaFocusRing(QAbstractScrollArea* area);
    QAbstractScrollArea* area;
};
