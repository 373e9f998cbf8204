/*
 * Ties each text profile to the name it is coded as, and lists all profiles for iteration. A new
 * profile has to be added in three places: the enum, the name table and the array, whose size is
 * written out as five.
 */
#pragma once

#include "Net/RecordFields.h"

#include <array>

// The kind of text that fills the throughput benchmark's prompts.
enum class BenchmarkContextProfile { codePython, codeMixed, novelKorean, novelEnglish, novelJapanese };

// The names do not simply follow the enumerators: novelKorean is paired with "novel_ko".
VORN_ENUM(BenchmarkContextProfile, {BenchmarkContextProfile::codePython, "code_python"},
          {BenchmarkContextProfile::codeMixed, "code_mixed"}, {BenchmarkContextProfile::novelKorean, "novel_ko"},
          {BenchmarkContextProfile::novelEnglish, "novel_en"},
          {BenchmarkContextProfile::novelJapanese, "novel_ja"})

inline constexpr std::array<BenchmarkContextProfile, 5> allBenchmarkContextProfiles{
    BenchmarkContextProfile::codePython, BenchmarkContextProfile::codeMixed, BenchmarkContextProfile::novelKorean,
    BenchmarkContextProfile::novelEnglish, BenchmarkContextProfile::novelJapanese};
