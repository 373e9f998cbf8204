#pragma once

#include "Net/RecordFields.h"

#include <array>

// The hub the Downloads screen works on: Hugging Face or ModelScope.
enum class DownloadSource { hf, ms };

VORN_ENUM(DownloadSource, {DownloadSource::hf, "hf"}, {DownloadSource::ms, "ms"})

inline constexpr std::array<DownloadSource, 2> allDownloadSources{DownloadSource::hf, DownloadSource::ms};

// The order of the suggested models, always descending.
enum class SuggestedSort { downloads, params, size };

VORN_ENUM(SuggestedSort, {SuggestedSort::downloads, "downloads"}, {SuggestedSort::params, "params"},
          {SuggestedSort::size, "size"})

inline constexpr std::array<SuggestedSort, 3> allSuggestedSorts{SuggestedSort::downloads, SuggestedSort::params,
                                                                SuggestedSort::size};
