#pragma once

#include "Theme/ThemeColor.h"

#include <QAbstractButton>

#include <functional>

// One of the voice card's round buttons: a symbol in a tint colour centred in
// a 44-point circle of the control background. It never takes the keyboard,
// so Space and Escape always reach the card.
class TalkAIRoundButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 44;

    TalkAIRoundButton(std::function<void()> action, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return name; }
    void setTint(ThemeColor tint);
    QColor currentTint() const;
    void setHelp(const QString& help);
    // The circle drawn opaque, over the panel's base colour: where no
    // compositor blends the window, a translucent circle loses its edge.
    void setOpaque(bool opaque);
    bool isOpaque() const { return opaque; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name;
    ThemeColor tint;
    bool opaque = false;
};
