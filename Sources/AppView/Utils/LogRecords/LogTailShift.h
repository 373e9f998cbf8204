#pragma once

#include <QStringList>

#include <optional>

// A log tail fetched again has slid: older lines dropped at the top, newer ones
// added at the bottom (or more lines fetched). The shift is how far a line of
// the earlier tail moved: earlier line i is line i + shift of the later one.
// None when the two tails share no run of lines.
namespace LogTailShift {

std::optional<qsizetype> between(const QStringList& earlier, const QStringList& later);

}
