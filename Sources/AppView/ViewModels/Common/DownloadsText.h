#pragma once

#include "Net/DTO/HFModelInfo.h"
#include "Net/DTO/HFTaskDTO.h"

#include <QString>

#include <optional>

// The texts the Downloads screen shows for a task or a hub model. Server
// numbers are checked here: a progress outside 0...100 (or not a number) is
// clamped, a negative size is shown as unknown, a negative or non-finite speed
// or estimate is left out.
namespace DownloadsText {

// Pending and downloading tasks are active; every other status, one this
// program does not know included, has ended.
bool isActive(const HFTaskDTO& task);
// Only failed and cancelled tasks can be started again.
bool canRetry(const HFTaskDTO& task);

// The repository id, then " · " and the chosen GGUF files when there are any.
QString taskTitle(const HFTaskDTO& task);
// "42% · 1.50 GB of 4.00 GB": the whole percent (never rounded up).
QString progressText(const HFTaskDTO& task);
// The share of the progress bar, 0...1.
double progressFraction(const HFTaskDTO& task);
std::optional<QString> speedText(const HFTaskDTO& task);
// "5m 7s left"; none without an estimate.
std::optional<QString> etaText(const HFTaskDTO& task);
// The localised label of a known status; an unknown one capitalised word by word.
QString statusLabel(const HFTaskDTO& task);

// "7B · 4.3 GB · GGUF · llama"; none when the model has none of them.
std::optional<QString> searchSecondaryLine(const HFModelInfo& model);
// The search line followed by the download count and " ↓"; "—" when empty.
QString suggestedSecondaryLine(const HFModelInfo& model);
// A download count in the form the user chose (compact or exact).
QString countText(qint64 count);

}
