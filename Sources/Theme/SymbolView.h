#pragma once

#include "Theme/ThemeColor.h"

#include <QWidget>

// One symbol in a theme colour, centred in a square (or a given) frame.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, qreal points, ThemeColor color, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return name; }
    void setColor(ThemeColor color);
    QColor currentColor() const;
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name;
    qreal points;
    ThemeColor color;
    qreal opacity = 1.0;
};
