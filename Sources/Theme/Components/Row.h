#pragma once

#include "Theme/Components/RowBase.h"

#include <optional>

class ThemeText;
class QVBoxLayout;

// The standard settings row: a label with an optional secondary line (at most
// two lines) and an optional warning under it on the left, the trailing control
// on the right; at least 36 points high. Without a label the row shows only the
// trailing control, at its left.
class Row : public RowBase {
    Q_OBJECT
public:
    Row(const std::optional<QString>& label, const std::optional<QString>& sublabel,
        const std::optional<QString>& warning, bool isLast, QWidget* trailing, QWidget* parent = nullptr);

    void setSublabel(const std::optional<QString>& sublabel);
    void setWarning(const std::optional<QString>& warning);
    // For a warning that comes and goes while the user types: its line keeps
    // the room of the tallest of `warnings` at its width, shown or empty, so
    // the row's height and what lies below stay put.
    void reserveWarningLine(const QStringList& warnings);
    // For a row whose sublabel and controls change with its state: the
    // sublabel keeps the room of `lines` lines, shown or empty.
    void keepSublabelRoom(int lines);

    ThemeText* labelText() const { return label; }
    ThemeText* sublabelText() const { return sublabel; }
    ThemeText* warningText() const { return warning; }

private:
    ThemeText* label = nullptr;
    ThemeText* sublabel = nullptr;
    ThemeText* warning = nullptr;
};
