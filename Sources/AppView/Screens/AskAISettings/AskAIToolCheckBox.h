#pragma once

#include <QCheckBox>

// The checkbox of a tool choice, drawn in the theme's colours so it reads in
// both appearances: an accent square with a white tick when on, an input-field
// square when off, faded while disabled.
class AskAIToolCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit AskAIToolCheckBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};
