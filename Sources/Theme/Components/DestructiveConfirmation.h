#pragma once

#include <QString>

#include <functional>
#include <optional>

class QMessageBox;
class QPushButton;
class QWidget;

// The question asked before an action that destroys something or lowers
// security: a window-modal warning, opened without a nested event loop, whose
// action button has the destructive role and whose Cancel (the reject role) is
// both the default and the Escape button, so Enter or a stray key never runs
// the action. Texts are plain text (they may carry model or file names).
// `answer` hears true only when the action button was chosen. The box deletes
// itself when closed.
struct DestructiveConfirmation {
    QString title;
    std::optional<QString> message;
    QString actionText;
    QString cancelText;

    QMessageBox* open(QWidget* over, std::function<void(bool confirmed)> answer) const;

    // The action and Cancel buttons of a box this opened.
    static QPushButton* actionButton(const QMessageBox* box);
    static QPushButton* cancelButton(const QMessageBox* box);
};
