#pragma once

#include "AskAI/TalkAIControlling.h"

#include <QList>
#include <QString>

#include <optional>

// A voice controller that records what the settings ask of it; a test sets
// its error as the real one would after a refused registration.
class FakeTalkAI final : public TalkAIControlling {
public:
    const std::optional<QString>& hotKeyError() const override { return m_hotKeyError; }
    bool isHotKeySuspended() const override { return m_suspended; }
    void setHotKeySuspended(bool suspended) override { m_suspended = suspended; }
    void applyHotKey() override { appliedWhileSuspended.append(m_suspended); }

    void setHotKeyError(const std::optional<QString>& error)
    {
        if (error == m_hotKeyError)
            return;
        m_hotKeyError = error;
        emit hotKeyErrorChanged();
    }

    // One entry per applyHotKey() call: whether shortcuts were suspended then.
    QList<bool> appliedWhileSuspended;

private:
    std::optional<QString> m_hotKeyError;
    bool m_suspended = false;
};
