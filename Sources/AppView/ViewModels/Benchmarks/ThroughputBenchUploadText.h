#pragma once

#include "Net/DTO/BenchUploadStateDTO.h"

#include <QString>
#include <QUrl>

#include <optional>

// What the community upload section of the Throughput benchmark says about
// the server's submission of a run.
namespace ThroughputBenchUploadText {

// The section header's subtitle; none for a phase it does not know.
std::optional<QString> subtitle(const BenchUploadStateDTO& state);
// Why the server did not upload, from its reason code.
QString skippedBody(const std::optional<QString>& reason);

// The outcome of one submission.
struct Outcome {
    enum class Kind { failed, duplicate, submitted, noLink };
    Kind kind;
    QString text;
    QUrl link;  // the submission's page (http or https), for `duplicate` and `submitted`
};
Outcome outcome(const BenchUploadResultDTO& result);

}
