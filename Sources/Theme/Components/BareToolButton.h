#pragma once

#include <QToolButton>

// A tool button with no frame and no fill (a symbol in a row) that draws the
// shared focus ring while it has the keys: the style's own focus frame goes
// with its border.
class BareToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit BareToolButton(int padding = 2, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
