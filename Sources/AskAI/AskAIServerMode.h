#pragma once

#include <QList>
#include <QString>

#include <optional>

// Which server both assistants talk to: the one this application manages, or
// the remote one the user typed.
enum class AskAIServerMode { thisMac, remote };

namespace AskAIServerModes {

inline QList<AskAIServerMode> allCases()
{
    return {AskAIServerMode::thisMac, AskAIServerMode::remote};
}

inline QString rawValue(AskAIServerMode mode)
{
    return mode == AskAIServerMode::remote ? QStringLiteral("remote") : QStringLiteral("thisMac");
}

inline std::optional<AskAIServerMode> fromRawValue(const QString& text)
{
    for (const AskAIServerMode mode : allCases())
        if (rawValue(mode) == text)
            return mode;
    return std::nullopt;
}

}
