#pragma once

#include <QString>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

// The foot of the settings screens that edit server settings with Apply and
// Reset Defaults, and the notice after a reset that offers to take it back.
namespace SettingsResetFooter {

struct State {
    std::optional<QString> error;
    bool resetEnabled = true;
    bool applyEnabled = false;
    // The key of the field the error belongs to, marked while the error shows.
    QString errorField;
};

// A FooterBar with the error line and the two buttons; `dismiss` ends the
// error where it is held when the user dismisses it.
QWidget* make(const State& state, const QString& applyTitle, std::function<void()> reset,
              std::function<void()> apply, std::function<void()> dismiss);

// "Settings Reset": Cancel runs `undo`, OK runs `keep`; either closes it.
QMessageBox* askAfterReset(QWidget* parent, std::function<void()> undo, std::function<void()> keep);

}
