#pragma once

#include <QTimer>
#include <QWidget>

// A small indeterminate progress indicator: an arc turning in the secondary
// text colour. It turns only while it is shown.
class BusySpinner : public QWidget {
    Q_OBJECT

public:
    explicit BusySpinner(int side = 14, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side;
    int angle = 0;
    QTimer turn;
};
