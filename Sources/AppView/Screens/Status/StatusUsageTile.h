#pragma once

#include <QWidget>

// One total of the usage history: a small label over a large count on a faint
// rounded tile. The count shrinks to fit (down to 0.6 of its size) before it is
// cut; its tooltip is the full grouped number.
class StatusUsageTile : public QWidget {
    Q_OBJECT
public:
    StatusUsageTile(const QString& label, const QString& value, const QString& fullValue, QWidget* parent = nullptr);

    QString label() const { return labelText; }
    QString value() const { return valueText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString labelText;
    QString valueText;
};
