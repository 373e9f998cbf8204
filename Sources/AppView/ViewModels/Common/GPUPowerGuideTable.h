#pragma once

#include "Net/DTO/ModelDTO.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The measured effect of a GPU power limit, as a fixed reference table: the
// limit, then answer speed, energy per token and prompt speed.
namespace GPUPowerGuideTable {

using Line = std::array<QString, 4>;

Line header();
// The "No limit" line first, then the six limits from 30-40 W down to 2 W.
QList<Line> lines();
QString title();
QString note();
// Why no limit can be set, for a model the server cannot limit; none when it can.
std::optional<QString> unsupportedNote(const std::optional<ModelDTO>& model);
// The benchmark screens' note that a model's power limit does not apply to them; none without a limit.
std::optional<QString> benchNotice(const std::optional<ModelDTO>& model);

}
