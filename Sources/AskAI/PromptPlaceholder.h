#pragma once

#include <QList>
#include <QString>

#include <optional>

// The placeholders a system prompt may hold, in the order they are expanded.
enum class PromptPlaceholder { datetime, date, time, weekday, timezone, language, app, model, clipboard };

namespace PromptPlaceholders {

QList<PromptPlaceholder> allCases();
QString rawValue(PromptPlaceholder placeholder);
// The case whose raw value is exactly `text`.
std::optional<PromptPlaceholder> fromRawValue(const QString& text);
// "{" + raw value + "}".
QString token(PromptPlaceholder placeholder);

}
