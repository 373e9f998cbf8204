#pragma once

#include "Theme/ThemeColor.h"

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

// The voice card's orb: a soft disc in a faint ring that swells with the
// level and, while the conversation connects or thinks, breathes. Only the
// breathing needs frames of its own; otherwise it repaints when its level or
// colour changes.
class TalkAIOrb final : public QWidget {
    Q_OBJECT
public:
    // The orb's place in the card; it is drawn about that place's centre on a
    // larger square, as the ring at full level and pulse reaches past it.
    static constexpr int side = 140;
    static constexpr int canvas = 200;

    explicit TalkAIOrb(QWidget* parent = nullptr);

    // The level 0...1, eased out over 0.12 s.
    void setLevel(double level);
    // The colour eased over 0.2 s from the one shown.
    void setTint(ThemeColor tint);
    void setPulsing(bool pulsing);
    bool isPulsing() const { return pulseTimer.isActive(); }
    // The painted colour and scale, for checks.
    QColor currentColor() const;
    double currentScale() const;
    // Skips the easing, for renders of a settled state.
    void settle();

    QSize sizeHint() const override { return {canvas, canvas}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double pulse() const;

    ThemeColor tint;
    QColor fromColor;
    double shownLevel = 0;
    double targetLevel = 0;
    QVariantAnimation levelAnimation;
    QVariantAnimation colorAnimation;
    QTimer pulseTimer;
};
