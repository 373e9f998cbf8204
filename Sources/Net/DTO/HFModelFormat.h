#pragma once

#include "Net/RecordFields.h"

#include <array>

// Which model formats a hub listing asks for; sent as the model_format query item.
enum class HFModelFormat { mlx, gguf, all };

VORN_ENUM(HFModelFormat, {HFModelFormat::mlx, "mlx"}, {HFModelFormat::gguf, "gguf"}, {HFModelFormat::all, "all"})

inline constexpr std::array<HFModelFormat, 3> allHFModelFormats{HFModelFormat::mlx, HFModelFormat::gguf,
                                                                HFModelFormat::all};
