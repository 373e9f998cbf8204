/*
 * Puts a GlobalHotKey behind the AskAIHotKeyBinding interface by forwarding each call unchanged;
 * the factory at the end hands the caller sole ownership of a new binding.
 */
#include "AskAI/AskAIHotKeyBinding.h"

#include "AskAI/GlobalHotKey.h"

namespace {

class GlobalBinding final : public AskAIHotKeyBinding {
public:
    int registerCombo(const HotKeyCombo& combo, std::function<void()> action) override
    {
        return m_hotKey.registerCombo(combo, std::move(action));
    }
    void unregister() override { m_hotKey.unregister(); }
    void invalidate() override { m_hotKey.invalidate(); }

private:
    GlobalHotKey m_hotKey;
};

}

std::unique_ptr<AskAIHotKeyBinding> AskAIHotKeyBinding::global()
{
    return std::make_unique<GlobalBinding>();
}
