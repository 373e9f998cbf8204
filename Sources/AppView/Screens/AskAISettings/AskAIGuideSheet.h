#pragma once

#include "Theme/Components/VORNButtonStyle.h"

#include <QDialog>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class VORNButton;

// The frame every permission guide shares: a 420-point window-modal sheet
// with a title, numbered steps and a row of small buttons. Its height follows
// its content: wrapped steps are measured at the fixed width (a window's size
// hint would measure them one line each), whatever fonts the desktop has.
class AskAIGuideSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 420;

    // The content's height at the sheet's width, capped by the available area of its screen.
    int fittedHeight() const;
    QSize sizeHint() const override;

protected:
    AskAIGuideSheet(const QString& title, const QStringList& steps, QWidget* parent);

    // Buttons are added left to right; addSpace() pushes the rest to the trailing edge.
    VORNButton* addButton(const QString& text, VORNButtonStyle::Kind kind, std::function<void()> action);
    void addSpace();
    QVBoxLayout* column() const { return stack; }

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    static QWidget* step(int number, const QString& text);

    QVBoxLayout* stack;
    QHBoxLayout* buttons;
};
