#pragma once

#include "Theme/Components/VORNButtonStyle.h"
#include "Theme/ThemeColor.h"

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
    // A symbol before the title (or alone, without a title), in the title's colour.
    void setSymbol(const QString& symbol);
    QString symbol() const { return symbolName; }
    // The title's colour instead of the kind's own.
    void setLabelColor(ThemeColor color);

    // Keeps the button as wide as the widest of `labels` and its place while
    // hidden, so what stands beside it never moves when its label or
    // visibility changes.
    void reserveRoomFor(const QStringList& labels);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintBordered(QPainter& painter);
    void paintQuiet(QPainter& painter);

    void paintLabel(QPainter& painter, const QColor& color);
    VORNButtonStyle style;
    QString symbolName;
    ThemeColor labelColor;
};
