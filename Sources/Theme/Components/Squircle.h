#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

// The small icon tile of settings rows and headers: a square with continuous
// corners (radius 0.27 × size), a top-to-bottom gradient, a faint white inner
// edge, a hairline shadow and white content. Uses no theme colour.
class Squircle : public QWidget {
    Q_OBJECT
public:
    // The usual form: a white symbol at 0.55 × size.
    Squircle(const QString& systemSymbol, qreal size, const QList<QColor>& gradient, QWidget* parent = nullptr);
    // The general form: any content widget centred on the tile.
    Squircle(const QList<QColor>& gradient, qreal size, QWidget* content, QWidget* parent = nullptr);

    qreal tileSize() const { return side; }
    qreal cornerRadius() const { return 0.27 * side; }
    qreal symbolSize() const { return 0.55 * side; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> gradient;
    qreal side;
    QString symbol;
};
