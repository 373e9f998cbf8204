#pragma once

#include <QString>
#include <QWidget>

#include <optional>

// A fixed reference table of how a GPU power limit changes answer speed,
// prompt speed and energy per token, with a note; `unsupported` explains why
// no limit applies where the server cannot set one.
class GPUPowerGuide : public QWidget {
    Q_OBJECT
public:
    explicit GPUPowerGuide(const std::optional<QString>& unsupported = std::nullopt, QWidget* parent = nullptr);
};
