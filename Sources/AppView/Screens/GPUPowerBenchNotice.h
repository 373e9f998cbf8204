#pragma once

#include "Net/DTO/ModelDTO.h"

#include <QWidget>

#include <optional>

class ThemeText;

// The benchmark screens' one-line note that the chosen model's GPU power limit
// does not apply to benchmarks. Hidden, taking no room, for a model without a limit.
class GPUPowerBenchNotice : public QWidget {
    Q_OBJECT
public:
    explicit GPUPowerBenchNotice(const std::optional<ModelDTO>& model, QWidget* parent = nullptr);

    void setModel(const std::optional<ModelDTO>& model);
    QString text() const;

private:
    ThemeText* line;
};
