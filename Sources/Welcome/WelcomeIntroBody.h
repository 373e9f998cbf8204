#pragma once

#include <QWidget>

// The wizard's first page: the icon, the product's heading and tagline, and
// three feature pills.
class WelcomeIntroBody : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeIntroBody(QWidget* parent = nullptr);
};
