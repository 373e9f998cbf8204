#pragma once

#include "Theme/ThemeColor.h"

#include <QWidget>

#include <optional>

// A rounded card: a fill and a half-point border just inside its edge, in
// theme colours read at each paint. Without a radius it takes the theme's
// corner radius. Its children draw on it.
class HairlineCard : public QWidget {
    Q_OBJECT
public:
    HairlineCard(ThemeColor fill, ThemeColor border, std::optional<qreal> radius = std::nullopt,
                 QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor fill;
    ThemeColor border;
    std::optional<qreal> radius;
};
