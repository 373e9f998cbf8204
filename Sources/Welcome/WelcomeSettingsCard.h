#pragma once

#include <QWidget>

// The rounded panel that holds the setup page's rows, with its hairline border.
class WelcomeSettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeSettingsCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
