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
    // The model of this id among `models`, or none.
    void setModel(const QList<ModelDTO>& models, const QString& id);
    QString text() const;

private:
    ThemeText* line;
};
