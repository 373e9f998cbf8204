#include "AppView/ViewModels/AskAISettings/AskAISettingsTexts.h"
#include "AskAI/GlobalHotKey.h"
#include "AskAI/HotKeyCombo.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// The session the row names, for as long as it lives.
class Session {
public:
    explicit Session(const char* type) : m_saved(qgetenv("XDG_SESSION_TYPE")), m_display(qgetenv("WAYLAND_DISPLAY"))
    {
        qputenv("XDG_SESSION_TYPE", type);
        qunsetenv("WAYLAND_DISPLAY");
    }
    ~Session()
    {
        qputenv("XDG_SESSION_TYPE", m_saved);
        if (!m_display.isEmpty())
            qputenv("WAYLAND_DISPLAY", m_display);
    }

private:
    QByteArray m_saved;
    QByteArray m_display;
};

// The words that speak of the keys and the microphone, in each kind of session:
// the microphone is connected, not allowed, everywhere; a global shortcut is
// named only where one can work.
TEST(AskAISettingsTexts, SpeakOfTheKeysTheSessionHas)
{
    const struct {
        const char* session;
        const char* textMode;
        const char* voiceMode;
        const char* lastGuideStep;
    } rows[] = {
        {"x11", "Type a question from any app with a global shortcut.",
         "Talk with a voice model from any app with a global shortcut.",
         "Choose a voice model below, then press the hotkey and start talking."},
        {"wayland", "Type a question from any app with a desktop shortcut.",
         "Talk with a voice model from any app with a desktop shortcut.",
         "Choose a voice model below, then press the desktop shortcut you bound to the Talk AI command and start "
         "talking."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.session);
        const Session session(row.session);
        EXPECT_EQ(AskAISettingsTexts::textModeSubtitle().toStdString(), row.textMode);
        EXPECT_EQ(AskAISettingsTexts::voiceModeSubtitle().toStdString(), row.voiceMode);
        EXPECT_EQ(AskAISettingsTexts::microphoneAction().toStdString(), "Connect…");
        EXPECT_EQ(AskAISettingsTexts::microphoneGuideTitle().toStdString(), "Connect a Microphone");
        const QStringList steps = AskAISettingsTexts::microphoneGuideSteps();
        ASSERT_EQ(steps.size(), 3);
        EXPECT_EQ(steps.first().toStdString(), "Connect a microphone or headset, then click Continue.");
        EXPECT_EQ(steps.last().toStdString(), row.lastGuideStep);
    }
}

// Where no application may have a system-wide shortcut, the refusal under the
// recorded key says that key does nothing here and points to the command below it.
TEST(AskAISettingsTexts, TheRefusedShortcutPointsToTheCommand)
{
    const Session session("wayland");
    GlobalHotKey key;
    const int status = key.registerCombo(HotKeyCombo::askDefault(), [] {});
    ASSERT_EQ(status, GlobalHotKey::statusUnsupported);
    EXPECT_EQ(GlobalHotKey::statusText(status).toStdString(),
              "This shortcut is not active in this session: the desktop offers no system-wide shortcuts to "
              "applications. Bind the command below to a key instead.");
    key.invalidate();
}

}
