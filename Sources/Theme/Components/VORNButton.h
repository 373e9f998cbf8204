#pragma once

#include "Theme/Components/VORNButtonStyle.h"

#include <QAbstractButton>

#include <functional>

// A push button in one of the interface's button styles. Primary and destructive
// buttons are filled (accent, or the theme's red), normal ones bordered, plain
// ones quiet text with a pressed highlight. A disabled button never runs its action.
class VORNButton : public QAbstractButton {
    Q_OBJECT
public:
    VORNButton(const QString& text, VORNButtonStyle style, std::function<void()> action, QWidget* parent = nullptr);

    VORNButtonStyle buttonStyle() const { return style; }
    void setButtonStyle(VORNButtonStyle style);
    // A symbol drawn before the title (or alone, for a button without one).
    void setSymbol(const QString& symbol);
    QString symbol() const { return symbolName; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintBordered(QPainter& painter);
    void paintQuiet(QPainter& painter);
    void paintLabel(QPainter& painter, const QColor& color);
    qreal symbolSize() const;

    VORNButtonStyle style;
    QString symbolName;
};
