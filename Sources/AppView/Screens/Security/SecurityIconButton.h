#pragma once

#include "Theme/ThemeColor.h"

#include <QAbstractButton>

#include <functional>

// A quiet button whose whole 26-point square reacts to clicks, showing one
// symbol at 12 points in a theme colour (the secondary text colour by default).
class SecurityIconButton : public QAbstractButton {
    Q_OBJECT

public:
    SecurityIconButton(const QString& symbol, const QString& help, std::function<void()> action,
                       QWidget* parent = nullptr);
    void setSymbol(const QString& symbol, const QString& help, ThemeColor tint);
    QString symbol() const { return name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name;
    ThemeColor tint;
};
