#pragma once

#include "Theme/Components/Row.h"

#include <functional>
#include <optional>

class RowSwitch;
class TextInput;

// One GPU power limit: a switch and, while it is on, the watts field with its
// stepper. Typed watts are stored as soon as they read as a whole number, not
// clamped; the field is filled from the stored watts each time it appears.
// Always the last row of its group.
class GPUPowerLimitRow : public Row {
    Q_OBJECT
public:
    struct Binding {
        std::function<bool()> isOn;
        std::function<void(bool)> setOn;
        std::function<qint64()> watts;
        std::function<void(qint64)> setWatts;
    };

    // `guide` is the explanation button placed before the switch, or null.
    GPUPowerLimitRow(Binding binding, std::optional<bool> supported, QString sublabel, QWidget* guide = nullptr,
                     QWidget* parent = nullptr);

    // The bound values or the support changed.
    void refresh(std::optional<bool> supported);

    TextInput* wattsField() const { return field; }
    RowSwitch* limitSwitch() const { return toggle; }

private:
    Binding binding;
    QString ownSublabel;
    TextInput* field;
    RowSwitch* toggle;
    bool fieldShown = false;
};
