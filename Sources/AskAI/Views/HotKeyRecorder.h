#pragma once

#include "AskAI/HotKeyRecordingSession.h"
#include "Theme/Components/VORNButton.h"

#include <functional>

// The click-to-record field of a global shortcut: shows the shortcut, and
// while recording "Press shortcut…"; the next acceptable combination
// replaces it. Escape, a click anywhere or leaving the application ends
// recording without a change.
class HotKeyRecorder : public VORNButton {
    Q_OBJECT
public:
    HotKeyRecorder(HotKeyCombo combo, std::function<void(HotKeyCombo)> onChange,
                   std::function<void(bool)> onRecordingChange, QWidget* parent = nullptr);

    const HotKeyCombo& combo() const { return m_combo; }
    void setCombo(const HotKeyCombo& combo);
    HotKeyRecordingSession& session() { return m_session; }

    QSize sizeHint() const override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void clicked();
    void refresh();

    HotKeyCombo m_combo;
    std::function<void(HotKeyCombo)> m_onChange;
    std::function<void(bool)> m_onRecordingChange;
    HotKeyRecordingSession m_session;
};
