#pragma once

#include <QWidget>

// An information box: an accent symbol beside a title and a text that wraps
// to its full height, on the wizard's quiet fill.
class WelcomeNotice : public QWidget {
    Q_OBJECT
public:
    WelcomeNotice(const QString& icon, const QString& title, const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
