#pragma once

#include "Theme/Components/CopyIconButton.h"

#include <QWidget>

#include <optional>

class CommandTextView;

// A shell command to copy: a small upper-case caption over the command in
// selectable monospaced type, a copy button beside it, on the code background.
// With a loader the button copies what the loader returns instead of the text.
class IntegrationsCommandBlock : public QWidget {
    Q_OBJECT

public:
    IntegrationsCommandBlock(const QString& command, CopyIconButton::ValueLoader copyLoader,
                             const std::optional<QString>& caption, QWidget* parent = nullptr);

    QString command() const;
    CopyIconButton* copyButton() const { return copy; }
    CommandTextView* commandText() const { return text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommandTextView* text;
    CopyIconButton* copy;
};
