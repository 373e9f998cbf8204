#pragma once

#include <QWidget>

// The column titles above the log rows, in the rows' column widths, with a
// divider below.
class LogColumnHeader : public QWidget {
    Q_OBJECT

public:
    explicit LogColumnHeader(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
