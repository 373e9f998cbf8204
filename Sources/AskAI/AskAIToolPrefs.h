#pragma once

#include <QJsonObject>

// The four tool switches of Ask AI, a preset or Talk AI. While `enabled` is
// off no tool is offered at all.
struct AskAIToolPrefs {
    bool enabled = false;
    bool webSearch = true;
    bool readLinks = true;
    bool screenCapture = false;

    bool operator==(const AskAIToolPrefs&) const = default;

    // Each member leniently with its own default; a non-object gives the defaults.
    static AskAIToolPrefs fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
