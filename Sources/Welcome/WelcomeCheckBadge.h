#pragma once

#include <QWidget>

// The completion page's mark: a white check on a filled accent circle.
class WelcomeCheckBadge : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeCheckBadge(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
