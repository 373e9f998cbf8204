/*
 * Shows a shortcut on a button and lets a recording session replace it. A click goes to the
 * session; its change signal and setCombo() both end in refresh(), which derives label and style
 * from the session's state and the stored combination.
 */
#include "AskAI/Views/HotKeyRecorder.h"

#include "Shared/Localized.h"
#include "Theme/ThemeFont.h"

#include <QApplication>

namespace {

constexpr int kMinimumLabelWidth = 110;
constexpr int kLabelBreathingRoom = 8;

QString recordingText()
{
    return localized("askai.hotkey.recording", "Press shortcut…", "Hotkey recorder label while waiting for a key press");
}

VORNButtonStyle styleFor(bool recording)
{
    return {recording ? VORNButtonStyle::Kind::primary : VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small};
}

}

HotKeyRecorder::HotKeyRecorder(HotKeyCombo combo, std::function<void(HotKeyCombo)> onChange,
                               std::function<void(bool)> onRecordingChange, QWidget* parent)
    : VORNButton(QString(), styleFor(false), [this] { clicked(); }, parent)
    , m_combo(std::move(combo))
    , m_onChange(std::move(onChange))
    , m_onRecordingChange(std::move(onRecordingChange))
    , m_session(&QApplication::beep)
{
    setToolTip(localized("askai.hotkey.help", "Click, then press the new shortcut. Esc cancels.",
                         "Tooltip on the Ask AI hotkey recorder"));
    connect(&m_session, &HotKeyRecordingSession::recordingChanged, this, &HotKeyRecorder::refresh);
    refresh();
}

// Does not call m_onChange, so a value set from outside is not reported back to its source.
void HotKeyRecorder::setCombo(const HotKeyCombo& combo)
{
    if (combo == m_combo)
        return;
    m_combo = combo;
    refresh();
}

QSize HotKeyRecorder::sizeHint() const
{
    // The base hint includes the current label, so taking that label's width off leaves the
    // button's own padding. An 84 wide hint with a 60 wide label has 24 of padding; a longest
    // label of 110 then gives 110 + 24 + 8 = 142.
    const QSize hint = VORNButton::sizeHint();
    // As wide in both states, so the row does not shift when recording starts.
    const int padding = hint.width() - fontMetrics().horizontalAdvance(text());
    const int label = std::max({kMinimumLabelWidth, fontMetrics().horizontalAdvance(recordingText()),
                                fontMetrics().horizontalAdvance(m_combo.displayString())});
    return {label + padding + kLabelBreathingRoom, hint.height()};
}

void HotKeyRecorder::hideEvent(QHideEvent* event)
{
    // Recording must not go on in a field that can no longer show it.
    m_session.stop();
    VORNButton::hideEvent(event);
}

void HotKeyRecorder::clicked()
{
    m_session.click(
        [this](HotKeyCombo combo) {
            // Stored before the owner is told, so a callback that reads combo() finds the new
            // value.
            setCombo(combo);
            if (m_onChange)
                m_onChange(combo);
        },
        m_onRecordingChange);
}

void HotKeyRecorder::refresh()
{
    const bool recording = m_session.isRecording();
    setButtonStyle(styleFor(recording));
    setFont(themeFont(12, QFont::Medium, true));
    setText(recording ? recordingText() : m_combo.displayString());
    // The size hint depends on the combination's text, so the layout has to ask for it again.
    updateGeometry();
}
