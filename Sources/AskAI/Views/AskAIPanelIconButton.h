#pragma once

#include "Theme/ThemeColor.h"

#include <QAbstractButton>

#include <functional>

// A plain button of the Ask panel: one symbol in a theme colour, no frame.
class AskAIPanelIconButton final : public QAbstractButton {
    Q_OBJECT
public:
    AskAIPanelIconButton(const QString& symbol, qreal points, ThemeColor tint, const QString& help,
                         std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name;
    qreal points;
    ThemeColor tint;
};
