#pragma once

#include <QWidget>

// The hairline between the rows of a settings card, starting under the row titles.
class WelcomeDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int indent = 52;  // row inset 16 + icon column 22 + spacing 14

    explicit WelcomeDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
