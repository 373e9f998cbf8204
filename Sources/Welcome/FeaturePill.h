#pragma once

#include <QWidget>

// A capsule with a small symbol and a short label, in the wizard's quiet colours.
class FeaturePill : public QWidget {
    Q_OBJECT
public:
    FeaturePill(const QString& icon, const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon;
    QString title;
};
