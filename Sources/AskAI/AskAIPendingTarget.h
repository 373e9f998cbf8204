#pragma once

#include <QString>

#include <optional>

// Where the draft would go if it were sent now: the slash command it runs
// under (if any) and the model; the footer of the panel shows it.
struct AskAIPendingTarget {
    std::optional<QString> command;
    QString model;

    bool operator==(const AskAIPendingTarget&) const = default;
};
