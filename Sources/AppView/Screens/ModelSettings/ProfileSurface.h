#pragma once

#include "Theme/ThemeColor.h"

#include <QWidget>

// The rounded card behind the profile views: a fill and a hairline outline
// inside continuous corners, in theme colours read at each paint. A radius of
// zero or less draws a capsule; a zero-width outline draws none.
class ProfileSurface : public QWidget {
    Q_OBJECT
public:
    ProfileSurface(ThemeColor fill, ThemeColor border, qreal radius, QWidget* parent = nullptr);
    void setColors(ThemeColor fill, ThemeColor border);
    // An outline of `width` points, dashed `on`/`off` when both are above zero.
    void setOutline(qreal width, qreal dashOn = 0, qreal dashOff = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor fill;
    ThemeColor border;
    qreal radius;
    qreal outlineWidth = 0.5;
    qreal dashOn = 0;
    qreal dashOff = 0;
};
