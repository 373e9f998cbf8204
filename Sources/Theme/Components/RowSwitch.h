#pragma once

#include "Theme/ThemeColor.h"

#include <QAbstractButton>

#include <functional>

// The small on/off switch used as a row's trailing control. Flipping it calls
// `onToggle` with the new state at once; setOn() shows the caller's value.
class RowSwitch : public QAbstractButton {
    Q_OBJECT
public:
    RowSwitch(bool isOn, std::function<void(bool)> onToggle, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return isChecked(); }
    // The track's colour when on, in place of the accent (a switch that warns).
    void setTint(ThemeColor color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ThemeColor tint;
};
