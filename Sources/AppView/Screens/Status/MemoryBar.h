#pragma once

#include "Theme/ThemeColor.h"

#include <QString>
#include <QWidget>

class ProgressBar;
class ThemeText;

// A memory figure at the trailing end of a System row: a 140-point bar in a
// theme colour, then the "used / limit GB" text right-aligned in at least 110
// points.
class MemoryBar : public QWidget {
    Q_OBJECT

public:
    explicit MemoryBar(ThemeColor barColor, QWidget* parent = nullptr);

    void setFigures(double fraction, const QString& text);
    QString text() const;
    double fraction() const;

private:
    void recolor();

    ThemeColor barColor;
    ProgressBar* bar;
    ThemeText* label;
};
