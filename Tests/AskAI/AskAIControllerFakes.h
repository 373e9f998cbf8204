#pragma once

#include "AskAI/AskAIController.h"
#include "AskAI/AskAIHotKeyBinding.h"
#include "AskAI/AskAIPanelControlling.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>

// A shortcut that only remembers what it was told; the test presses it.
class FakeHotKey final : public AskAIHotKeyBinding {
public:
    int registerCombo(const HotKeyCombo& combo, std::function<void()> action) override
    {
        ++registrations;
        held = combo;
        m_action = std::move(action);
        return status;
    }
    void unregister() override
    {
        held.reset();
        m_action = {};
    }
    void invalidate() override
    {
        unregister();
        invalidated = true;
    }
    // Presses the registered shortcut; false when none is held.
    bool press()
    {
        if (!held || !m_action)
            return false;
        m_action();
        return true;
    }

    int status = 0;  // answered by registerCombo
    int registrations = 0;
    std::optional<HotKeyCombo> held;
    bool invalidated = false;

private:
    std::function<void()> m_action;
};

// A panel that is shown or not, and writes the close time as the window does.
class FakePanel final : public AskAIPanelControlling {
public:
    FakePanel(AskAIController& controller, std::function<QDateTime()> clock)
        : m_controller(controller)
        , m_clock(std::move(clock))
    {
    }
    void show(bool animated) override
    {
        calls << (animated ? QStringLiteral("show animated") : QStringLiteral("show"));
        visible = true;
    }
    void hide(bool animated) override
    {
        calls << (animated ? QStringLiteral("hide animated") : QStringLiteral("hide"));
        if (visible)
            m_controller.setLastClosedAt(m_clock());
        visible = false;
    }
    bool isVisible() const override { return visible; }
    bool hasKeyboard() const override { return visible && keyboard; }
    void focusPrompt() override { calls << QStringLiteral("focus"); }

    bool visible = false;
    bool keyboard = true;  // false: another window of ours has it
    QStringList calls;

private:
    AskAIController& m_controller;
    std::function<QDateTime()> m_clock;
};
