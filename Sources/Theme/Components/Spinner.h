#pragma once

#include "Theme/ThemeColor.h"

#include <QTimer>
#include <QWidget>

class QPainter;

// The small indeterminate progress indicator: twelve spokes fading round a
// circle in a theme colour. It turns only while it is visible.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(qreal points = 14, ThemeColor color = themeColor(&VORNTheme::textSecondary),
                     QWidget* parent = nullptr);

    // The spokes at `step` (0 to 11) in `box`, the newest one in `color` at full opacity.
    static void paintSpokes(QPainter& painter, const QRectF& box, int step, const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal points;
    ThemeColor color;
    int step = 0;
    QTimer turn;
};
