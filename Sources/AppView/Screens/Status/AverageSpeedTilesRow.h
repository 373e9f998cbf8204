#pragma once

#include "Net/DTO/StatsDTO.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class StatTile;

// The average prompt-processing and generation speeds of the latest
// statistics as two tiles; "—" in each before any statistics arrived.
class AverageSpeedTilesRow : public QWidget {
    Q_OBJECT

public:
    explicit AverageSpeedTilesRow(const std::optional<StatsDTO>& stats = std::nullopt, QWidget* parent = nullptr);

    void setStats(const std::optional<StatsDTO>& stats);
    const QList<StatTile*>& tiles() const { return shown; }
    static QStringList values(const std::optional<StatsDTO>& stats);

private:
    QList<StatTile*> shown;
};
