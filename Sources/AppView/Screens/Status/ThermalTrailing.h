#pragma once

#include "Menubar/ThermalSeverity.h"
#include "Theme/ThemeColor.h"

#include <QString>
#include <QWidget>

class ThemeText;

// The trailing end of the "Thermal State" row: a dot in the level's colour and
// the level's name.
class ThermalTrailing : public QWidget {
    Q_OBJECT

public:
    explicit ThermalTrailing(ThermalSeverity state = ThermalSeverity::nominal, QWidget* parent = nullptr);

    void setState(ThermalSeverity state);
    ThermalSeverity state() const { return current; }
    QString text() const;

    // Green when nominal, amber when fair or serious, red when critical.
    static ThemeColor color(ThermalSeverity severity);

private:
    ThermalSeverity current;
    QWidget* dot;
    ThemeText* label;
};
