#pragma once

#include <QWidget>

// The application icon at a size, with rounded continuous corners and a soft
// shadow below it; the widget leaves room around the icon for the shadow.
class WelcomeIcon : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeIcon(qreal size, QWidget* parent = nullptr);

    qreal iconSize() const { return edge; }
    qreal cornerRadius() const { return 0.22 * edge; }
    // Where the icon sits inside the widget.
    QRectF iconRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal edge;
};
