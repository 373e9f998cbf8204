#pragma once

#include "Theme/ThemeColor.h"

#include <QWidget>

// A small filled circle in a theme colour: the scope marker of the profile views.
class ScopeDot : public QWidget {
    Q_OBJECT
public:
    ScopeDot(qreal diameter, ThemeColor color, QWidget* parent = nullptr);
    void setColor(ThemeColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal diameter;
    ThemeColor color;
};
