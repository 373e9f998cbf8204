#pragma once

#include <QPointer>
#include <QToolButton>

#include <functional>
#include <optional>

class GPUPowerGuide;

// The small information button beside the GPU power limit: a press shows the
// power guide in a popover above it, another press or a click elsewhere closes it.
class GPUPowerGuideButton : public QToolButton {
    Q_OBJECT
public:
    // `unsupported` is read each time the guide opens: why no limit applies, or none.
    explicit GPUPowerGuideButton(std::function<std::optional<QString>()> unsupported = {}, QWidget* parent = nullptr);

    bool isShown() const { return shown; }
    QWidget* popover() const { return panel; }

private:
    void toggle();

    std::function<std::optional<QString>()> unsupported;
    QPointer<QWidget> panel;
    bool shown = false;
};
