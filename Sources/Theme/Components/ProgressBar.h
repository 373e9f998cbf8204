#pragma once

#include <QColor>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

// The thin determinate progress bar: a 4-point capsule track (the theme's codeBg)
// with a capsule fill from the leading edge, a gradient of the given colours or
// the accent colour. The colours are those last given; a change of
// progress animates over 0.4 s with an ease-out curve.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(double progress, std::optional<QList<QColor>> colors = std::nullopt, QWidget* parent = nullptr);

    void setProgress(double progress);
    // New fill colours, for a bar whose colour follows the theme.
    void setColors(std::optional<QList<QColor>> colors);
    double progress() const { return target; }
    // The fraction of the track the fill covers now (clamped, mid-animation included).
    double shownFraction() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double target;
    double shown;
    std::optional<QList<QColor>> colors;
    QVariantAnimation animation;
};
