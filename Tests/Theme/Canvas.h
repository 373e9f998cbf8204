#pragma once

#include "Theme/VORNThemeBinder.h"

#include <QPainter>
#include <QWidget>

// A window-coloured backdrop the way a screen places components.
class Canvas : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), vornTheme().windowBg);
    }
};
