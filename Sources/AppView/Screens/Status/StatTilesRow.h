#pragma once

#include "Net/DTO/StatsDTO.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class StatTile;

// The token totals and the cache efficiency of the latest statistics as three
// tiles; "—" in each before any statistics arrived. The counts follow the
// number scale the user chose.
class StatTilesRow : public QWidget {
    Q_OBJECT

public:
    explicit StatTilesRow(const std::optional<StatsDTO>& stats = std::nullopt, QWidget* parent = nullptr);

    void setStats(const std::optional<StatsDTO>& stats);
    const QList<StatTile*>& tiles() const { return shown; }
    // Total prefill tokens, cached tokens, cache efficiency.
    static QStringList values(const std::optional<StatsDTO>& stats);

private:
    void refresh();

    std::optional<StatsDTO> current;
    QList<StatTile*> shown;
};
